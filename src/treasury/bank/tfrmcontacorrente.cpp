/*
 * Runs the current-account window: a tree of banks and accounts on the left, the movements of the
 * selected account on the right. Picking an account node puts its code in m_selected, and filtrar
 * then rebuilds the grid, m_codes and both balances from the database. The movement actions find
 * their record by using the current grid row as an index into m_codes, so the two must stay in
 * step. Once past their checks, movement actions end in filtrar to show the new state, and account
 * actions end in FormShow, which drops the selection and rebuilds the tree.
 */
#include "treasury/bank/tfrmcontacorrente.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/accountregister.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/tfrmcontacorrente_ficha.h"
#include "treasury/bank/tfrmcontacorrente_lancamento.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

namespace {

// Shared by filtrar, excluir, imprimir and alterarConta; incluir and excluirConta word the same
// refusal in their own way.
const QString kNoAccount = QStringLiteral("Não há nenhuma conta selecionada!");

// Shows a balance in red below zero and in blue otherwise, so an exact 0 is blue. Only the text
// colour changes in a copy of the box's own palette, which keeps its other colours.
void paintBalance(QLineEdit *box, double value)
{
    box->setText(money(value));
    QPalette p = box->palette();
    p.setColor(QPalette::Text, value < 0 ? Qt::red : Qt::blue);
    box->setPalette(p);
}

} // namespace

// Builds the widgets and connects them but reads no data; that waits for the first showEvent. The
// two references are held for the life of the window, so modulo and services must outlive it.
Tfrmcontacorrente::Tfrmcontacorrente(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                     QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
{
    setObjectName(QStringLiteral("Tfrmcontacorrente"));
    setWindowTitle(QStringLiteral("Conta Corrente"));
    resize(900, 560);
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Contas"), this));
    m_arvore = new QTreeWidget(this);
    m_arvore->setObjectName(QStringLiteral("arvore"));
    m_arvore->setHeaderHidden(true);
    left->addWidget(m_arvore, 1);
    auto *accountButtons = new QHBoxLayout;
    auto *b6 = button(QStringLiteral("BITBTN6"), QStringLiteral("F10 | Incluir"), this);
    auto *b7 = button(QStringLiteral("BITBTN7"), QStringLiteral("F11 | Alterar"), this);
    auto *b8 = button(QStringLiteral("BITBTN8"), QStringLiteral("F5 | Excluir"), this);
    for (QPushButton *b : {b6, b7, b8})
        accountButtons->addWidget(b);
    left->addLayout(accountButtons);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Saldo Atual:"), this));
    m_saldoAtual = readOnlyEdit(QStringLiteral("rsaldo_Atual"), this);
    m_saldoAtual->setAlignment(Qt::AlignRight);
    top->addWidget(m_saldoAtual);
    top->addStretch(1);
    right->addLayout(top);
    // Stays hidden until F6 asks for it, and the layout leaves its space to the grid meanwhile.
    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("plocalizar"));
    auto *searchLayout = new QHBoxLayout(m_searchPanel);
    searchLayout->addWidget(new QLabel(QStringLiteral("Número do Documento:"), m_searchPanel));
    m_search = lineEdit(QStringLiteral("elocalizar"), m_searchPanel);
    searchLayout->addWidget(m_search, 1);
    m_searchPanel->hide();
    right->addWidget(m_searchPanel);
    // The column order is relied on elsewhere: filtrar fills the cells in this order and
    // right-aligns column 3, and localizar searches column 1.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Documento"),
                                       QStringLiteral("Histórico"), QStringLiteral("Valor R$")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row, single selection means the current row stands for exactly one movement, which is
    // what alterar and excluir act on.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->installEventFilter(this);
    right->addWidget(m_grid, 1);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Período:"), this));
    m_date1 = new QDateEdit(this);
    m_date1->setObjectName(QStringLiteral("DateEdit1"));
    m_date2 = new QDateEdit(this);
    m_date2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_date1, m_date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    period->addWidget(m_date1);
    period->addWidget(new QLabel(QStringLiteral("a"), this));
    period->addWidget(m_date2);
    auto *bfiltrar = button(QStringLiteral("bfiltrar"), QStringLiteral("F4 | Filtrar"), this);
    period->addWidget(bfiltrar);
    period->addStretch(1);
    period->addWidget(new QLabel(QStringLiteral("Saldo Período:"), this));
    m_saldoPeriodo = readOnlyEdit(QStringLiteral("rsaldo"), this);
    m_saldoPeriodo->setAlignment(Qt::AlignRight);
    period->addWidget(m_saldoPeriodo);
    right->addLayout(period);
    auto *buttons = new QHBoxLayout;
    auto *bincluir = button(QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"), this);
    auto *balterar = button(QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"), this);
    auto *bexcluir = button(QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"), this);
    auto *bimprimir = button(QStringLiteral("bitbtn5"), QStringLiteral("F7 | Imprimir"), this);
    auto *blocalizar = button(QStringLiteral("blocalizar"), QStringLiteral("F6 | Localizar"),
                              this);
    auto *bfechar = button(QStringLiteral("bfechar"), QStringLiteral("ESC | Sair"), this);
    for (QPushButton *b : {bincluir, balterar, bexcluir, bimprimir, blocalizar, bfechar})
        buttons->addWidget(b);
    right->addLayout(buttons);
    layout->addLayout(right, 3);

    // Escape is missing from the table because QDialog itself turns that key into reject, the same
    // slot bfechar is connected to.
    const std::pair<int, QPushButton *> keys[] = {
        {Qt::Key_F10, b6},          {Qt::Key_F11, b7},       {Qt::Key_F5, b8},
        {Qt::Key_F4, bfiltrar},     {Qt::Key_F2, bincluir},  {Qt::Key_F3, balterar},
        {Qt::Key_Delete, bexcluir}, {Qt::Key_F7, bimprimir}, {Qt::Key_F6, blocalizar}};
    for (const auto &[key, target] : keys)
        shortcut(this, key, target);
    connect(b6, &QPushButton::clicked, this, &Tfrmcontacorrente::incluirConta);
    connect(b7, &QPushButton::clicked, this, &Tfrmcontacorrente::alterarConta);
    connect(b8, &QPushButton::clicked, this, &Tfrmcontacorrente::excluirConta);
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcontacorrente::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcontacorrente::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcontacorrente::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontacorrente::excluir);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmcontacorrente::imprimir);
    connect(blocalizar, &QPushButton::clicked, this, [this] {
        // With no movements listed there is nothing to search, so the panel stays closed.
        if (m_codes.isEmpty())
            return;
        m_searchPanel->show();
        m_search->clear();
        m_search->setFocus();
    });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // Click and activation (Enter, for one) share a handler, so accounts can also be chosen from
    // the keyboard.
    connect(m_arvore, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_arvore, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    // textEdited reports typing only, so the clear() done when the panel opens does not start a
    // search or move the selected row.
    connect(m_search, &QLineEdit::textEdited, this, &Tfrmcontacorrente::localizar);
    connect(m_search, &QLineEdit::returnPressed, m_grid, [this] { m_grid->setFocus(); });
    // editingFinished comes both on Enter and when the box loses focus, so the panel closes either
    // way; Enter also hands the focus to the grid, on the row that was found.
    connect(m_search, &QLineEdit::editingFinished, m_searchPanel, &QWidget::hide);
}

Tfrmcontacorrente::~Tfrmcontacorrente() = default;

// Qt sends a show event each time the window appears. The m_shown flag lets only the first one run
// FormShow, so a later show keeps the account and period the user had chosen.
void Tfrmcontacorrente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Returns the window to its starting state; the account actions call it too, so after them the
// user must pick an account again. The period becomes the first of this month up to today: on 17
// May it is 01/05 to 17/05.
void Tfrmcontacorrente::FormShow()
{
    m_selected.clear();
    const QDate today = QDate::currentDate();
    m_date1->setDate(QDate(today.year(), today.month(), 1));
    m_date2->setDate(today);
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    // Closed before its SQL is replaced and reopened, so that accounts just added, changed or
    // deleted are read afresh.
    accounts.close();
    accounts.setSql(QStringLiteral("select * from c000041 order by conta"));
    accounts.open();
    buildTree();
    closeGrid();
}

// Runs one query for the banks and one more per bank for its accounts. Clearing the tree deletes
// its items, so no QTreeWidgetItem pointer may be kept across this call.
void Tfrmcontacorrente::buildTree()
{
    m_arvore->clear();
    QSqlQuery banks = db::exec(
        m_modulo.Conexao, QStringLiteral("SELECT NUMERO, BANCO FROM C000013 ORDER BY NUMERO"));
    while (banks.next()) {
        QSqlQuery accounts = db::exec(m_modulo.Conexao,
                                      QStringLiteral("SELECT CONTA, CODIGO FROM C000041 "
                                                     "WHERE CODBANCO = ? ORDER BY CONTA"),
                                      {banks.value(0)});
        QTreeWidgetItem *bank = nullptr;
        while (accounts.next()) {
            // The bank node is created with its first account, so a bank without accounts does not
            // appear in the tree.
            if (!bank) {
                bank = new QTreeWidgetItem(m_arvore, {banks.value(1).toString()});
                bank->setData(0, Qt::UserRole, banks.value(0));
            }
            // nodeClicked reads this text back: the "C/C" start marks an account node and the
            // brackets hold its code. Change the format here and there together. The two-argument
            // arg() fills both places in one pass, so a percent sign in the account is not taken
            // for a place marker.
            new QTreeWidgetItem(
                bank, {QStringLiteral("C/C: %1   [%2]")
                           .arg(accounts.value(0).toString(), accounts.value(1).toString())});
        }
    }
    m_arvore->expandAll();
}

// Empties the grid together with everything derived from it, so that rows, codes and balances
// never describe different accounts. m_selected is left alone; callers that want it cleared do so
// themselves.
void Tfrmcontacorrente::closeGrid()
{
    m_grid->setRowCount(0);
    m_codes.clear();
    m_periodSum = 0;
    m_saldoAtual->clear();
    m_saldoPeriodo->clear();
}

// Choosing a bank node deselects the account and empties the right side; choosing an account node
// goes straight on to filtrar.
void Tfrmcontacorrente::nodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString text = item->text(0);
    if (!text.startsWith(QLatin1String("C/C"))) {
        m_selected.clear();
        closeGrid();
        return;
    }
    // Takes the code from between the brackets: "C/C: 12345   [00007]" gives "00007". Without a
    // match the selection becomes empty, and filtrar answers with its notice.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[(.*)\\]")).match(text);
    m_selected = m.hasMatch() ? m.captured(1) : QString();
    filtrar();
}

// Looks the account up again on each call instead of keeping a copy, so callers get its present
// balance, or an empty optional when the code is not found.
std::optional<BankAccount> Tfrmcontacorrente::selectedRow()
{
    return accountByCode(m_modulo.Conexao, m_selected);
}

// Reloads balances and movements for m_selected and the two dates. It serves the F4 button, the
// tree and the end of each movement action, and it must start from an empty grid because rows and
// codes are appended.
void Tfrmcontacorrente::filtrar()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"), kNoAccount);
        return;
    }
    // Cleared before the account is looked up, so that if it is not found the old rows do not stay
    // on screen under it.
    closeGrid();
    std::optional<BankAccount> account = selectedRow();
    if (!account)
        return;
    // Puts the module's own account dataset on the selected account as well; locate is tried only
    // while that dataset is open.
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    if (accounts.isOpen())
        accounts.locate(QStringLiteral("CODIGO"), m_selected);
    paintBalance(m_saldoAtual, account->saldo);
    // The upper bound is the start of the day after the second date, and is exclusive, so times
    // within the last day count. For 01/03 to 10/03, a movement at 18:30 on 10/03 is listed and
    // one at 00:00 on 11/03 is not. CODIGO settles the order within equal dates.
    QSqlQuery q = db::exec(
        m_modulo.Conexao,
        QStringLiteral("SELECT CODIGO, DATA, DOCUMENTO, HISTORICO, VALOR "
                       "FROM C000042 WHERE CODCONTACORRENTE = ? AND DATA >= ? "
                       "AND DATA < ? ORDER BY DATA, CODIGO"),
        {m_selected, m_date1->date().startOfDay(), m_date2->date().addDays(1).startOfDay()});
    double sum = 0;
    while (q.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // Appended in the same pass as the row, which makes m_codes[row] the code of the movement
        // shown in that row.
        m_codes << q.value(0).toString();
        const double valor = q.value(4).toDouble();
        sum += valor;
        // The amount uses the module's mask when one is set, otherwise kMoneyMask. Only the text
        // is formatted; the sum is taken from the unformatted value.
        const QStringList cells = {
            q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")), q.value(2).toString(),
            q.value(3).toString(),
            text::formatFloat(
                m_modulo.mascara_valor.isEmpty() ? kMoneyMask : m_modulo.mascara_valor, valor)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // A negative amount colours every cell of its row, not just the value.
            if (valor < 0)
                item->setForeground(Qt::red);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, c, item);
        }
    }
    // Rounded once after the loop, not at each step, so that small binary errors of the added
    // doubles do not build up or show. imprimir reuses this value as the statement's total.
    m_periodSum = text::Arredondar(2, sum);
    paintBalance(m_saldoPeriodo, m_periodSum);
    // Gives alterar and excluir a current row at once. With an empty list there is none, and both
    // refuse.
    if (!m_codes.isEmpty())
        m_grid->selectRow(0);
}

// Needs an account but no current row. The empty code passed to the entry window is what sets this
// apart from alterar, which passes the movement's code.
void Tfrmcontacorrente::incluir()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Nenhuma conta foi selecionada!"));
        return;
    }
    std::optional<BankAccount> account = selectedRow();
    if (!account) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("O sistema não consegui encontrar esta conta!"));
        return;
    }
    Tfrmcontacorrente_lancamento entry(m_modulo, *account, {}, this);
    entry.exec();
    // Runs however the entry window was closed; a reload after a cancel just shows the same data
    // again.
    filtrar();
}

void Tfrmcontacorrente::alterar()
{
    const int row = m_grid->currentRow();
    // The row is checked against m_codes, not the grid, because m_codes is what gets indexed
    // below.
    if (m_selected.isEmpty() || row < 0 || row >= m_codes.size()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    std::optional<BankAccount> account = selectedRow();
    if (!account)
        return;
    Tfrmcontacorrente_lancamento entry(m_modulo, *account, m_codes[row], this);
    entry.exec();
    filtrar();
}

// The checks go from cheap to costly: account, then row, then permission, so nobody is asked to
// authorise a deletion that has no target.
void Tfrmcontacorrente::excluir()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"), kNoAccount);
        return;
    }
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_codes.size()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    if (!m_services.authorise(QStringLiteral("Excluir Lancto. Conta"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // commit is reached only when remove returns normally; a kd::Error from any of the three steps
    // jumps past it and is shown to the user.
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        BankMovementWriter(m_modulo).remove(unitOfWork, m_codes[row]);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Reloads after a failure too, so the grid shows what the database really holds.
    filtrar();
}

// Selects the first row whose document starts with the typed text, ignoring case. With documents
// 1001 and 1020, typing "10" selects 1001 and "102" moves on to 1020. An empty text matches the
// first row, and without a match the selection stays where it was.
void Tfrmcontacorrente::localizar(const QString &document)
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, 1)->text().startsWith(document, Qt::CaseInsensitive)) {
            m_grid->selectRow(row);
            return;
        }
    }
}

// Prints the statement of the selected account. The header lines come from the account and its
// bank, the rows from a query of their own, and the issuer from the module.
void Tfrmcontacorrente::imprimir()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"), kNoAccount);
        return;
    }
    std::optional<BankAccount> account = selectedRow();
    if (!account)
        return;
    const QString bankName = db::scalar(
                                 m_modulo.Conexao,
                                 QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = ?"),
                                 {account->bank})
                                 .toString();
    lookups::ReportHeader header;
    header.setLine(1, QStringLiteral("EXTRATO DE CONTA CORRENTE"));
    header.setLine(2, QStringLiteral("BANCO: ") + bankName + QStringLiteral(" AGÊNCIA: ")
                          + account->agency);
    header.setLine(3, QStringLiteral("CONTA: ") + account->number
                          + QStringLiteral("  -  TITULAR: ") + account->holder);
    header.setLine(5, QStringLiteral("PERÍODO: ") + m_date1->text() + QStringLiteral(" A ")
                          + m_date2->text());
    header.setValue(QStringLiteral("VALOR2"), m_periodSum);

    report::RowSet movements({QStringLiteral("DATA"), QStringLiteral("DOCUMENTO"),
                              QStringLiteral("HISTORICO"), QStringLiteral("VALOR")});
    // Uses the same half-open date range and order as filtrar, so the last day is included in
    // full. The selected columns follow the order of the RowSet's fields above.
    QSqlQuery q = db::exec(
        m_modulo.Conexao,
        QStringLiteral("SELECT DATA, DOCUMENTO, HISTORICO, VALOR FROM C000042 "
                       "WHERE CODCONTACORRENTE = ? AND DATA >= ? AND DATA < ? "
                       "ORDER BY DATA, CODIGO"),
        {m_selected, m_date1->date().startOfDay(), m_date2->date().addDays(1).startOfDay()});
    movements.appendQuery(q);

    report::Report statement;
    const QString path = report::findTemplate(m_services.programFolder(),
                                              QStringLiteral("rel\\f000152.fr3"));
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       report::missingTemplateMessage(QStringLiteral("rel\\f000152.fr3")));
        return;
    }
    // The issuer dataset belongs to the module. It is opened and put on its first row only when
    // closed; if already open, its position is left untouched.
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    report::DatasetSource issuerRows(issuer);
    // The names are the ones by which the template refers to its data. The report is given
    // pointers, so header, movements and issuerRows must live until the preview is over, which
    // being locals of this method they do.
    statement.setDataset(QStringLiteral("fxemitente"), &issuerRows);
    statement.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    statement.setDataset(QStringLiteral("fscontacorrente"), &movements);
    // Short-circuits: prepare runs only after a successful load, and errorString serves for both
    // failures.
    if (!statement.load(path) || !statement.prepare()) {
        dialogs::error(QStringLiteral("Erro"), statement.errorString());
        return;
    }
    if (m_previewRunner)
        m_previewRunner(statement);
    else
        statement.showPreview(this);
}

// An empty code opens the register for a new account. FormShow then rebuilds the tree, whether or
// not anything was saved.
void Tfrmcontacorrente::incluirConta()
{
    Tfrmcontacorrente_ficha ficha(m_modulo, m_services, {}, this);
    ficha.exec();
    FormShow();
}

void Tfrmcontacorrente::alterarConta()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"), kNoAccount);
        return;
    }
    // The account may have gone since the tree was built, so it is looked up before the change is
    // logged and the register opened.
    if (!selectedRow()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Não foi possível localizar a conta!"));
        return;
    }
    m_services.writeUserLog(QStringLiteral("Alterou Conta Corrente - Nr: ") + m_selected, 2);
    Tfrmcontacorrente_ficha ficha(m_modulo, m_services, m_selected, this);
    ficha.exec();
    FormShow();
}

// Passes three gates in turn: a selected account, the permission and a confirmation whose default
// button is No, so a stray Enter does not delete.
void Tfrmcontacorrente::excluirConta()
{
    if (m_selected.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Nenhuma conta foi selecionada!"));
        return;
    }
    if (!m_services.authorise(QStringLiteral("Excluir Conta Corrente"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Tem certeza que deseja excluir esta conta e todos os "
                                        "seus lançamentos?"),
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_services.writeUserLog(QStringLiteral("Excluiu Conta Corrente - Nr: ") + m_selected, 3);
        // AccountRegister is handed the module's codifica as a callback, so it needs no knowledge
        // of the module itself. It is a temporary, used for this one removal inside the open unit
        // of work.
        AccountRegister(m_modulo.Conexao, [this](const QString &c) {
            return m_modulo.codifica(c);
        }).remove(unitOfWork, m_selected);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Needed after success because m_selected would still name the deleted account; after an error
    // it reloads the tree from the database.
    FormShow();
}

} // namespace kd::bank
