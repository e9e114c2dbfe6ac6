#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::places {

// The customer regions ("REGIÕES DE CLIENTE | Relação", table c000005) edited in place in a
// grid over the window's own query `qrregiao` on the main connection. A row is written when
// the user leaves it: the name upper case, a new row numbered from counter "000005"; every
// write and deletion is committed at once, or joins the caller's unit of work when the
// window was opened inside one. "F4 | Excluir" deletes the current region after
// "Confirma a exclusão desta região?"; database failures are shown ("Erro").
class Tfrmregiao : public QDialog
{
    Q_OBJECT

public:
    using CodeSource = std::function<QString(const QString &counter)>;

    Tfrmregiao(db::Connection &conexao, CodeSource codes, QWidget *owner = nullptr);
    ~Tfrmregiao() override;

    db::Dataset &qrregiao() const { return *m_query; }
    ui::DataGrid *grid() const { return m_grid; }

    // The show: reopens the query over every region.
    void abrir();
    // What leaving the row does: writes it when it was changed or added.
    bool gravarLinha();
    // "F4 | Excluir".
    void excluir();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void removeCurrent();

    CodeSource m_codes;
    std::unique_ptr<db::Dataset> m_query;
    ui::DataGrid *m_grid = nullptr;
};

} // namespace kd::places
