#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
class RegisterServices;
struct DataGridColumn;
} // namespace kd::ui

namespace kd::catalogue {

// What makes one of the small lists edited in place (recipes, colours, sizes).
struct CodeListSpec
{
    QString objectName;
    QString caption;
    QString table;
    QString counter;                        // codifica counter of a new row's CODIGO
    QStringList upperColumns;               // stored in upper case
    QList<QPair<QString, QString>> columns; // column and title
    QString deleteQuestion;                 // "Confirma a exclusão desta cor?"
    // The user-log entry of a deletion (kind 3) for the row about to go; empty: none.
    std::function<QString(const db::Dataset &)> deleteLogText;
};

// A list of one table edited in a grid: a new row takes its code when it is posted, the
// texts named go to upper case, and each post is written at once (joining a caller's unit
// of work when one is open). Enter past the last column posts the row and opens the next;
// an empty list opens on a row to type into, and closing posts what was typed. "F4 |
// Excluir" asks, then deletes the row with its user-log entry in one unit of work. Esc
// cancels a row being typed, else closes.
class CodeListWindow : public QDialog
{
    Q_OBJECT

public:
    CodeListWindow(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, CodeListSpec spec,
                   QWidget *owner = nullptr);
    ~CodeListWindow() override;

    db::Dataset &query() const { return *m_query; }
    void excluir();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void typeNewRow();

    frame::Tfrmmodulo &m_modulo;
    ui::RegisterServices &m_services;
    CodeListSpec m_spec;
    std::unique_ptr<db::Dataset> m_query;
    ui::DataGrid *m_grid = nullptr;
};

// "RECEITAS | Relação".
class Tfrmreceita : public CodeListWindow
{
    Q_OBJECT

public:
    Tfrmreceita(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                QWidget *owner = nullptr);
};

// "COR | Relação".
class Tfrmcor : public CodeListWindow
{
    Q_OBJECT

public:
    Tfrmcor(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner = nullptr);
};

// "TAMANHO | Relação".
class Tfrmtamanho : public CodeListWindow
{
    Q_OBJECT

public:
    Tfrmtamanho(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                QWidget *owner = nullptr);
};

} // namespace kd::catalogue
