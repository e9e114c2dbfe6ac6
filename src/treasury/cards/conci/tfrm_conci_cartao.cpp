/*
 * Runs the card receivables window: the filter controls become a CardFilter, the ledger answers
 * with m_rows, and the grid, the count and the net total are drawn from that list. Grid row i
 * always stands for m_rows[i], and the actions find their receivable through this match. Change,
 * deletion and settlement each open a transaction on the module's connection, let CardLedger write
 * in it, commit, and then reload the list. A reload replaces m_rows, so whatever is needed
 * afterwards has to be copied out first. Errors of type kd::Error raised by the ledger are shown
 * in a dialog.
 */
#include "treasury/cards/conci/tfrm_conci_cartao.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/tfrmcontasreceber_banco.h"
#include "treasury/cards/conci/cardforms.h"
#include "treasury/cards/conci/tfrmlista_cartao.h"
#include "treasury/cards/tfrmxloc_cartao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::cards {

using namespace bank::detail;

namespace {

// The order must match the cells built in showRows, which also right-aligns the money columns by
// their index. The line break inside each text gives a heading of two lines, the group above the
// field.
const QStringList kConciColumns = {
    QStringLiteral("Cartão\nAdministradora"),
    QStringLiteral("Cartão\nTipo"),
    QStringLiteral("Venda\nCliente"),
    QStringLiteral("Venda\nNúmero"),
    QStringLiteral("Venda\nData"),
    QStringLiteral("Venda\nValor"),
    QStringLiteral("Parcela do Cartão\nNº"),
    QStringLiteral("Parcela do Cartão\nTotal-R$"),
    QStringLiteral("Recebimento\nData Receb"),
    QStringLiteral("Recebimento\nValor-R$"),
    QStringLiteral("Recebimento\nSituação"),
};

// An invalid date, as a null column gives, becomes an empty cell.
QString shortDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// The ledger draws new codes through the module, held by reference like the report services, so
// both must outlive the window. Forms are run with exec() until setDialogRunner replaces that.
Tfrm_conci_cartao::Tfrm_conci_cartao(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                     QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_ledger(modulo.Conexao, [&modulo](const QString &t) { return modulo.codifica(t); })
    , m_run([](QDialog &d) { return d.exec(); })
{
    setObjectName(QStringLiteral("Tfrm_conci_cartao"));
    setWindowTitle(QStringLiteral("Conciliação de Cartão | Movimento"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Administradora:"), this));
    m_admin = lineEdit(QStringLiteral("eadmin"), this, 10);
    bar->addWidget(m_admin);
    auto *badmin = button(QStringLiteral("badmin"), QStringLiteral("..."), this);
    bar->addWidget(badmin);
    m_adminName = readOnlyEdit(QStringLiteral("enome_admin"), this);
    bar->addWidget(m_adminName, 1);
    bar->addWidget(new QLabel(QStringLiteral("Período:"), this));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("comboperiodo"));
    // The order of these entries is that of CardFilter::Period, because showRows casts the index
    // straight to the enum. Adding or moving an entry means changing both.
    m_period->addItems(
        {QStringLiteral("Recebto."), QStringLiteral("Venda"), QStringLiteral("Baixa")});
    bar->addWidget(m_period);
    // The loop goes over the addresses of the two members so that it can assign them; comparing
    // the address tells the first edit apart and puts the label between the two.
    for (QDateEdit **edit : {&m_first, &m_last}) {
        *edit = new QDateEdit(this);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*edit)->setMinimumDate(QDate(1900, 1, 1));
        bar->addWidget(*edit);
        if (edit == &m_first)
            bar->addWidget(new QLabel(QStringLiteral("a"), this));
    }
    m_first->setObjectName(QStringLiteral("edata1"));
    m_last->setObjectName(QStringLiteral("edata2"));
    bar->addWidget(new QLabel(QStringLiteral("Situação:"), this));
    m_situation = new QComboBox(this);
    m_situation->setObjectName(QStringLiteral("combosituacao"));
    // Same order as CardFilter::Situation, for the same cast in showRows.
    m_situation->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Aberto"), QStringLiteral("Baixada")});
    bar->addWidget(m_situation);
    auto *bfiltrar = button(QStringLiteral("bfiltrar"), QStringLiteral("Filtrar"), this);
    bar->addWidget(bfiltrar);
    layout->addLayout(bar);

    m_grid = new QTableWidget(0, kConciColumns.size(), this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(kConciColumns);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:"), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("lquantidade"));
    foot->addWidget(m_count);
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("Total líquido a receber:"), this));
    m_totalLabel = new QLabel(money(0), this);
    m_totalLabel->setObjectName(QStringLiteral("ltotal"));
    foot->addWidget(m_totalLabel);
    layout->addLayout(foot);

    auto *buttons = new QHBoxLayout;
    // One row per action keeps the button, its key and its slot together. The captions are read as
    // UTF-8 because they may hold accented letters, while the object names are plain ASCII.
    const struct
    {
        const char *name;
        const char *caption;
        int key;
        void (Tfrm_conci_cartao::*slot)();
    } actions[] = {
        {"bincluir", "F2 | Incluir", Qt::Key_F2, &Tfrm_conci_cartao::incluir},
        {"balterar", "F3 | Alterar", Qt::Key_F3, &Tfrm_conci_cartao::alterar},
        {"bexcluir", "F4 | Excluir", Qt::Key_F4, &Tfrm_conci_cartao::excluir},
        {"bbaixar", "F5 | Baixar", Qt::Key_F5, &Tfrm_conci_cartao::baixar},
        {"brelatorios", "F7 | Relatórios", Qt::Key_F7, &Tfrm_conci_cartao::relatorios},
    };
    for (const auto &a : actions) {
        QPushButton *b = button(QString::fromLatin1(a.name), QString::fromUtf8(a.caption), this);
        connect(b, &QPushButton::clicked, this, a.slot);
        shortcut(this, a.key, b);
        buttons->addWidget(b);
    }
    QPushButton *bsair = button(QStringLiteral("bsair"), QStringLiteral("ESC | Sair"), this);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(bsair);
    layout->addLayout(buttons);

    // The list is queried only on request: changing a combo or a date does nothing until the
    // filter button is pressed or an action reloads.
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrm_conci_cartao::filtrar);
    connect(badmin, &QPushButton::clicked, this, &Tfrm_conci_cartao::chooseAdmin);
    connect(m_admin, &QLineEdit::returnPressed, this, &Tfrm_conci_cartao::leaveAdmin);

    // These starting values equal the defaults of CardFilter: the widest period, by receipt date,
    // with index 1 for open receivables only. They are set before the window is shown, since
    // showEvent runs the first query with them.
    m_first->setDate(QDate(1900, 1, 1));
    m_last->setDate(QDate(2100, 12, 31));
    m_situation->setCurrentIndex(1);
    m_period->setCurrentIndex(0);
    resize(1100, 520);
}

// Loading here instead of in the constructor means the list is fresh each time the window appears,
// and that building the window needs no query.
void Tfrm_conci_cartao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    filtrar();
}

void Tfrm_conci_cartao::leaveAdmin()
{
    const QString code = m_admin->text().trimmed();
    // Enter on an empty field asks for the lookup; a filled one is checked against the card
    // administrators and, when found, moves the focus on to the period.
    if (code.isEmpty()) {
        chooseAdmin();
        return;
    }
    if (std::optional<CardAdministrator> admin = m_ledger.administrator(code)) {
        m_adminName->setText(admin->name);
        m_period->setFocus();
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
}

void Tfrm_conci_cartao::chooseAdmin()
{
    // The lookup hands its choice back through these two shared fields of the module. They are
    // emptied first so that an earlier choice is not taken for a new one; if the lookup leaves
    // them empty, both edits are cleared, and an empty administrator means all of them in the
    // filter.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    Tfrmxloc_cartao look(m_modulo, this);
    m_run(look);
    m_admin->setText(m_modulo.loc_retorno1);
    m_adminName->setText(m_modulo.loc_retorno2);
}

void Tfrm_conci_cartao::filtrar()
{
    const CardRow *was = current();
    // The conditional yields a copy of the code, not a reference into m_rows. showRows needs that,
    // as it replaces m_rows before it compares the code.
    showRows(was ? was->code : QString());
}

// Queries with the current filter and redraws everything. The row with the code in keep becomes
// current again; if it is no longer listed, the first row does. Under the open filter, for
// example, a receivable just settled vanishes and the selection goes to the top. The argument must
// not refer into m_rows.
void Tfrm_conci_cartao::showRows(const QString &keep)
{
    CardFilter filter;
    filter.admin = m_admin->text().trimmed();
    // A combo without a selection has index -1, which is raised to 0, the first enum value, before
    // the cast.
    filter.period = static_cast<CardFilter::Period>(std::max(0, m_period->currentIndex()));
    filter.situation = static_cast<CardFilter::Situation>(
        std::max(0, m_situation->currentIndex()));
    filter.first = m_first->date();
    filter.last = m_last->date();
    try {
        m_rows = m_ledger.list(filter);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        // After a failed query the rows are emptied, so the grid shows nothing instead of the
        // result of an older filter.
        m_rows.clear();
    }
    m_grid->setRowCount(int(m_rows.size()));
    m_total = 0;
    // With no rows this stays -1, which clears the current cell below.
    int keepRow = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const CardRow &r = m_rows.at(i);
        const QStringList cells = {r.bandeira,
                                   r.tipo,
                                   r.customerName,
                                   r.saleCode,
                                   shortDate(r.saleDate),
                                   money(r.valor),
                                   r.parcela,
                                   money(r.valorTotal),
                                   shortDate(r.receiptDate),
                                   money(r.liquido),
                                   r.situacao};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 5 || c == 7 || c == 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one that was in the cell.
            m_grid->setItem(i, c, item);
        }
        // Rounding after each addition keeps binary residue from building up over a long list:
        // 0.10 and 0.20 are held as 0.30 before the next row is added. The sum covers the listed
        // rows whatever their state, so it follows the filter.
        m_total = text::Arredondar(2, m_total + r.liquido);
        if (r.code == keep)
            keepRow = i;
    }
    m_count->setText(QString::number(m_rows.size()));
    m_totalLabel->setText(money(m_total));
    setCurrentIndex(keepRow);
    m_grid->setFocus();
}

// The check against m_rows protects the callers that index the list with the answer, even if the
// grid and the list differ in length for a moment.
int Tfrm_conci_cartao::currentIndex() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void Tfrm_conci_cartao::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_rows.size())
        m_grid->setCurrentCell(index, 0);
    else
        m_grid->setCurrentCell(-1, -1);
}

// The pointer leads into m_rows and is valid only until the next showRows. Callers that reload
// afterwards copy what they need.
const CardRow *Tfrm_conci_cartao::current() const
{
    const int row = currentIndex();
    return row < 0 ? nullptr : &m_rows.at(row);
}

void Tfrm_conci_cartao::incluir()
{
    Tfrm_conci_cartao_ficha form(m_modulo, this);
    m_run(form);
}

void Tfrm_conci_cartao::alterar()
{
    const CardRow *row = current();
    if (!row)
        return;
    // This spares the user the form for a row listed as settled. The list may be out of date, so
    // CardLedger::change tests the state again in the database.
    if (row->situacao != QLatin1String("ABERTO")) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
        return;
    }
    const QString code = row->code;
    Tfrm_conci_cartao_alterar form(
        m_modulo, *row, [this](const QString &t, int k) { m_services.writeUserLog(t, k); }, this);
    m_run(form);
    // The form's own answer decides, not the dialog result: without a change there is nothing to
    // write and no reload.
    const std::optional<CardChange> change = form.change();
    if (!change)
        return;
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_ledger.change(unitOfWork, code, *change);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    // The reload also follows a refusal, so the user then sees the state that made the ledger
    // refuse.
    showRows(code);
}

void Tfrm_conci_cartao::excluir()
{
    const CardRow *row = current();
    if (!row)
        return;
    // Authorisation is asked before the transaction opens, so a denied user causes no write and no
    // reload.
    if (!m_services.authorise(QStringLiteral("Excluir Lançamento"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const CardRow was = *row;
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_ledger.remove(unitOfWork, was.code);
        unitOfWork.commit();
        // The log entry comes after the commit, so only a deletion that really took place is
        // recorded. If writing the log raises an error, the deletion still stands.
        m_services.writeUserLog(QStringLiteral("Excluiu Mov.Cartao Credito Nr: ") + was.saleCode
                                    + QStringLiteral(" Cliente: ") + was.customerName,
                                3);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    showRows({});
}

// One key serves both directions: an open receivable is settled, any other is offered for
// reversal. Settlement takes three steps, the payment form for date and amount, the bank form for
// the credit, then the ledger.
void Tfrm_conci_cartao::baixar()
{
    const CardRow *current = this->current();
    if (!current)
        return;
    // A copy, because the modal forms below run their own event loops and showRows replaces the
    // list the pointer leads into.
    const CardRow row = *current;
    if (row.situacao != QLatin1String("ABERTO")) {
        // No is the preselected answer, so a stray Enter does not reverse a settlement.
        if (dialogs::question(
                QStringLiteral("Atenção"),
                QStringLiteral("Este lançamento já foi baixado! Deseja extornar a baixa?"),
                dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return;
        try {
            // The debit that books the credit back and the reopening of the receivable share this
            // transaction, so they are committed together.
            db::Transaction unitOfWork(m_modulo.Conexao);
            bank::BankMovementWriter bank(m_modulo);
            m_ledger.reverse(unitOfWork, row.code, bank);
            unitOfWork.commit();
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
        }
        showRows(row.code);
        return;
    }
    // A receivable whose administrator is not found can still be settled; its anticipation rate is
    // then 0, which takes nothing off in CardLedger::anticipated.
    const std::optional<CardAdministrator> admin = m_ledger.administrator(row.banco);
    Tfrm_conci_Cartao_PGTO payment(row.liquido, admin ? admin->anticipation : 0.0, this);
    if (m_run(payment) != QDialog::Accepted)
        return;
    try {
        // The settlement and its bank credit are one unit: cancelling the bank form or a
        // failure of either leaves the receivable open and no bank row.
        db::Transaction unitOfWork(m_modulo.Conexao);
        // The bank form must run inside the transaction and before settle, because settle stores
        // the code of the bank row that the form wrote. The transaction therefore stays open while
        // the user fills in the form.
        bank::TfrmContasreceber_banco credit(m_modulo, this);
        credit.setWindowTitle(QStringLiteral("BAIXA DE CARTOES | Banco"));
        credit.setTag(100);
        credit.setCardSale(row.bandeira, row.saleCode);
        // The credit is prefilled with the same received amount that settle stores as LIQUIDO. The
        // dates are separate: the bank form starts with today, while DATA_BAIXA takes the date
        // from the payment form.
        credit.setAmount(payment.received());
        credit.DateEdit1()->setDate(QDate::currentDate());
        credit.Edit2()->setText(row.saleCode);
        credit.Edit1()->setText(
            (payment.anticipated() ? QStringLiteral("Baixa Adiantada ") : QStringLiteral("Baixa "))
            + row.bandeira + QStringLiteral(" Venda :") + row.saleCode);
        m_run(credit);
        // Success is asked of the form itself, as the result of running it is not used. Without
        // it, the rollback ends the unit before settle is reached.
        if (!credit.success()) {
            unitOfWork.rollback();
        } else {
            m_ledger.settle(unitOfWork, row.code, payment.date(), payment.received(),
                            credit.writtenCode());
            unitOfWork.commit();
        }
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    showRows(row.code);
}

// The report only gets the module and the services, not the filter or the rows of this window, and
// the list is not reloaded after it closes.
void Tfrm_conci_cartao::relatorios()
{
    Tfrmlista_cartao report(m_modulo, m_services, this);
    m_run(report);
}

} // namespace kd::cards
