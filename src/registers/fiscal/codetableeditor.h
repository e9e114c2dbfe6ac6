#pragma once

#include "platform/ui/datagrid.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class RegisterServices;
} // namespace kd::ui

namespace kd::fiscal {

// What makes one of the small code tables edited in a grid.
struct CodeTableSpec
{
    QString objectName;
    QString caption;
    QString dataset; // shared dataset of the data module
    QString orderBy;
    QString table;
    QList<ui::DataGridColumn> columns;
    QString deleteText; // asked of autentica
    QString deleteLog;  // user-log text before the deleted row's logField
    QString logField;
};

// A code table in an editable grid over a shared dataset that writes every post and delete
// as a unit of work of its own (the caller's, when the window opened inside one); "F4 |
// Excluir" asks for a new log-in, writes the user-log entry and deletes the current row in
// one unit of work, and shows a failure ("Erro"); "ESC | Sair" closes.
class CodeTableEditor : public QDialog
{
    Q_OBJECT

public:
    CodeTableEditor(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, CodeTableSpec spec,
                    QWidget *owner = nullptr);

    ui::DataGrid *grid() const { return m_grid; }
    // The show: reopens the table in code order.
    void prepare();
    void excluir();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ui::RegisterServices &m_services;
    frame::Tfrmmodulo &m_modulo;
    CodeTableSpec m_spec;
    ui::DataGrid *m_grid = nullptr;
};

// "CST | Código de Situação Tributária dos Produtos" over c000083.
class Tfrmcst : public CodeTableEditor
{
    Q_OBJECT

public:
    Tfrmcst(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
};

// "MODELO DE DOCUMENTO FISCAL" over c000082.
class Tfrmmodelo_fiscal : public CodeTableEditor
{
    Q_OBJECT

public:
    Tfrmmodelo_fiscal(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                      QWidget *owner = nullptr);
};

} // namespace kd::fiscal
