#pragma once

// The payment-form list ("FORMAS DE PAGAMENTO | Relação"): names and kinds edited in the
// grid (a new row gets the next code of "000014", names are kept in upper case), "Incluir"
// through the entry dialog, "F4 | Excluir" after a question. Each write is committed on
// its own unless the window runs inside a caller's unit of work, which it then joins.

#include <QDialog>

#include <memory>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::cards {

class TfrmFormaPgto : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFormaPgto(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~TfrmFormaPgto() override;

    void abrir();
    void incluir();
    void excluir();

    ui::DataGrid *grid() const { return m_grid; }
    db::Dataset &formas() const { return *m_formas; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    std::unique_ptr<db::Dataset> m_formas;
    ui::DataGrid *m_grid = nullptr;
    bool m_opened = false;
};

} // namespace kd::cards
