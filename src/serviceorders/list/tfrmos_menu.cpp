/*
 * Lists service orders in a grid and runs the commands on them. A reload goes through select,
 * which reads the filter fields, queries and hands the rows to the model; the first one starts
 * when the window is first shown. The model's reset and the grid's current row lead to rowChanged,
 * which keeps the periodic button in step. After their work incluir, alterar, visualizar and
 * excluir call select with m_orderBy, so the sorting chosen by a title survives them. openOrder
 * serves alterar and visualizar and picks the form by ramo_loja.
 */
#include "serviceorders/list/tfrmos_menu.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/closing/osclosing.h"
#include "serviceorders/list/osdeletion.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/tfrmos.h"
#include "treasury/cash/cashmenuentries.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

const QString kAtencaoOs = QStringLiteral("Atenção");

QString osDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// The position of a title is the column number that data switches on, so a title moved here needs
// its case moved too. The text matters as well: a click on the header hands it to orderColumnOf,
// which has to know it for the column to sort.
QStringList OsListModel::titles()
{
    return {QStringLiteral("SIT."),       QStringLiteral("No."),
            QStringLiteral("Cup.Fiscal"), QStringLiteral("Abertura"),
            QStringLiteral("Conclusão"),  QStringLiteral("Cliente"),
            QStringLiteral("Total-R$"),   QStringLiteral("Serial / Placa")};
}

void OsListModel::setRows(QList<OsListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(titles().size());
}

QVariant OsListModel::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer list may point past the end after a reload; it gets an empty
    // answer.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OsListRow &r = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 6)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return r.st;
    case 1:
        return r.codigo;
    case 2:
        return r.cupom;
    case 3:
        return osDateText(r.data);
    case 4:
        return osDateText(r.conclusao);
    case 5:
        return r.cliente;
    case 6:
        return text::formatFloat(QStringLiteral("###,###,##0.00"), r.total);
    case 7:
        return r.serial;
    default:
        return {};
    }
}

QVariant OsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

TfrmOs_menu::TfrmOs_menu(OsListServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmOs_menu"));
    setWindowTitle(QStringLiteral("Ordem de Serviço - Relação"));

    auto *filter = new QGridLayout;
    m_ecliente = new QLineEdit(this);
    m_ecliente->setObjectName(QStringLiteral("ecliente"));
    // The period may be emptied: a blank end does not bound it.
    m_date1 = new ui::DateBox(QStringLiteral("Período:"), this);
    m_date1->setObjectName(QStringLiteral("dateedit1"));
    m_date2 = new ui::DateBox(QStringLiteral("Período:"), this);
    m_date2->setObjectName(QStringLiteral("dateedit2"));
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("combosituacao"));
    // The first entry becomes current in an empty box, so a new window starts with "ABERTA". The
    // chosen text goes into the filter as it stands, so these words have to match what
    // selectOrders expects.
    m_situacao->addItems({QStringLiteral("ABERTA"), OsWorkingSet::aguardando(),
                          OsWorkingSet::executando(), OsWorkingSet::fechada(),
                          QStringLiteral("TODAS")});
    auto *bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    filter->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    filter->addWidget(m_ecliente, 0, 1, 1, 3);
    filter->addWidget(new QLabel(QStringLiteral("Período:"), this), 1, 0);
    filter->addWidget(m_date1, 1, 1);
    filter->addWidget(new QLabel(QStringLiteral("a"), this), 1, 2);
    filter->addWidget(m_date2, 1, 3);
    filter->addWidget(new QLabel(QStringLiteral("Situação:"), this), 2, 0);
    filter->addWidget(m_situacao, 2, 1, 1, 3);
    filter->addWidget(bfiltrar, 2, 4);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);

    auto *bottom = new QHBoxLayout;
    for (const QString &state :
         {OsWorkingSet::aguardando(), OsWorkingSet::executando(), OsWorkingSet::fechada()})
        bottom->addWidget(new QLabel(state, this));
    m_loc = new QLineEdit(this);
    m_loc->setObjectName(QStringLiteral("loc"));
    m_locSerial = new QLineEdit(this);
    m_locSerial->setObjectName(QStringLiteral("wwIncrementalSearch1"));
    bottom->addWidget(new QLabel(QStringLiteral("Nº O.S.:"), this));
    bottom->addWidget(m_loc);
    bottom->addWidget(new QLabel(QStringLiteral("Nº Série/Placa:"), this));
    bottom->addWidget(m_locSerial);
    m_bperiodico = new QPushButton(QStringLiteral("Lançar como Serviço Periódico"), this);
    m_bperiodico->setObjectName(QStringLiteral("bperiodico"));
    m_bperiodico->setVisible(false);
    bottom->addWidget(m_bperiodico);

    auto *buttons = new QHBoxLayout;
    // With a slot, the click and the key run the same method. With a null slot the key is ignored
    // too and the button is returned unconnected, for the caller to disable it (becf) or to
    // connect it (bfechar).
    auto button = [&](const char *name, const QString &caption, void (TfrmOs_menu::*slot)(),
                      const QKeySequence &key) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so Enter pressed in a field could trigger
        // one; with that off, it does not start a command such as the deletion.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (slot) {
            connect(b, &QPushButton::clicked, this, slot);
            if (!key.isEmpty())
                connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
        }
        return b;
    };
    button("bincluir", QStringLiteral("F2 | Incluir"), &TfrmOs_menu::incluir, Qt::Key_F2);
    button("balterar", QStringLiteral("F3 | Alterar"), &TfrmOs_menu::alterar, Qt::Key_F3);
    button("bexcluir", QStringLiteral("F4 | Excluir"), &TfrmOs_menu::excluir, Qt::Key_F4);
    button("brelatorios", QStringLiteral("F7 | Relatórios"), &TfrmOs_menu::relatorios, Qt::Key_F7);
    button("becf", QStringLiteral("ECF | Comandos"), nullptr, {})->setEnabled(false);
    buttons->addStretch();
    // ESC needs no shortcut: QDialog itself turns the key into reject.
    auto *bfechar = button("bfechar", QStringLiteral("ESC | Sair"), nullptr, {});
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addLayout(buttons);
    resize(1000, 600);

    connect(bfiltrar, &QPushButton::clicked, this, &TfrmOs_menu::filtrar);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ordenarPor(OsListModel::titles().value(section)); });
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmOs_menu::visualizar);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOs_menu::rowChanged);
    // A reset clears the current row without currentRowChanged, so after an empty result the
    // periodic button would stay as it was. The selection model was connected to the reset first,
    // by setModel, so rowChanged no longer finds the old row, which a shorter list might not have.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TfrmOs_menu::rowChanged);
    connect(m_bperiodico, &QPushButton::clicked, this, &TfrmOs_menu::lancarPeriodico);
    connect(m_ecliente, &QLineEdit::returnPressed, this,
            [this] { escolherCliente(m_ecliente->text()); });
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString &t) { search(t, false); });
    connect(m_locSerial, &QLineEdit::textEdited, this,
            [this](const QString &t) { search(t, true); });
    connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, m_loc,
            [this] { m_loc->setFocus(); });
    connect(new QShortcut(Qt::Key_F8, this), &QShortcut::activated, m_date1,
            [this] { m_date1->setFocus(); });
    // The window's menu: the drawer's supply and bleed.
    cash::addCashAmountEntries(this, m_services.forms, m_services.autenticaCaixa);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Enter: first date, second date, "Filtrar"; the state goes back to the first date.
    connect(m_date1, &QLineEdit::returnPressed, m_date2, [this] { m_date2->setFocus(); });
    connect(m_date2, &QLineEdit::returnPressed, bfiltrar, [bfiltrar] { bfiltrar->setFocus(); });
    m_date1->installEventFilter(this);
    m_date2->installEventFilter(this);
    // The starting period runs from the first day of year 1 to the first day of 9999, so wide that
    // it hardly bounds the list. Since the fields are not empty, entering one does not replace its
    // date with today's.
    m_date1->setText(QStringLiteral("01/01/0001"));
    m_date2->setText(QStringLiteral("01/01/9999"));
}

void TfrmOs_menu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, and m_shown keeps the later times from querying again
    // and losing the user's sorting and row.
    if (m_shown)
        return;
    m_shown = true;
    filtrar();
}

bool TfrmOs_menu::eventFilter(QObject *watched, QEvent *event)
{
    // An empty date takes today's when entered.
    if (event->type() == QEvent::FocusIn && (watched == m_date1 || watched == m_date2)) {
        // Filling happens on entry alone: text deleted while the field has the focus stays
        // deleted, and that end of the period remains open.
        auto *edit = static_cast<QLineEdit *>(watched);
        if (edit->text().trimmed().isEmpty())
            edit->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    // Enter on a row opens it, as a double-click does.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            visualizar();
            // The key ends here; passed on, it could reach the dialog and press its default button
            // as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Goes back to the order by CODIGO, whatever title was clicked before. When select refuses, the
// focus is left alone, because select may have put it in the date field to be corrected.
void TfrmOs_menu::filtrar()
{
    if (!select(QStringLiteral("CODIGO")))
        return;
    m_grid->setFocus();
}

void TfrmOs_menu::ordenarPor(const QString &title)
{
    const QString column = orderColumnOf(title);
    if (!column.isEmpty())
        select(column);
}

bool TfrmOs_menu::select(const QString &orderBy)
{
    OsListFilter filter;
    // A date that cannot be read is refused, never taken as no bound: the list stays as it
    // was instead of coming back with every order.
    ui::DateBox *reading = m_date1;
    try {
        filter.from = m_date1->date();
        // reading names the field being read, so the handler puts the focus in the one that
        // failed.
        reading = m_date2;
        filter.to = m_date2->date();
    } catch (const text::DateError &error) {
        dialogs::warning(kAtencaoOs, error.text());
        reading->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!filter.from.isValid())
        filter.from = QDate(1, 1, 1);
    if (!filter.to.isValid())
        filter.to = QDate(9999, 1, 1);
    filter.situacao = m_situacao->currentText();
    // escolherCliente leaves "000123 NAME" in the field, of which the first six characters are the
    // code. Text typed without Enter is used as it stands: "123" goes into the filter as "123".
    filter.customer = m_ecliente->text().trimmed().left(6);
    filter.orderBy = orderBy;
    // Remembered after the dates are read and before the query: a refused date keeps the former
    // order, while a failed query leaves the new one for the next reload.
    m_orderBy = orderBy;
    try {
        // selectOrders throws before setRows is entered, so on an error the old rows stay in the
        // grid.
        m_model.setRows(selectOrders(m_services.modulo.Conexao, filter));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // The reset took the current row away, and the commands that work on a row do nothing without
    // one. The first row becomes current after a reload, wherever the user was before; an empty
    // list leaves currentRow at -1.
    if (!m_model.rows().isEmpty())
        setCurrentRow(0);
    return true;
}

int TfrmOs_menu::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Column 1 just serves to make a valid index, as whole rows are selected. rowChanged is called
// directly because the grid signals nothing when the row was already current.
void TfrmOs_menu::setCurrentRow(int row)
{
    m_grid->setCurrentIndex(m_model.index(row, 1));
    rowChanged();
}

void TfrmOs_menu::rowChanged()
{
    const int row = currentRow();
    m_bperiodico->setVisible(row >= 0 && m_model.rows().at(row).st == 4);
}

// Looks through the loaded rows without a query and stops at the first whose value starts with the
// typed text, ignoring case. It compares from the left: "0001" finds "000123", "123" does not. An
// emptied field matches the first row, and without a match the current row stays.
void TfrmOs_menu::search(const QString &text, bool bySerial)
{
    const QString wanted = text.trimmed().toUpper();
    const QList<OsListRow> &rows = m_model.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString value = bySerial ? rows.at(i).serial : rows.at(i).codigo;
        if (value.toUpper().startsWith(wanted)) {
            setCurrentRow(i);
            return;
        }
    }
}

void TfrmOs_menu::escolherCliente(const QString &typed)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    QString code, name;
    if (!typed.trimmed().isEmpty()) {
        code = frame::zerarcodigo(typed.trimmed().left(6), 6);
        try {
            name = db::scalar(modulo.Conexao,
                              QStringLiteral("select nome from c000007 where codigo = ?"), {code})
                       .toString()
                       .trimmed();
            // An empty name can mean a customer without a name or no customer; the count tells
            // them apart, and code is cleared for the second.
            if (name.isEmpty()
                && db::scalar(modulo.Conexao,
                              QStringLiteral("select count(*) from c000007 where codigo = ?"),
                              {code})
                           .toInt()
                       == 0)
                code.clear();
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
            return;
        }
        if (code.isEmpty())
            dialogs::message(dialogs::Icon::Critical, kAtencaoOs,
                             QStringLiteral("Cliente não encontrado!"));
    }
    // Reached with nothing typed as well as after a code that was not found; both lead to the
    // lookup form. Its answer comes back through the data module, and loc_retorno1 is cleared
    // first so that leaving the form without a choice is not mistaken for an earlier answer.
    if (code.isEmpty()) {
        modulo.loc_sql.clear();
        modulo.loc_retorno1.clear();
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
        if (modulo.loc_retorno1.isEmpty())
            return;
        code = modulo.loc_retorno1;
        name = modulo.loc_retorno2;
    }
    m_ecliente->setText(code + u' ' + name);
    m_situacao->setFocus();
}

void TfrmOs_menu::incluir()
{
    // The forms take their code themselves; another line of business takes none.
    if (!m_services.forms)
        return;
    const int ramo = m_services.modulo.ramo_loja;
    if (ramo == 1)
        m_services.forms->open(QStringLiteral("Tfrmos"), this);
    else if (ramo == 3)
        m_services.forms->open(QStringLiteral("TfrmOS_Auto"), this);
    else
        return;
    select(m_orderBy);
}

void TfrmOs_menu::openOrder(const OsListRow &row, bool view)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (modulo.ramo_loja == 3) {
        // The workshop's form (a folder above this one) reads the order it opens from here.
        setProperty("os_codigo", row.codigo);
        setProperty("os_visualizar", view);
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("TfrmOS_Auto"), this);
        // Setting an invalid QVariant removes the property. Left in place, the code would still be
        // there when incluir opens the same form on this window for a new order.
        setProperty("os_codigo", QVariant());
        setProperty("os_visualizar", QVariant());
        return;
    }
    if (modulo.ramo_loja != 1)
        return;
    std::unique_ptr<OsWorkingSet> set;
    try {
        set = std::make_unique<OsWorkingSet>(OsWorkingSet::read(modulo.Conexao, row.codigo));
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    OsFormServices formServices{modulo};
    formServices.forms = m_services.forms;
    formServices.autenticaCaixa = m_services.autenticaCaixa;
    // The form takes over the working set and lives on the stack, so runModal has to be done with
    // it when it returns.
    Tfrmos form(formServices, std::move(set), this);
    // The two buttons are found by their object names; if one is not found, its change is skipped
    // without a word.
    if (view) {
        if (auto *save = form.findChild<QPushButton *>(QStringLiteral("bgravar")))
            save->hide();
        if (auto *cancel = form.findChild<QPushButton *>(QStringLiteral("bcancelar")))
            cancel->setText(QStringLiteral("Fechar"));
    }
    m_services.runModal(form);
}

void TfrmOs_menu::alterar()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // A copy, because the row is still needed after the form has run, and a reload would replace
    // the list behind a reference.
    const OsListRow row = m_model.rows().at(r);
    if (row.situacao == OsWorkingSet::fechada()) {
        dialogs::warning(kAtencaoOs, closedText());
        m_grid->setFocus();
        return;
    }
    db::Connection &c = m_services.modulo.Conexao;
    auto stored = [&] {
        try {
            return OsWorkingSet::read(c, row.codigo).row();
        } catch (const db::Error &) {
            throw; // a failed read is reported, never taken for a deleted order
        } catch (const Error &) {
            return QVariantMap(); // deleted meanwhile: nothing stored to compare
        }
    };
    // openOrder returns nothing, so a save is recognised by comparing the stored row before and
    // after, in whichever form the order was opened.
    const QVariantMap before = stored();
    openOrder(row, false);
    // Logged only when the order was saved.
    if (stored() != before && m_services.userLog)
        m_services.userLog(QStringLiteral("Alterou OS Nr: ") + row.codigo
                               + QStringLiteral(" Cliente: ") + row.cliente,
                           2);
    select(m_orderBy);
}

void TfrmOs_menu::visualizar()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const OsListRow row = m_model.rows().at(r);
    // A closed order opens for viewing, one in another state for editing, which is why the list is
    // reloaded here too.
    openOrder(row, row.situacao == OsWorkingSet::fechada());
    select(m_orderBy);
}

void TfrmOs_menu::excluir()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const OsListRow row = m_model.rows().at(r);
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir O.S."), 4)) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return;
    }
    frame::Tfrmmodulo &modulo = m_services.modulo;
    OsDeletionWriter writer(
        modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); },
        m_services.userLog);
    try {
        // The facts are read before the removal because they decide about the reversal. An order
        // of the same day is removed with it and without a question; for another day the user has
        // to agree, with No as the preset answer, and remove is called without the reversal.
        const OsDeletionFacts facts = writer.facts(row.codigo);
        bool reversal = true;
        if (facts.otherDay()) {
            if (dialogs::message(dialogs::Icon::Warning, kAtencaoOs, otherDayText(),
                                 dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
                != dialogs::Button::Yes)
                return;
            reversal = false;
        }
        writer.remove(row.codigo, reversal);
    } catch (const DeletionRefused &refused) {
        // A refusal brings its own title and text, so it is caught ahead of the general message.
        // After either failure the list is not reloaded.
        dialogs::message(dialogs::Icon::Critical, refused.title(), refused.text());
        return;
    } catch (const Error &) {
        dialogs::error(
            QStringLiteral("Erro"),
            QStringLiteral("A operação gerou erros! O processamento foi interrompido."));
        return;
    }
    select(m_orderBy);
}

void TfrmOs_menu::lancarPeriodico()
{
    const int r = currentRow();
    if (r < 0 || m_model.rows().at(r).st != 4)
        return;
    const QString answer = dialogs::inputBox(QStringLiteral("Serviços Periódicos"),
                                             QStringLiteral("Quantidade de Dias:"),
                                             QStringLiteral("30"));
    // toInt takes whole numbers: " 45 " gives 45 after trimming, while "4,5" or an empty text
    // leaves whole false.
    bool whole = false;
    const int days = answer.trimmed().toInt(&whole);
    if (!whole) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("'%1' não é um valor inteiro válido").arg(answer));
        return;
    }
    db::Connection &c = m_services.modulo.Conexao;
    try {
        // The order is read before the transaction opens, so one that cannot be read leaves
        // nothing to undo. commit is reached when the insertion has not thrown.
        const OsWorkingSet set = OsWorkingSet::read(c, m_model.rows().at(r).codigo);
        db::Transaction tx(c);
        insertPeriodicService(c, set, days, [this](const QString &counter) {
            return m_services.modulo.codifica(counter);
        });
        tx.commit();
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    dialogs::information(QStringLiteral("Informação"), QStringLiteral("Lançado com sucesso!"));
}

void TfrmOs_menu::relatorios()
{
    if (!m_services.forms)
        return;
    // Not modal: the list stays usable beside the reports.
    if (QDialog *reports = m_services.forms->create(QStringLiteral("Tfrmlista_os"), this)) {
        // Nothing here keeps the pointer, so the window deletes itself when closed.
        reports->setAttribute(Qt::WA_DeleteOnClose);
        reports->show();
    }
}

} // namespace kd::serviceorders
