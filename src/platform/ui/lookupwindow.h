#pragma once

#include "platform/ui/datagrid.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::ui {

// Where a search window reads its input and hands its choice back: the data module's
// loc_sql and loc_retorno1 to loc_retorno10.
struct LookupChannel
{
    QString *locSql = nullptr;
    std::array<QString *, 10> results{};
};

// A condition the caller sets on a search in place of SQL text: the column is one of the
// table's (a plain name, checked), the value is always bound.
struct SearchCondition
{
    enum class Op { Equals, BeginsWith, Contains, IsNotNull };

    QString column;
    Op op = Op::Equals;
    QVariant value;
};

struct SearchFilter
{
    QList<SearchCondition> conditions;
    QString orderBy; // a column; empty: the search column
    bool isEmpty() const { return conditions.isEmpty(); }
};

// A search column offered by "F3 | LOCALIZAR POR".
struct SearchItem
{
    QString text;
    QString column;
};

// How a search window reads loc_sql at show.
enum class LocSqlUse {
    NotRead,    // opens as for an empty search text
    NamePrefix, // rows whose prefixColumn begins with it, ordered by that column
    Kind,       // a kind of TIPO kept for the show and every search ("1", or " = 1")
    Filter,     // the caller's SearchFilter (setFilter) replaces the statement
};

// What makes one search window of the family.
struct SearchSpec
{
    QString caption;
    QString table;
    QString codeColumn = QStringLiteral("CODIGO");
    QList<SearchItem> items;
    int preselectedItem = 0;
    int preselectedReference = 0; // 0 "INÍCIO", 1 "PARTE"
    bool emptyListsAll = false;   // an empty text lists every row, else none
    QString emptyOrder;           // order of that list
    LocSqlUse locSql = LocSqlUse::NotRead;
    QString prefixColumn; // NamePrefix
    QString kindColumn = QStringLiteral("TIPO");
    // Each returned value: the fields of the row joined by two blanks.
    QList<QStringList> returns;
    int escClears = 1; // loc_retorno1 .. loc_retornoN emptied by Esc
    bool closeClearsLocSql = true;
    QList<DataGridColumn> columns;
    QColor alternateColor;
    bool searchOnEnter = false; // searches on Enter, not on each change
    QString notFoundTitle;      // searchOnEnter: the message when nothing is found
    QString notFoundText;
    bool focusGridWhenGiven = true;
    QString registerCaption; // "F2 | Cadastrar ": a button that opens the register
    // A search by part served by an index the database keeps: for the column, the text in
    // capitals and the engine (MariaDB or not), the table narrowed to the candidates as a
    // source under the table's own name, with its parameters; nothing where the index cannot
    // serve, and the whole table is read.
    std::function<std::optional<std::pair<QString, QVariantMap>>(
        const QString &column, const QString &upperText, bool mySql)>
        containsSource;
};

// The search windows (`Tfrmxloc_` classes): their own query over a table searched by the
// column of `combo_localizar` at the beginning or anywhere (`combo_referencia`) with the
// text of `loc`, the result in `GRID`; the chosen row goes back in loc_retorno1 and the
// following strings. The search text reaches the statement only as a bound parameter;
// a statement that fails to open shows no rows and no message.
//
// Keys: F3 next search column, F4 next reference, F5 focus to the search text, Down from
// the text to the grid, Enter chooses the current row (when there is one), double click
// chooses, Esc from the grid goes back to the text, elsewhere it empties the results and
// closes.
class SearchWindow : public QDialog
{
    Q_OBJECT

public:
    SearchWindow(db::Connection &connection, LookupChannel channel, SearchSpec spec,
                 QWidget *owner = nullptr);
    ~SearchWindow() override;

    const SearchSpec &spec() const { return m_spec; }
    db::Dataset &query() const { return *m_query; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *searchEdit() const { return m_loc; }

    // A filter in place of a statement in loc_sql (callers that build one).
    void setFilter(const SearchFilter &filter) { m_filter = filter; }
    // What "F2 | Cadastrar " does; without one the button is disabled.
    void setRegisterAction(std::function<void()> action);

    // The show: reads loc_sql, opens the query and places the focus.
    void prepare();
    // Runs the search for the current text, search column and reference.
    void search();
    // Enter: hands the current row back and closes when there is one.
    void chooseCurrent();
    // Double click: hands the current row back (empty strings without one) and closes.
    void chooseAny();
    // Esc.
    void escape();
    void nextSearchColumn();
    void nextReference();
    bool gridHasFocus() const { return m_gridFocused; }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSearch();
    void openStatement(const QString &sql, const QVariantMap &params);
    void openEmpty();
    bool appendFilter(QString *where, QVariantMap *params) const;
    bool appendKind(QString *where, QVariantMap *params) const;
    void handBack();
    void setGridFocused(bool focused);

    db::Connection &m_connection;
    LookupChannel m_channel;
    SearchSpec m_spec;
    SearchFilter m_filter;
    std::unique_ptr<db::Dataset> m_query;
    QComboBox *m_combo_localizar = nullptr;
    QComboBox *m_combo_referencia = nullptr;
    QLineEdit *m_loc = nullptr;
    QLabel *m_lvoltar = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_register = nullptr;
    std::function<void()> m_registerAction;
    QString m_kind; // Kind forms: the TIPO asked for; "*" every kind; empty: none valid
    bool m_gridFocused = false;
    bool m_prepared = false;
};

// What makes one locate window.
struct LocateSpec
{
    QString caption;
    QString searchColumn; // empty: grid only
    QList<DataGridColumn> columns;
    bool upperCase = true; // false: the text stays as typed and matches in any case
    bool escInGridReturnsToSearch = false;
    bool enterInSearchMovesToGrid = false; // pickers: Enter goes to the grid
    QColor alternateColor;
    QString searchLabel = QStringLiteral("Localizar:");
    QString registerCaption;  // "F2 | Cadastrar"
    QString closeCaption;     // a close button ("ESC | Sair")
    bool hideOnClose = false; // kept for the caller to read (otherwise freed on close)
};

// The locate windows (`Tfrmloc_` classes and the two pickers): a grid `DBGRID1` and a
// search edit `loc` over a dataset that already exists; typing moves the dataset to the
// first row whose search column begins with the text. There is no cancel: the caller reads
// the dataset's current row after the window closes.
class LocateWindow : public QDialog
{
    Q_OBJECT

public:
    LocateWindow(db::Dataset &dataset, LocateSpec spec, QWidget *owner = nullptr);

    db::Dataset &dataset() const { return m_dataset; }
    const LocateSpec &spec() const { return m_spec; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *searchEdit() const { return m_loc; }
    void setRegisterAction(std::function<void()> action);

    // Moves the dataset to the first row whose search column begins with text (in any
    // case when the edit keeps the text as typed).
    void locateText(const QString &text);
    // The grid's columns again (a picker whose column follows a setting).
    void setColumns(const QList<DataGridColumn> &columns);

protected:
    // The show: the member's own steps (reopen its dataset); by default none.
    virtual void prepare() {}
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Dataset &m_dataset;
    LocateSpec m_spec;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_loc = nullptr;
    QPushButton *m_register = nullptr;
    std::function<void()> m_registerAction;
};

} // namespace kd::ui
