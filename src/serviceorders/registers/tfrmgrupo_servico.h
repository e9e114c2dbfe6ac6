#pragma once

// The service-group list ("GRUPO DE SERVIÇOS | Relação"): groups added and renamed in place in
// the grid, each post a unit of work of its own; "F4 | Excluir" asks first and refuses a group
// that services belong to. Closing the list saves the row still being typed; an empty list
// opens on a new row ready for the first group.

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

namespace kd::serviceorders {

class Tfrmgrupo_servico : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmgrupo_servico(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmgrupo_servico() override;

    db::Dataset &qrgrupo() const { return *m_query; }
    ui::DataGrid *grid() const { return m_grid; }

    // A new row in the grid, named by typing its group.
    void incluir();
    // "F4 | Excluir".
    void excluir();
    // "ESC | Sair": the pending row is saved first (a nameless one is dropped); a row the
    // database refuses keeps the list open with the error shown.
    void reject() override;

    static QString deleteQuestion()
    {
        return QStringLiteral("Confirma a exclusão deste registro?");
    }

private:
    // false when the row could not be written.
    bool postPending();

    frame::Tfrmmodulo &m_modulo;
    std::unique_ptr<db::Dataset> m_query;
    ui::DataGrid *m_grid = nullptr;
};

} // namespace kd::serviceorders
