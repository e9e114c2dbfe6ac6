/*
 * Runs the cash book window: a tab with the day's movements, a tab with the summary, and the
 * commands that add, change, delete, close, open and reopen. FormShow() is the centre of it: it
 * reads the current register, loads that register's book for its business date, fills the fields
 * and then enables the commands the state allows. Commands go through runCommand(), which shows
 * their errors, and reload with FormShow() after changing data. The grid and m_rows run in
 * parallel, so a grid row number is also an index into m_rows.
 */
#include "treasury/cash/tfrmcaixa.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/movementkinds.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmcaixa_abertura_individual.h"
#include "treasury/cash/tfrmcaixa_fechamento.h"
#include "treasury/cash/tfrmcaixa_ficha.h"

#include <QAction>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::cash {

namespace {

// Passed with the object name and caption of each control or action when its access right is asked
// for, so the object names set in buildWindow() matter beyond the layout.
const QString kGroup = QStringLiteral("Form.Livro Caixa");

void paintState(QLabel *label, bool open)
{
    label->setText(open ? QStringLiteral("ABERTO") : QStringLiteral("FECHADO"));
    label->setStyleSheet(open ? QStringLiteral("color: blue; font-weight: bold;")
                              : QStringLiteral("color: red; font-weight: bold;"));
}

// The summary fields: object name, caption and the kind whose VALOR they show.
struct KindField
{
    // Serves as the widget's object name and as its key in m_amounts, so a name must not occur
    // twice in the tables below. Building and filling both walk these tables, which makes one new
    // line here enough for a new field in an existing group.
    const char *name;
    const char *caption;
    int kind;
};

const KindField kSales[] = {
    {"rvenda_dinheiro", "Dinheiro:", 3},         {"rvenda_chequeav", "Cheque à Vista:", 5},
    {"rvenda_chequeap", "Cheque à Prazo:", 6},   {"rvenda_crediario", "Crediário:", 4},
    {"rvenda_cartaocred", "Cartão Crédito:", 7}, {"rvenda_cartaodeb", "Cartão Débito:", 8},
    {"rvenda_convenio", "Convênio:", 40},        {"rvenda_financeira", "Financeira:", 42},
};
const KindField kOrders[] = {
    {"ros_dinheiro", "Dinheiro:", 18},         {"ros_crediario", "Crediário:", 19},
    {"ros_chequeav", "Cheque à Vista:", 20},   {"ros_chequeap", "Cheque à Prazo:", 21},
    {"ros_cartaocred", "Cartão Crédito:", 22}, {"ros_cartaodeb", "Cartão Débito:", 23},
};
const KindField kReceipts[] = {
    {"rrec_dinheiro", "Dinheiro:", 9},        {"rrec_chequeav", "Cheque à Vista:", 10},
    {"rrec_chequeap", "Cheque à Prazo:", 11}, {"rrec_cartao", "Cartão:", 12},
    {"rrec_boleto", "Boleto/Depósito:", 15},
};
// Kept out of kReceipts so that buildSummaryTab() can place these two below the receipts total.
const KindField kReceiptsApart[] = {
    {"rrec_juros", "Juros:", 13},
    {"rrec_descontos", "Descontos:", 14},
};
const KindField kPayments[] = {
    {"rpag_caixa", "Com Caixa:", 25},
    {"rpag_banco", "Com Banco:", 26},
    {"rpag_cheque", "Cheque Terceiros:", 27},
};
const KindField kOthers[] = {
    {"routras_entradas", "Entradas:", 1},
    {"routras_saidas", "Saídas:", 2},
};

} // namespace

// Only builds the widgets. The book is first read in showEvent(), so code, date and state hold
// nothing useful until the window is shown.
Tfrmcaixa::Tfrmcaixa(frame::Tfrmmodulo &modulo, CashServices services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
    , m_book(modulo.Conexao)
{
    setObjectName(QStringLiteral("Tfrmcaixa"));
    setWindowTitle(QStringLiteral("Livro Caixa"));
    buildWindow();
}

// Creates the header, the tabs, the buttons and their menu, then the pop-up entries, and asks for
// the access rights last. The order matters: the pop-up entries hold pointers to the buttons, and
// addControl() and addCommand() look rights up by object name, so both must already exist.
void Tfrmcaixa::buildWindow()
{
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    m_ldata = new QLabel(this);
    m_ldata->setObjectName(QStringLiteral("ldata"));
    m_loperador = new QLabel(this);
    m_loperador->setObjectName(QStringLiteral("loperador"));
    m_lgeral = new QLabel(this);
    m_lgeral->setObjectName(QStringLiteral("lgeral"));
    m_lcaixa = new QLabel(this);
    m_lcaixa->setObjectName(QStringLiteral("lcaixa"));
    header->addWidget(new QLabel(QStringLiteral("Data:"), this), 0, 0);
    header->addWidget(m_ldata, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Operador:"), this), 0, 2);
    header->addWidget(m_loperador, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Situação:"), this), 1, 0);
    header->addWidget(new QLabel(QStringLiteral("Caixa Geral:"), this), 1, 1);
    header->addWidget(m_lgeral, 1, 2);
    header->addWidget(m_lcaixa, 1, 3);
    layout->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(buildBookTab(), QStringLiteral("Relação de Lançamentos"));
    m_tabs->addTab(buildSummaryTab(), QStringLiteral("Resumo do Caixa"));
    layout->addWidget(m_tabs, 1);
    // The index follows the order of the addTab() calls above: 0 is the movement list, 1 the
    // summary. The summary runs further queries, so it is loaded when its tab is chosen and not
    // with each refresh of the book.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            runCommand([this] { loadSummary(); });
    });

    auto *buttons = new QHBoxLayout;
    m_bincluir = makeButton(this, QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"));
    m_balterar = makeButton(this, QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"));
    m_bexcluir = makeButton(this, QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"));
    m_brelatorio = makeButton(this, QStringLiteral("brelatorio"),
                              QStringLiteral("F7 | Relatórios"));
    m_bmenu = makeButton(this, QStringLiteral("bmenu"), QStringLiteral("Menu"));
    m_bsair = makeButton(this, QStringLiteral("bsair"), QStringLiteral("ESC | Sair"));
    auto *menu = new QMenu(m_bmenu);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    m_mfechamento = menu->addAction(QStringLiteral("Fechamento de Caixa"));
    m_mfechamento->setObjectName(QStringLiteral("mfechamento"));
    m_mabertura = menu->addAction(QStringLiteral("Abertura de Novo Caixa"));
    m_mabertura->setObjectName(QStringLiteral("mabertura"));
    m_mreabertura = menu->addAction(QStringLiteral("Reabertura de Caixa"));
    m_mreabertura->setObjectName(QStringLiteral("mreabertura"));
    m_bmenu->setMenu(menu);
    for (QPushButton *b : {m_bincluir, m_balterar, m_bexcluir, m_brelatorio, m_bmenu, m_bsair})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Each command is wrapped in runCommand() because an exception must not travel out of a slot
    // into Qt's event loop.
    connect(m_bincluir, &QPushButton::clicked, this,
            [this] { runCommand([this] { incluir(); }); });
    connect(m_balterar, &QPushButton::clicked, this,
            [this] { runCommand([this] { alterar(); }); });
    connect(m_bexcluir, &QPushButton::clicked, this,
            [this] { runCommand([this] { excluir(); }); });
    connect(m_brelatorio, &QPushButton::clicked, this,
            [this] { runCommand([this] { relatorios(); }); });
    connect(m_bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_mfechamento, &QAction::triggered, this,
            [this] { runCommand([this] { fechamento(); }); });
    connect(m_mabertura, &QAction::triggered, this,
            [this] { runCommand([this] { abertura(); }); });
    connect(m_mreabertura, &QAction::triggered, this,
            [this] { runCommand([this] { reabertura(); }); });

    // The pop-up menu: each entry acts only while its button is enabled.
    struct Entry
    {
        const char *name;
        const char *caption;
        QKeySequence key;
        QPushButton *button;
    };
    const Entry entries[] = {
        {"Incluir1", "Incluir", QKeySequence(Qt::Key_F2), m_bincluir},
        {"Alterar1", "Alterar", QKeySequence(Qt::Key_F3), m_balterar},
        {"Excluir1", "Excluir", QKeySequence(Qt::Key_Delete), m_bexcluir},
        {"Relatorios1", "Relatórios", QKeySequence(Qt::Key_F7), m_brelatorio},
        {"Sair1", "Sair", QKeySequence(Qt::Key_Escape), m_bsair},
    };
    for (const Entry &e : entries) {
        auto *action = new QAction(QString::fromUtf8(e.caption), this);
        action->setObjectName(QString::fromLatin1(e.name));
        action->setShortcut(e.key);
        // The lambda needs its own copy of the pointer: e refers into the local array, which is
        // gone once buildWindow() returns.
        QPushButton *button = e.button;
        connect(action, &QAction::triggered, this, [button] {
            // The shortcuts belong to these actions and stay active, so this test is what stops F3
            // from editing while showState() has the button disabled, for example on a closed
            // register.
            if (button->isEnabled())
                button->click();
        });
        addAction(action);
        // Leaving the window is not subject to an access right, so the exit entry is not
        // registered, and neither is its button below.
        if (button != m_bsair)
            addCommand(action, action->text());
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);

    addControl(m_bincluir, m_bincluir->text());
    addControl(m_balterar, m_balterar->text());
    addControl(m_bexcluir, m_bexcluir->text());
    addControl(m_brelatorio, m_brelatorio->text());
    // Registered under a caption of its own, since the button's text says only "Menu".
    addControl(m_bmenu, QStringLiteral("Opções"));
    addCommand(m_mfechamento, m_mfechamento->text());
    addCommand(m_mabertura, m_mabertura->text());
    addCommand(m_mreabertura, m_mreabertura->text());
}

// Builds the movement list with the account line and the totals below it. The six columns have to
// stay in the order in which fillGrid() lists its cells, and their alignment there depends on the
// amounts starting at column 3.
QWidget *Tfrmcaixa::buildBookTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_grid = new QTableWidget(0, 6, page);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Movimento"),
                                       QStringLiteral("Histórico"), QStringLiteral("Valor - R$"),
                                       QStringLiteral("Entrada"), QStringLiteral("Saida")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(1, 190);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);
    // Keeps the account line in step with the selection, whether the user moves it or fillGrid()
    // and alterar() set it.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrentAccount(); });

    auto *bottom = new QFormLayout;
    m_lconta = new QLabel(page);
    m_lconta->setObjectName(QStringLiteral("lconta"));
    bottom->addRow(QStringLiteral("Conta:"), m_lconta);
    auto *totals = new QHBoxLayout;
    for (const char *name : {"rentrada", "rsaida"}) {
        QLineEdit *field = makeAmountView(page, QString::fromLatin1(name));
        // From here on the field is reached by name through setAmountField() and amountText(); a
        // field not entered in m_amounts would never be filled.
        m_amounts.insert(field->objectName(), field);
        totals->addWidget(field);
    }
    bottom->addRow(QStringLiteral("Total:"), totals);
    QLineEdit *saldo = makeAmountView(page, QStringLiteral("rsaldo"));
    m_amounts.insert(saldo->objectName(), saldo);
    bottom->addRow(QStringLiteral("Saldo do Caixa:"), saldo);
    layout->addLayout(bottom);
    return page;
}

QLineEdit *Tfrmcaixa::summaryField(QGroupBox *box, const QString &name, const QString &caption)
{
    // The static_cast relies on the box having a QFormLayout, as the group lambda in
    // buildSummaryTab() sets it. A box with another layout, or with none, must not be passed.
    auto *form = static_cast<QFormLayout *>(box->layout());
    QLineEdit *field = makeAmountView(box, name);
    form->addRow(caption, field);
    m_amounts.insert(name, field);
    return field;
}

// Builds one group box per part of the summary, with the totals added by hand after the fields
// from the tables. The widgets start empty: fillTotals() fills sales, orders and others,
// loadSummary() the rest.
QWidget *Tfrmcaixa::buildSummaryTab()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto group = [page](const QString &title) {
        auto *box = new QGroupBox(title, page);
        box->setLayout(new QFormLayout);
        return box;
    };
    // The parameter is generic because the tables are arrays of different lengths. Names are plain
    // ASCII, while captions carry accents and need the UTF-8 conversion.
    auto fill = [this](QGroupBox *box, const auto &fields) {
        for (const KindField &f : fields)
            summaryField(box, QString::fromLatin1(f.name), QString::fromUtf8(f.caption));
    };
    QGroupBox *sales = group(QStringLiteral("Vendas"));
    fill(sales, kSales);
    summaryField(sales, QStringLiteral("rvenda_total"), QStringLiteral("Total:"));
    QGroupBox *orders = group(QStringLiteral("Ordem de Serviço"));
    fill(orders, kOrders);
    summaryField(orders, QStringLiteral("ros_total"), QStringLiteral("Total:"));
    QGroupBox *receipts = group(QStringLiteral("Recebimentos"));
    fill(receipts, kReceipts);
    summaryField(receipts, QStringLiteral("rrec_total"), QStringLiteral("Total:"));
    fill(receipts, kReceiptsApart);
    QGroupBox *payments = group(QStringLiteral("Pagamentos"));
    fill(payments, kPayments);
    summaryField(payments, QStringLiteral("rpag_total"), QStringLiteral("Total:"));
    QGroupBox *others = group(QStringLiteral("Outros"));
    fill(others, kOthers);
    QGroupBox *daily = group(QStringLiteral("Resumo Diário"));
    summaryField(daily, QStringLiteral("rdiario_entradas"), QStringLiteral("Entradas:"));
    summaryField(daily, QStringLiteral("rdiario_saidas"), QStringLiteral("Saídas:"));
    summaryField(daily, QStringLiteral("rdiario_saldo"), QStringLiteral("Saldo:"));
    auto *statement = new QGroupBox(QStringLiteral("Demonstrativo financeiro"), page);
    auto *statementLayout = new QVBoxLayout(statement);
    m_demonstrativo = new QPlainTextEdit(statement);
    m_demonstrativo->setObjectName(QStringLiteral("demonstrativo"));
    m_demonstrativo->setReadOnly(true);
    m_demonstrativo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_demonstrativo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    statementLayout->addWidget(m_demonstrativo);
    // Sales and receipts span two rows at the sides, with orders above payments between them. The
    // statement takes the whole width of row 3, the one row that stretches, so extra height goes
    // to its text.
    grid->addWidget(sales, 0, 0, 2, 1);
    grid->addWidget(orders, 0, 1);
    grid->addWidget(receipts, 0, 2, 2, 1);
    grid->addWidget(payments, 1, 1);
    grid->addWidget(others, 2, 0);
    grid->addWidget(daily, 2, 1);
    grid->addWidget(statement, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);
    // The summary's groups are taller than a 768-line screen leaves: they scroll, so that the
    // window and its buttons fit.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("summaryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// Asks for the right once, while the window is built, and records only refusals. Nothing is
// disabled here: showState() consults m_denied each time it enables a control, so a refusal
// outweighs the register's state.
void Tfrmcaixa::addControl(QWidget *control, const QString &caption)
{
    if (!m_services.allows(kGroup, control->objectName(), caption))
        m_denied.insert(control, true);
}

void Tfrmcaixa::addCommand(QAction *action, const QString &caption)
{
    if (!m_services.allows(kGroup, action->objectName(), caption))
        m_denied.insert(action, true);
}

// Turns a kd::Error from a command into a message box. The command stops where it threw, so a
// FormShow() at its end does not run in that case. Exceptions of other types are not caught here.
void Tfrmcaixa::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcaixa::showEvent(QShowEvent *event)
{
    // Loaded before the base class handles the event, so the fields are filled when the window
    // appears. If the load fails, the message is shown and the window still opens.
    runCommand([this] { FormShow(); });
    QDialog::showEvent(event);
}

// Re-reads the register and rebuilds what is on screen. Code, date and state must be set before
// loadBook() and showState(), which work from those members. The commands call this after their
// dialogs too, since the register may have been closed, opened or changed by then.
void Tfrmcaixa::FormShow()
{
    const CurrentRegister current(m_modulo);
    m_code = current.code();
    m_date = current.businessDate();
    m_state = current.state();
    db::Dataset &ds = current.dataset();
    // The operator's name may be missing from the data set as a column or be empty; the DESCRICAO
    // of the same row then stands in for it. With a closed or empty data set the name stays blank.
    m_operator = ds.isOpen() && !ds.isEmpty() && ds.hasField(QStringLiteral("nome"))
                     ? ds.field(QStringLiteral("nome")).asString()
                     : QString();
    if (m_operator.isEmpty() && ds.isOpen() && !ds.isEmpty())
        m_operator = ds.field(QStringLiteral("DESCRICAO")).asString();
    loadBook();
    showState();
}

// Reads the totals and the rows for the same register and date before touching a widget. If either
// query throws, the grid and the fields keep what they showed.
void Tfrmcaixa::loadBook()
{
    m_summary = m_book.summary(m_code, m_date);
    m_rows = m_book.rows(m_code, m_date);
    fillTotals();
    fillGrid();
}

void Tfrmcaixa::setAmountField(const QString &name, double value)
{
    // A name that is not in m_amounts gives a null pointer and is passed over without a message,
    // so a misspelt name shows up only as a field that stays blank.
    if (QLineEdit *field = m_amounts.value(name))
        setAmount(field, value);
}

QString Tfrmcaixa::amountText(const QString &objectName) const
{
    QLineEdit *field = m_amounts.value(objectName);
    return field ? field->text() : QString();
}

// Fills the amounts that follow directly from m_summary: the totals under the list, and the sales,
// orders and others of the summary tab. Receipts, payments, the daily figures and the statement
// are left to loadSummary().
void Tfrmcaixa::fillTotals()
{
    const BookSummary &s = m_summary;
    setAmountField(QStringLiteral("rentrada"), s.entrada);
    setAmountField(QStringLiteral("rsaida"), s.saida);
    setAmountField(QStringLiteral("rsaldo"), s.saldo());
    auto fill = [this, &s](const auto &fields) {
        for (const KindField &f : fields)
            setAmountField(QString::fromLatin1(f.name), s.kind(f.kind));
    };
    fill(kSales);
    fill(kOrders);
    fill(kOthers);
    setAmountField(QStringLiteral("rvenda_total"), s.sales());
    setAmountField(QStringLiteral("ros_total"), s.serviceOrders());
}

// Rebuilds the grid from m_rows, one grid row per entry and in the same order. Sorting or
// filtering the grid alone would break currentRowIndex(), and commands would then act on a
// different movement from the one selected.
void Tfrmcaixa::fillGrid()
{
    m_grid->setRowCount(0);
    for (const BookRow &row : std::as_const(m_rows)) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        const QStringList cells{row.book,
                                movementCaption(row.kind),
                                row.history,
                                CashBook::money(row.valor),
                                CashBook::money(row.entrada),
                                CashBook::money(row.saida)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A row with an amount in the exit column is red in all its cells. This looks at saida
            // and not at the sign of valor.
            if (row.saida > 0)
                item->setForeground(Qt::red);
            m_grid->setItem(r, c, item);
        }
    }
    // Selects the last row: with three movements that is row 2. An empty day has no row to select.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(m_grid->rowCount() - 1, 0);
    // Called outright because an already empty grid that stays empty sends no change signal, and
    // the account line would keep its old text.
    showCurrentAccount();
}

void Tfrmcaixa::showCurrentAccount()
{
    const int index = currentRowIndex();
    if (index < 0) {
        m_lconta->clear();
        return;
    }
    const BookRow &row = m_rows.at(index);
    m_lconta->setText(row.account + QStringLiteral(" - ") + row.accountName);
}

// Answers -1 when nothing is selected or when the grid's row lies outside m_rows. Callers must
// test for it before indexing.
int Tfrmcaixa::currentRowIndex() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

// Shows the register's date, operator and state and decides which commands are available. Adding,
// changing, deleting and closing need an open register. An individual register that is not open
// can either be opened, in state SemCaixa, or be reopened, in another state. The general register
// can always be opened while it is not open, and also reopened unless its state is SemCaixa.
void Tfrmcaixa::showState()
{
    const bool general = m_code == kGeneralCash;
    const bool open = m_state == Aberto;
    m_ldata->setText(m_date.toString(QStringLiteral("dd/MM/yyyy")));
    m_loperador->setText(m_code + QStringLiteral(" - ") + m_operator);
    // The general register is its own general cash, so both labels show the same state and no
    // second read is needed.
    if (general) {
        paintState(m_lgeral, open);
        paintState(m_lcaixa, open);
    } else {
        // The general cash as it stands now, not as it stood at the log-in.
        paintState(m_lgeral, CurrentRegister(m_modulo).generalCash().state == Aberto);
        paintState(m_lcaixa, open);
    }
    // Takes a QObject because buttons and menu actions share no closer base, and both kinds are
    // keys of m_denied.
    auto enable = [this](QObject *control, bool on) {
        on = on && !m_denied.contains(control);
        if (auto *w = qobject_cast<QWidget *>(control))
            w->setEnabled(on);
        else if (auto *a = qobject_cast<QAction *>(control))
            a->setEnabled(on);
    };
    // Without a register code there is nothing to open or close, so the whole menu is disabled.
    const bool hasRegister = !m_code.isEmpty();
    enable(m_bincluir, open);
    enable(m_balterar, open);
    enable(m_bexcluir, open);
    enable(m_brelatorio, true);
    enable(m_bmenu, hasRegister);
    enable(m_mfechamento, open);
    const bool waiting = m_state == SemCaixa;
    enable(m_mabertura, hasRegister && !open && (waiting || general));
    enable(m_mreabertura, hasRegister && !open && !waiting);
}

void Tfrmcaixa::loadSummary()
{
    // Refreshes m_summary first, so the figures below and those that fillTotals() writes come from
    // the same read. The reference taken next is to the member itself.
    FormShow();
    const BookSummary &s = m_summary;
    for (const KindField &f : kReceipts)
        setAmountField(QString::fromLatin1(f.name), s.kind(f.kind));
    for (const KindField &f : kReceiptsApart)
        setAmountField(QString::fromLatin1(f.name), s.kind(f.kind));
    setAmountField(QStringLiteral("rrec_total"), s.receipts());
    for (const KindField &f : kPayments)
        setAmountField(QString::fromLatin1(f.name), s.kind(f.kind));
    setAmountField(QStringLiteral("rpag_total"), s.payments());
    // An individual register's day by the same formula over its own rows.
    setAmountField(QStringLiteral("rdiario_entradas"), s.dailyEntries());
    setAmountField(QStringLiteral("rdiario_saidas"), s.dailyExits());
    setAmountField(QStringLiteral("rdiario_saldo"), s.dailyBalance());
    const QStringList lines = CashBook::statement(m_book.statementAccounts(m_code, m_date, 1),
                                                  m_book.statementAccounts(m_code, m_date, 2));
    // Joined with line feeds, which statementLines() splits on to get the lines back.
    m_demonstrativo->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList Tfrmcaixa::statementLines() const
{
    const QString text = m_demonstrativo->toPlainText();
    // Splitting an empty text would give a list with one empty line, so the empty case is answered
    // apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Tfrmcaixa::incluir()
{
    Tfrmcaixa_ficha ficha(m_modulo, m_services, this);
    ManualEntry entry;
    entry.amount = 0.0;
    ficha.load(entry, m_code, m_date);
    ficha.exec();
    // Reloads whatever the dialog returned; its result is not looked at.
    FormShow();
}

void Tfrmcaixa::alterar()
{
    const int index = currentRowIndex();
    if (index < 0)
        return;
    // A copy, not a reference: FormShow() replaces m_rows below, and the row's code is still
    // needed afterwards to find it again.
    const BookRow row = m_rows.at(index);
    if (CashDay::isProtectedRow(row.kind, row.history)) {
        dialogs::warning(QStringLiteral("Aviso"), CashDay::notChangeableText());
        return;
    }
    // Only kind 1 is loaded as an entry; anything else counts as an exit. The sign is turned for
    // kind 2 alone, so a stored -50.00 appears as 50.00, while an entry of 30.00 stays as it is.
    ManualEntry entry;
    entry.code = row.code;
    entry.entrada = row.kind == 1;
    entry.account = row.account;
    entry.history = row.history;
    // An exit is shown as the positive amount that left.
    entry.amount = row.kind == 2 ? -row.valor : row.valor;
    Tfrmcaixa_ficha ficha(m_modulo, m_services, this);
    // Uses the row's own book, the one shown in the first column, and not m_code.
    ficha.load(entry, row.book, m_date);
    ficha.exec();
    FormShow();
    // The reload has moved the selection to the last row. The changed movement is looked up by
    // code, since its position may have shifted; if it is no longer listed, the last row stays
    // selected.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).code == row.code)
            m_grid->setCurrentCell(i, 0);
    }
}

// Deletes the selected movement. The protected-row check comes before the authorisation, so nobody
// is asked to authorise a deletion that would be turned down anyway.
void Tfrmcaixa::excluir()
{
    const int index = currentRowIndex();
    if (index < 0)
        return;
    const BookRow row = m_rows.at(index);
    if (CashDay::isProtectedRow(row.kind, row.history)) {
        dialogs::warning(QStringLiteral("Aviso"), CashDay::notDeletableText());
        return;
    }
    if (!m_services.authorise(QStringLiteral("Excluir Lancto.caixa"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        // deleteEntry() returns the history text for the log. If it throws, the log line is
        // skipped, so only deletions that went through are recorded.
        const QString history = CashDay(m_modulo).deleteEntry(row.code);
        m_services.log(QStringLiteral("Excluiu Movimento Caixa - ") + history, 3);
    } catch (const CashDayRefusal &refusal) {
        dialogs::warning(QStringLiteral("Aviso"), refusal.text());
    }
    FormShow();
}

void Tfrmcaixa::relatorios()
{
    // The check is made only when an acesso function has been supplied, and only the answer "NAO"
    // refuses; any other answer opens the report.
    if (m_services.acesso && m_services.acesso(QStringLiteral("06.04")) == QLatin1String("NAO")) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Acesso não permitido!"));
        return;
    }
    m_services.open(QStringLiteral("Tfrmlista_caixa2"), this);
}

// Closes the current register. The general one is closed in its own dialog, the others directly
// after a question. Either way the window is reloaded, so the labels and commands reflect the new
// state.
void Tfrmcaixa::fechamento()
{
    if (m_code == kGeneralCash) {
        Tfrmcaixa_fechamento closing(m_modulo, m_services, this);
        // The dialog gets the totals of the last load and does not read them from this window
        // later, so they are as current as the last FormShow().
        closing.setSummary(m_summary.entrada, m_summary.saida, m_summary.saldo(), m_date);
        closing.exec();
        FormShow();
        return;
    }
    if (dialogs::question(QStringLiteral("Caixa"),
                          QStringLiteral("Confirma a fechamento deste caixa?"))
        != dialogs::Button::Yes)
        return;
    CashDay(m_modulo).closeIndividual(m_code);
    FormShow();
    // Asked after the closing and the reload: answering no, or a failure to open the report, does
    // not undo the closing.
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Deseja imprimir a folha de caixa?"))
        == dialogs::Button::Yes)
        runCommand([this] { m_services.open(QStringLiteral("Tfrmlista_caixa2"), this); });
}

void Tfrmcaixa::abertura()
{
    if (m_code == kGeneralCash) {
        // What the last closing left, as stored now.
        const QVariant saldo = db::scalar(
            m_modulo.Conexao, QStringLiteral("SELECT SALDO FROM C000045 WHERE CODIGO = ?"),
            {kGeneralCash});
        Tfrmcaixa_abertura opening(m_modulo, this);
        opening.propose(QDate::currentDate(), saldo.toDouble());
        opening.exec();
    } else {
        Tfrmcaixa_abertura_individual opening(m_modulo, this);
        opening.exec();
    }
    FormShow();
}

// Reopens the current register once authorised; a refused authorisation ends the command without a
// message from here. The general register is reopened without a further question, an individual
// one only after a yes.
void Tfrmcaixa::reabertura()
{
    if (!m_services.authorise(QStringLiteral("Reabrir caixa"), 4))
        return;
    CashDay day(m_modulo);
    if (m_code == kGeneralCash) {
        try {
            day.reopenGeneral();
        } catch (const CashDayRefusal &refusal) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refusal.text());
            return;
        }
        // Reloaded before the message, so the window behind it already shows the reopened state.
        FormShow();
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Caixa REABERTO com Sucesso!"));
        return;
    }
    if (dialogs::question(QStringLiteral("Caixa"),
                          QStringLiteral("Confirma a reabertura deste caixa?"))
        != dialogs::Button::Yes)
        return;
    try {
        day.reopenIndividual(m_code);
    } catch (const CashDayRefusal &refusal) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refusal.text());
    }
    // Reached after a refusal as well, so the window shows the register's stored state in either
    // case.
    FormShow();
}

} // namespace kd::cash
