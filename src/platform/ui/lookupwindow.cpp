/*
 * Builds two keyboard-driven lookup dialogs and runs the queries behind the first. SearchWindow
 * owns its dataset: the first show runs prepare(), later edits or Enter run runSearch(), and both
 * end in openStatement(), which replaces the statement the grid displays. Choosing a row copies
 * its fields into the caller's strings through handBack() before the dialog closes, so they are
 * filled when the caller resumes. LocateWindow has no query of its own; it moves the cursor of a
 * dataset the caller owns, and that cursor is the result. The filter and loc_sql are read in
 * prepare(), so they must be set before the window is first shown.
 */
#include "platform/ui/lookupwindow.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/maskededit.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::ui {

namespace {

// Column names that callers put into a filter: plain identifiers only.
bool isPlainColumn(const QString &column)
{
    // At most 63 characters: one letter or underscore, then up to 62 letters, digits or
    // underscores. "CODIGO" passes; "a.b" and "a b" do not. A column name cannot be bound as a
    // parameter, so it is checked before it is joined to the SQL text.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(column).hasMatch();
}

// Firebird gives a parameter the type of the column it is compared with, so a pattern
// longer than the column ("%000002%" against a code of six) would not fit; the parameter
// is cast to a text wide enough for anything typed.
constexpr int kPatternLength = 1024;

// A text condition on a column, upper-cased, at the beginning or anywhere. The beginning
// is written so that an index can serve it.
QString textCondition(const db::Connection &connection, const QString &column, const QString &name,
                      bool beginning)
{
    // The value bound under `name` has to come from textValue() with the same `beginning`: the
    // column is compared in capitals here, and the percent signs of a search by part are in the
    // value, not in this text. The column is inserted as given, so the caller answers for it.
    const db::Dialect d(connection);
    const QString parameter = QLatin1Char(':') + name;
    if (beginning)
        return d.startsWith(d.caseless(column), parameter, kPatternLength);
    return QStringLiteral("upper(%1) like %2").arg(column, d.text(parameter, kPatternLength));
}

// The counterpart of textCondition(): "silva" becomes "SILVA" for the beginning and "%SILVA%" for
// a part. A value left in small letters would not match the upper-cased column.
QString textValue(const QString &text, bool beginning)
{
    const QString upper = text.toUpper();
    return beginning ? upper : QLatin1Char('%') + upper + QLatin1Char('%');
}

// Reduces loc_sql to a kind, so that its text never becomes part of a statement. "1" and " = 1"
// give "1", "is not null" in any case gives "*", and anything else, such as "123" or an empty
// text, gives an empty string, which appendKind() takes as a request to list nothing.
QString kindOf(const QString &locSql)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*=?\\s*(\\d{1,2})\\s*$"));
    static const QRegularExpression all(QStringLiteral("^\\s*is\\s+not\\s+null\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = digits.match(locSql);
    if (match.hasMatch())
        return match.captured(1);
    if (all.match(locSql).hasMatch())
        return QStringLiteral("*");
    return {};
}

// The action is added to the window as well as to the menu, because a popup menu that is closed
// does not make its shortcuts work. The window is the parent and so owns the action; the menu
// merely shows it.
QAction *addShortcut(QWidget *window, QMenu *menu, const QString &name, const QString &caption,
                     const QKeySequence &key)
{
    auto *action = new QAction(caption, window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    window->addAction(action);
    return action;
}

QLabel *headerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Wide enough for every column of the grid (documents and phones stand at its right end),
// as far as the screen has room; never narrower than `least`.
int lookupWindowWidth(const DataGrid *grid, int least)
{
    int columns = grid->verticalHeader()->isHidden() ? 0
                                                     : grid->verticalHeader()->sizeHint().width();
    for (int i = 0; grid->model() && i < grid->model()->columnCount(); ++i) {
        if (!grid->isColumnHidden(i))
            columns += grid->columnWidth(i);
    }
    // The grid's frame, its scroll bar and the window's margins.
    columns += 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
               + 30;
    // With least 760 and columns adding up to 1500, a screen 1366 wide gives 1346. On a screen 700
    // wide the inner max keeps the limit at 760, so the minimum wins over the screen.
    int wanted = std::max(least, columns);
    if (const QScreen *display = grid->screen())
        wanted = std::min(wanted, std::max(least, display->availableGeometry().width() - 20));
    return wanted;
}

} // namespace

// Builds the whole window from the spec but opens no query; that waits for the first show, when
// the caller has set the filter and the register action. The connection is kept by reference and
// must outlive the window. The window hints leave a title bar without a close button.
SearchWindow::SearchWindow(db::Connection &connection, LookupChannel channel, SearchSpec spec,
                           QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_connection(connection)
    , m_channel(channel)
    , m_spec(std::move(spec))
    , m_query(std::make_unique<db::Dataset>(connection))
{
    setWindowTitle(m_spec.caption);
    m_query->setObjectName(QStringLiteral("query"));
    // Only an initial text: prepare() puts the real statement in its place through openStatement()
    // at the first show.
    m_query->setSql(QStringLiteral("select * from ") + m_spec.table);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pheader"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto *headerLayout = new QGridLayout(header);
    headerLayout->addWidget(headerLabel(QStringLiteral("F3 | LOCALIZAR POR"), header), 0, 0);
    headerLayout->addWidget(headerLabel(QStringLiteral("F4 | REFERÊNCIA"), header), 0, 1);
    headerLayout->addWidget(
        headerLabel(QStringLiteral("F5 | INFORME OS PARÂMETROS DA PESQUISA"), header), 0, 2);
    headerLayout->addWidget(headerLabel(QStringLiteral("ESC"), header), 0, 3);

    m_combo_localizar = new QComboBox(header);
    m_combo_localizar->setObjectName(QStringLiteral("combo_localizar"));
    // The entries follow the order of m_spec.items, because runSearch() uses the combo's index to
    // find the column in that list.
    for (const SearchItem &item : std::as_const(m_spec.items))
        m_combo_localizar->addItem(item.text);
    m_combo_localizar->setCurrentIndex(m_spec.preselectedItem);
    m_combo_referencia = new QComboBox(header);
    m_combo_referencia->setObjectName(QStringLiteral("combo_referencia"));
    // The order matters: runSearch() takes index 0 as a search at the beginning, and
    // preselectedReference uses the same numbers.
    m_combo_referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    m_combo_referencia->setCurrentIndex(m_spec.preselectedReference);
    m_loc = new QLineEdit(header);
    m_loc->setObjectName(QStringLiteral("loc"));
    makeUpperCase(m_loc);
    installFocusColor(m_loc);
    m_lvoltar = headerLabel(QStringLiteral("FECHAR"), header);
    m_lvoltar->setObjectName(QStringLiteral("lvoltar"));
    headerLayout->addWidget(m_combo_localizar, 1, 0);
    headerLayout->addWidget(m_combo_referencia, 1, 1);
    headerLayout->addWidget(m_loc, 1, 2);
    headerLayout->addWidget(m_lvoltar, 1, 3);
    headerLayout->setColumnStretch(2, 1);
    layout->addWidget(header);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GRID"));
    m_grid->setDataset(*m_query, m_spec.columns);
    if (m_spec.alternateColor.isValid())
        m_grid->setAlternateRowColor(m_spec.alternateColor);
    layout->addWidget(m_grid, 1);

    if (!m_spec.registerCaption.isEmpty()) {
        auto *bar = new QHBoxLayout;
        m_register = new QPushButton(m_spec.registerCaption, this);
        m_register->setObjectName(QStringLiteral("bcadastrar"));
        // In a dialog an auto-default button would answer Enter, which here belongs to the search
        // text and the grid. Without a focus policy, a click on it also leaves the focus where the
        // user was working.
        m_register->setAutoDefault(false);
        m_register->setFocusPolicy(Qt::NoFocus);
        m_register->setEnabled(false);
        bar->addWidget(m_register);
        bar->addStretch();
        layout->addLayout(bar);
        connect(m_register, &QPushButton::clicked, this, [this] {
            if (!m_registerAction)
                return;
            m_registerAction();
            // runSearch() and not search(), which in a searchOnEnter form would also move the
            // focus or show the not-found message.
            runSearch(); // a record just registered can be chosen
        });
    }

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(addShortcut(this, menu, QStringLiteral("Localizarpor1"),
                        QStringLiteral("Localizar por..."), Qt::Key_F3),
            &QAction::triggered, this, &SearchWindow::nextSearchColumn);
    connect(addShortcut(this, menu, QStringLiteral("Referncia1"),
                        QStringLiteral("Referência da Pesquisa"), Qt::Key_F4),
            &QAction::triggered, this, &SearchWindow::nextReference);
    connect(addShortcut(this, menu, QStringLiteral("ParmetrosdaPesquisa1"),
                        QStringLiteral("Parâmetros da Pesquisa"), Qt::Key_F5),
            &QAction::triggered, this, [this] { m_loc->setFocus(Qt::ShortcutFocusReason); });
    // As a window shortcut, Esc reaches escape() instead of QDialog's own key handling, which
    // would reject at once even when the user only wants to go back from the grid to the text.
    connect(addShortcut(this, menu, QStringLiteral("Fechar1"), QStringLiteral("Fechar/Voltar"),
                        Qt::Key_Escape),
            &QAction::triggered, this, &SearchWindow::escape);
    if (m_register) {
        QAction *f2 = addShortcut(this, menu, QStringLiteral("Cadastrar1"),
                                  m_spec.registerCaption.trimmed(), Qt::Key_F2);
        // F2 goes through the button, so it does nothing while the button is disabled for want of
        // an action.
        connect(f2, &QAction::triggered, m_register, &QPushButton::click);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(mapToGlobal(at)); });

    // In these forms each change of the text runs the query again, and clearing the text brings
    // back the list of openEmpty().
    if (!m_spec.searchOnEnter)
        connect(m_loc, &QLineEdit::textChanged, this, &SearchWindow::search);
    m_loc->installEventFilter(this);
    connect(m_grid, &DataGrid::enterPressed, this, &SearchWindow::chooseCurrent);
    connect(m_grid, &DataGrid::doubleClicked, this, &SearchWindow::chooseAny);
    connect(m_grid, &DataGrid::focusEntered, this, [this] { setGridFocused(true); });
    connect(m_grid, &DataGrid::focusLeft, this, [this] { setGridFocused(false); });
    // Done last, since the width is summed from the grid's columns, which exist only after
    // setDataset().
    resize(lookupWindowWidth(m_grid, 760), 460);
}

// Defined here because the header only forward-declares db::Dataset, and the unique_ptr needs the
// complete type to delete it.
SearchWindow::~SearchWindow() = default;

// An empty function disables the button again. In a form without a registerCaption there is no
// button, and the action is merely stored.
void SearchWindow::setRegisterAction(std::function<void()> action)
{
    m_registerAction = std::move(action);
    if (m_register)
        m_register->setEnabled(bool(m_registerAction));
}

// Keeps the flag that escape() decides by and the label beside "ESC" in step, so the label tells
// what the key will do next: go back to the text or close.
void SearchWindow::setGridFocused(bool focused)
{
    m_gridFocused = focused;
    m_lvoltar->setText(focused ? QStringLiteral("VOLTAR") : QStringLiteral("FECHAR"));
}

void SearchWindow::showEvent(QShowEvent *event)
{
    // Only the first show prepares. A window hidden and shown again keeps its rows and kind, and a
    // caller that has already called prepare() does not have it run a second time.
    QDialog::showEvent(event);
    if (!m_prepared)
        prepare();
}

void SearchWindow::prepare()
{
    m_prepared = true;
    setGridFocused(false);
    m_query->close();
    const QString locSql = m_channel.locSql ? *m_channel.locSql : QString();
    // Tells whether the caller supplied a starting point. If so, the grid can take the focus at
    // once, as the rows are likely to be there; otherwise the user starts in the search text.
    bool given = false;
    switch (m_spec.locSql) {
    case LocSqlUse::NotRead:
        openEmpty();
        break;
    case LocSqlUse::NamePrefix:
        if (locSql.isEmpty()) {
            openEmpty();
        } else {
            given = true;
            const QString &column = m_spec.prefixColumn;
            openStatement(
                QStringLiteral("select * from %1 where %2 order by %3")
                    .arg(m_spec.table,
                         textCondition(m_connection, column, QStringLiteral("prefixo"), true),
                         column),
                {{QStringLiteral("prefixo"), textValue(locSql, true)}});
        }
        break;
    case LocSqlUse::Kind:
        // The kind must be set before openEmpty(), which reads it through appendKind(). It stays
        // for later searches too, although loc_sql may be cleared when the window closes.
        m_kind = kindOf(locSql);
        given = true;
        openEmpty();
        break;
    case LocSqlUse::Filter:
        if (m_filter.isEmpty()) {
            openEmpty();
        } else {
            given = true;
            // A condition that is always true, so that every filter condition can be appended with
            // a leading " and ": an Equals on CODIGO gives "1 = 1 and CODIGO = :f0".
            QString where = QStringLiteral("1 = 1");
            QVariantMap params;
            // A refused column lists nothing. Dropping just that condition would show rows the
            // caller meant to leave out.
            if (!appendFilter(&where, &params)) {
                openStatement(QStringLiteral("select * from %1 where 1 = 0").arg(m_spec.table),
                              {});
                break;
            }
            // The order column goes into the SQL text as well, so one that is missing or not a
            // plain name gives way to the column of the preselected search item.
            const QString order = m_filter.orderBy.isEmpty() || !isPlainColumn(m_filter.orderBy)
                                      ? m_spec.items.value(m_spec.preselectedItem).column
                                      : m_filter.orderBy;
            openStatement(QStringLiteral("select * from %1 where %2 order by %3")
                              .arg(m_spec.table, where, order),
                          params);
        }
        break;
    }
    if (given && m_spec.focusGridWhenGiven)
        m_grid->setFocus(Qt::OtherFocusReason);
    else
        m_loc->setFocus(Qt::OtherFocusReason);
}

// Appends to a `where` that already holds a condition. On false, `where` and `params` may hold the
// conditions that came before the refused column, so the caller must discard both.
bool SearchWindow::appendFilter(QString *where, QVariantMap *params) const
{
    int n = 0;
    for (const SearchCondition &condition : m_filter.conditions) {
        if (!isPlainColumn(condition.column))
            return false;
        // Numbered names keep two conditions on the same column apart, as in a range of :f0 and
        // :f1. IsNotNull uses up a number without binding anything.
        const QString name = QStringLiteral("f%1").arg(n++);
        switch (condition.op) {
        case SearchCondition::Op::Equals:
            *where += QStringLiteral(" and %1 = :%2").arg(condition.column, name);
            params->insert(name, condition.value);
            break;
        case SearchCondition::Op::BeginsWith:
        case SearchCondition::Op::Contains: {
            const bool beginning = condition.op == SearchCondition::Op::BeginsWith;
            *where += QStringLiteral(" and ")
                      + textCondition(m_connection, condition.column, name, beginning);
            params->insert(name, textValue(condition.value.toString(), beginning));
            break;
        }
        case SearchCondition::Op::IsNotNull:
            *where += QStringLiteral(" and %1 is not null").arg(condition.column);
            break;
        }
    }
    return true;
}

// Restricts a statement to the kind found by prepare(). Forms that do not use kinds get true and
// an unchanged `where`. False means that nothing may be listed; the caller then replaces `where`,
// and no parameter has been added. For kind "1" the result is " and TIPO = :tipo" with the number
// 1 bound, so `where` must already hold a condition.
bool SearchWindow::appendKind(QString *where, QVariantMap *params) const
{
    if (m_spec.locSql != LocSqlUse::Kind)
        return true;
    if (m_kind.isEmpty())
        return false; // no kind asked for: the form lists nothing
    if (m_kind == QLatin1String("*")) {
        *where += QStringLiteral(" and %1 is not null").arg(m_spec.kindColumn);
    } else {
        *where += QStringLiteral(" and %1 = :tipo").arg(m_spec.kindColumn);
        params->insert(QStringLiteral("tipo"), m_kind.toInt());
    }
    return true;
}

// The list for an empty search text. With emptyListsAll, the test on the code column gives
// appendKind() a condition to follow, for example "CODIGO is not null and TIPO = :tipo". Otherwise
// "1 = 0" opens the query without rows, which still differs from a closed query left by a failed
// statement.
void SearchWindow::openEmpty()
{
    QString where;
    QVariantMap params;
    if (m_spec.emptyListsAll) {
        where = m_spec.codeColumn + QStringLiteral(" is not null");
        if (!appendKind(&where, &params))
            where = QStringLiteral("1 = 0");
    } else {
        where = QStringLiteral("1 = 0");
    }
    QString sql = QStringLiteral("select * from %1 where %2").arg(m_spec.table, where);
    if (m_spec.emptyListsAll && !m_spec.emptyOrder.isEmpty())
        sql += QStringLiteral(" order by ") + m_spec.emptyOrder;
    openStatement(sql, params);
}

// The single way a statement reaches the query. Parameters of the previous statement are cleared,
// since their names change from one to the next (prefixo, texto, tipo, f0). After a db::Error the
// query stays closed, and callers learn of the failure through isOpen(); other exceptions pass on.
void SearchWindow::openStatement(const QString &sql, const QVariantMap &params)
{
    m_query->close();
    m_query->setSql(sql);
    m_query->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_query->setParam(it.key(), it.value());
    try {
        m_query->open();
        m_query->first();
    } catch (const db::Error &) {
        // A search that cannot run shows nothing (the engine's text is in the log): the user
        // may change the text, and a contains-index the database lacks yet is searched whole.
        m_query->close();
    }
}

void SearchWindow::search()
{
    runSearch();
    // Forms that search on each change stop here: the user is still typing, so neither a message
    // nor a move of the focus may interrupt.
    if (!m_spec.searchOnEnter)
        return;
    // A statement that failed leaves the query closed and is reported in the same way as one that
    // found nothing.
    if (!m_query->isOpen() || m_query->isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, m_spec.notFoundTitle, m_spec.notFoundText);
        m_loc->setFocus(Qt::OtherFocusReason);
    } else {
        m_grid->setFocus(Qt::OtherFocusReason);
    }
}

// Rebuilds the statement from the text, the column and the reference. "ana" with "PARTE" binds
// "%ANA%" as :texto and orders by the searched column. The kind is added again each time because
// every search replaces the whole statement.
void SearchWindow::runSearch()
{
    const QString text = m_loc->text().toUpper();
    if (text.isEmpty()) {
        openEmpty();
    } else {
        const QString column = m_spec.items.value(m_combo_localizar->currentIndex()).column;
        const bool beginning = m_combo_referencia->currentIndex() == 0;
        QString where = textCondition(m_connection, column, QStringLiteral("texto"), beginning);
        QVariantMap params{{QStringLiteral("texto"), textValue(text, beginning)}};
        if (!appendKind(&where, &params))
            where = QStringLiteral("1 = 0");
        const QString statement = QStringLiteral("select * from %1 where %2 order by %3");
        if (!beginning && m_spec.containsSource) {
            // The narrowed source only supplies candidates: the full condition is still applied to
            // them, so it may hold rows that do not match, but must not lack any that do. Its
            // parameters are merged into a copy, where an equal name would overwrite, so they must
            // not be called texto or tipo. If the statement opens, even without rows, its answer
            // is final.
            if (const auto indexed = m_spec.containsSource(column, text, m_connection.isMySql())) {
                QVariantMap narrowed = params;
                narrowed.insert(indexed->second);
                openStatement(statement.arg(indexed->first, where, column), narrowed);
                // A database whose update has not made the index yet is searched whole.
                if (m_query->isOpen())
                    return;
            }
        }
        // Reached for a search at the beginning, when no narrowed source is offered, or when its
        // statement failed to open. `params` is still free of the source's parameters here.
        openStatement(statement.arg(m_spec.table, where, column), params);
    }
}

// Value i of the spec goes to string i of the channel, up to the shorter of the two lists; null
// targets are skipped. Fields "000007" and "ANA" give "000007  ANA". Without a current row each of
// these targets is emptied, so the caller does not take an old value for a choice.
void SearchWindow::handBack()
{
    const bool hasRow = m_query->isOpen() && m_query->recNo() > 0;
    for (int i = 0; i < m_spec.returns.size() && i < int(m_channel.results.size()); ++i) {
        QString *target = m_channel.results.at(size_t(i));
        if (!target)
            continue;
        QStringList parts;
        if (hasRow) {
            for (const QString &field : m_spec.returns.at(i))
                parts << m_query->field(field).asString();
        }
        *target = parts.join(QStringLiteral("  "));
    }
}

void SearchWindow::chooseCurrent()
{
    // Enter on an empty list leaves the window open and the caller's strings untouched, unlike
    // chooseAny(), which closes in any case.
    if (!m_query->isOpen() || m_query->recNo() <= 0)
        return;
    handBack();
    accept();
}

void SearchWindow::chooseAny()
{
    handBack();
    accept();
}

void SearchWindow::escape()
{
    // The first Esc in the grid only goes back to the text; the next one closes. The flag is
    // cleared here so that the label and the next Esc are right at once.
    if (m_gridFocused) {
        setGridFocused(false);
        m_loc->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    reject();
}

// QDialog also comes here when the window system closes the window, so that counts as Esc too.
// With the default escClears of 1 only the first string is emptied and the others keep their
// values. Clearing comes before the base call, which ends the dialog.
void SearchWindow::reject()
{
    for (int i = 0; i < m_spec.escClears && i < int(m_channel.results.size()); ++i) {
        if (QString *target = m_channel.results.at(size_t(i)))
            target->clear();
    }
    QDialog::reject();
}

// accept() and reject() both end in done(), so loc_sql is emptied whichever way the window closes
// and a later window does not read a text meant for this one.
void SearchWindow::done(int result)
{
    if (m_spec.closeClearsLocSql && m_channel.locSql)
        m_channel.locSql->clear();
    QDialog::done(result);
}

// Wraps round: with three entries, index 2 goes to 0. The count is checked first because the
// remainder by zero is undefined. Changing the combo does not search by itself; the new column
// counts from the next search.
void SearchWindow::nextSearchColumn()
{
    const int count = m_combo_localizar->count();
    if (count > 0)
        m_combo_localizar->setCurrentIndex((m_combo_localizar->currentIndex() + 1) % count);
}

void SearchWindow::nextReference()
{
    m_combo_referencia->setCurrentIndex((m_combo_referencia->currentIndex() + 1) % 2);
}

// Sees the search edit's events before the edit does. Returning true keeps Down and Enter from the
// edit and from the dialog's default handling, while FocusIn is passed on because the edit needs
// it too.
bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_loc) {
        if (event->type() == QEvent::FocusIn) {
            setGridFocused(false);
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down) {
                m_grid->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // In a form that searches while typing, the rows are already there, so Enter takes
                // the current one: the first match, as openStatement() goes to the first row,
                // unless the user has moved in the grid since.
                if (m_spec.searchOnEnter)
                    search();
                else
                    chooseCurrent();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dataset belongs to the caller and must outlive the window. It is not opened here, and moving
// through the grid or typing moves the caller's own cursor.
LocateWindow::LocateWindow(db::Dataset &dataset, LocateSpec spec, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dataset(dataset)
    , m_spec(std::move(spec))
{
    setWindowTitle(m_spec.caption);
    auto *layout = new QVBoxLayout(this);
    m_loc = new QLineEdit(this);
    m_loc->setObjectName(QStringLiteral("loc"));
    if (!m_spec.searchColumn.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(m_spec.searchLabel, this));
        row->addWidget(m_loc, 1);
        layout->addLayout(row);
        if (m_spec.upperCase)
            makeUpperCase(m_loc);
        installFocusColor(m_loc);
        connect(m_loc, &QLineEdit::textChanged, this, &LocateWindow::locateText);
        m_loc->installEventFilter(this);
    } else {
        // The edit exists even in a grid-only window, so searchEdit() is never null; it is just
        // hidden and has neither the search nor the key filter attached.
        m_loc->hide();
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGRID1"));
    m_grid->setDataset(m_dataset, m_spec.columns);
    if (m_spec.alternateColor.isValid())
        m_grid->setAlternateRowColor(m_spec.alternateColor);
    layout->addWidget(m_grid, 1);

    if (!m_spec.registerCaption.isEmpty() || !m_spec.closeCaption.isEmpty()) {
        auto *bar = new QHBoxLayout;
        if (!m_spec.registerCaption.isEmpty()) {
            m_register = new QPushButton(m_spec.registerCaption, this);
            m_register->setObjectName(QStringLiteral("bcadastrar"));
            m_register->setAutoDefault(false);
            m_register->setFocusPolicy(Qt::NoFocus);
            m_register->setEnabled(false);
            bar->addWidget(m_register);
            connect(m_register, &QPushButton::clicked, this, [this] {
                // Nothing is read again after the action, unlike in SearchWindow: the grid goes on
                // with the dataset as the action leaves it.
                if (m_registerAction)
                    m_registerAction();
            });
            auto *f2 = new QAction(m_spec.registerCaption, this);
            f2->setObjectName(QStringLiteral("Cadastrar1"));
            f2->setShortcut(Qt::Key_F2);
            addAction(f2);
            connect(f2, &QAction::triggered, m_register, &QPushButton::click);
        }
        bar->addStretch();
        if (!m_spec.closeCaption.isEmpty()) {
            auto *close = new QPushButton(m_spec.closeCaption, this);
            close->setObjectName(QStringLiteral("bfechar"));
            close->setAutoDefault(false);
            close->setFocusPolicy(Qt::NoFocus);
            bar->addWidget(close);
            connect(close, &QPushButton::clicked, this, &QDialog::accept);
        }
        layout->addLayout(bar);
    }

    connect(m_grid, &DataGrid::enterPressed, this, &QDialog::accept);
    connect(m_grid, &DataGrid::doubleClicked, this, &QDialog::accept);
    // Going back to the text needs a search column as well, since without one the edit is hidden
    // and cannot take the focus. In the other cases Esc closes with accept(), as there is no
    // choice to cancel.
    connect(m_grid, &DataGrid::escapePressed, this, [this] {
        if (m_spec.escInGridReturnsToSearch && !m_spec.searchColumn.isEmpty())
            m_loc->setFocus(Qt::ShortcutFocusReason);
        else
            accept();
    });
    resize(lookupWindowWidth(m_grid, 560), 420);
}

void LocateWindow::setRegisterAction(std::function<void()> action)
{
    m_registerAction = std::move(action);
    if (m_register)
        m_register->setEnabled(bool(m_registerAction));
}

// The spec is updated too, so that spec() agrees with the grid. The window keeps its width.
void LocateWindow::setColumns(const QList<DataGridColumn> &columns)
{
    m_spec.columns = columns;
    m_grid->setDataset(m_dataset, columns);
}

void LocateWindow::locateText(const QString &text)
{
    // Clearing the text leaves the dataset on the row last found, and a closed dataset is left
    // alone.
    if (m_spec.searchColumn.isEmpty() || !m_dataset.isOpen() || text.isEmpty())
        return;
    // A window that keeps the text as typed still finds the names stored in capitals.
    db::LocateOptions options = db::LocateOption::PartialKey;
    // With upperCase the edit already holds capitals and the case is compared as it stands.
    // Without it, "sil" needs this option to find "SILVA".
    if (!m_spec.upperCase)
        options |= db::LocateOption::CaseInsensitive;
    try {
        m_dataset.locate(m_spec.searchColumn, text, options);
    } catch (const db::Error &) {
        // A dataset without the column is not moved.
    }
}

void LocateWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at every show, not just the first as in SearchWindow, so an override can refresh its
    // dataset each time. The focus is placed afterwards, when the dataset is ready.
    prepare();
    if (m_spec.searchColumn.isEmpty())
        m_grid->setFocus(Qt::OtherFocusReason);
    else
        m_loc->setFocus(Qt::OtherFocusReason);
}

// Takes the keys before the edit and the dialog see them. Esc is caught here because QDialog would
// answer it with reject(), while this window closes with accept(). Enter closes too, unless the
// spec sends it to the grid so that the user can pick among the rows.
bool LocateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_loc && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down) {
            m_grid->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_spec.enterInSearchMovesToGrid)
                m_grid->setFocus(Qt::TabFocusReason);
            else
                accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::ui
