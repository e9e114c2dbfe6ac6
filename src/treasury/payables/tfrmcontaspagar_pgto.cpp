/*
 * Two dialogs settle a batch of open payables: the payment form lists them with an editable
 * discount and surcharge per row, and the cheque picker, opened from it, chooses the third-party
 * cheques handed over as part of the money. Grid edits pass through rowEdited into per-row lists,
 * and the totals labels are worked out again from those lists. Saving compares what is owed with
 * the sum of cash, bank and cheques, and only when both agree is one request passed to
 * PayablePayment. The picker writes nothing to the database; its choice travels in that request.
 * In both dialogs a grid row number is also the index into the list behind it, so neither may be
 * reordered alone.
 */
#include "treasury/payables/tfrmcontaspagar_pgto.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/cash/currentregister.h"
#include "treasury/payables/payablefields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::payables {

namespace {

// These values are the column positions in the payment grid, so their order must match the header
// labels set in the constructor. A column added here also needs a label there and a higher column
// count than the literal 7.
enum PaymentColumn {
    PayFornecedor,
    PayDocumento,
    PayVencimento,
    PayValor,
    PayDesconto,
    PayJuros,
    PayPago
};

// Creates a button that Enter cannot trigger by accident: push buttons inside a QDialog are
// auto-default unless told otherwise, and Enter pressed in a field would then click one of them.
// Here Enter serves to move between the fields.
QPushButton *formButton(QWidget *owner, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Loads the cheques that can be chosen and marks again those whose codes are in chosen, so
// reopening the picker shows the earlier choice. A code in chosen that the query no longer returns
// is dropped, and neither the total nor chosen() will include it.
Tfrmcontaspagar_cheque::Tfrmcontaspagar_cheque(frame::Tfrmmodulo &modulo,
                                               const QStringList &chosen, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_cheque"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Pagamento com Cheque de Terceiros"));
    auto *layout = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    m_por = new QComboBox(this);
    m_por->setObjectName(QStringLiteral("combo_localizar"));
    m_por->addItems({QStringLiteral("Número"), QStringLiteral("Titular")});
    m_localizar = new QLineEdit(this);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    search->addWidget(m_por);
    search->addWidget(new QLabel(QStringLiteral("Localizar:"), this));
    search->addWidget(m_localizar, 1);
    layout->addLayout(search);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("S"), QStringLiteral("Número"),
                                       QStringLiteral("Titular"), QStringLiteral("Vencimento"),
                                       QStringLiteral("Valor")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);
    auto *under = new QHBoxLayout;
    m_ltotal = new QLabel(this);
    m_ltotal->setObjectName(QStringLiteral("ltotal"));
    under->addWidget(new QLabel(QStringLiteral("Valor total selecionado:"), this));
    under->addWidget(m_ltotal);
    under->addStretch();
    auto *bgravar = formButton(this, QStringLiteral("bgravar"), QStringLiteral("F2 | Gravar"));
    bgravar->setShortcut(Qt::Key_F2);
    auto *bcancelar = formButton(this, QStringLiteral("bcancelar"),
                                 QStringLiteral("ESC | Cancelar"));
    under->addWidget(bgravar);
    under->addWidget(bcancelar);
    layout->addLayout(under);

    // The columns are read by position below, so the SELECT list must keep the order in which the
    // Cheque fields are initialised. CODIGO as second sort key gives cheques due on the same day a
    // fixed order.
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("SELECT CODIGO, NUMERO, TITULAR, VENCIMENTO, VALOR FROM "
                                          "C000040 WHERE SITUACAO = 1 ORDER BY VENCIMENTO, "
                                          "CODIGO"));
    while (q.next()) {
        Cheque c{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toDate(), q.value(4).toDouble()};
        c.marked = chosen.contains(c.code);
        // The running total starts with the cheques already marked, as toggle only adds or
        // subtracts the one cheque that changes.
        if (c.marked)
            m_total = text::Arredondar(2, m_total + c.value);
        m_cheques << c;
    }
    m_grid->setRowCount(int(m_cheques.size()));
    for (int i = 0; i < m_cheques.size(); ++i) {
        const Cheque &c = m_cheques[i];
        m_grid->setItem(i, 0, readOnlyCell(c.marked ? QStringLiteral("X") : QString()));
        m_grid->setItem(i, 1, readOnlyCell(c.number));
        m_grid->setItem(i, 2, readOnlyCell(c.holder));
        m_grid->setItem(i, 3, readOnlyCell(c.due.toString(QStringLiteral("dd/MM/yyyy"))));
        m_grid->setItem(i, 4, readOnlyCell(money(c.value), true));
    }
    m_ltotal->setText(money(m_total));
    // The list is built before this connection and is never resorted, which lets the
    // double-clicked row serve directly as an index into m_cheques.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });
    connect(m_localizar, &QLineEdit::textEdited, this, &Tfrmcontaspagar_cheque::locate);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontaspagar_cheque::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Flips one cheque and adjusts the total by its value instead of summing the list again. With
// 300.00 marked, double-clicking an unmarked cheque of 120.50 gives 420.50, and a second
// double-click returns it to 300.00. Rounding at each step stops binary fractions from building
// up.
void Tfrmcontaspagar_cheque::toggle(int row)
{
    if (row < 0 || row >= m_cheques.size())
        return;
    Cheque &c = m_cheques[row];
    c.marked = !c.marked;
    m_total = text::Arredondar(2, m_total + (c.marked ? c.value : -c.value));
    m_grid->item(row, 0)->setText(c.marked ? QStringLiteral("X") : QString());
    m_ltotal->setText(money(m_total));
}

// Moves to the first cheque whose number or holder begins with the typed text, ignoring case. When
// nothing matches the current row stays where it was, and an emptied search box goes to the first
// row, because every string starts with an empty one.
void Tfrmcontaspagar_cheque::locate(const QString &typed)
{
    const bool byHolder = m_por->currentIndex() == 1;
    for (int i = 0; i < m_cheques.size(); ++i) {
        const QString &field = byHolder ? m_cheques[i].holder : m_cheques[i].number;
        if (field.startsWith(typed, Qt::CaseInsensitive)) {
            m_grid->setCurrentCell(i, 1);
            return;
        }
    }
}

// Collects the codes in grid order, that is by due date. The payment form keeps this list, sends
// it with the request and gives it back to the picker the next time it opens.
QStringList Tfrmcontaspagar_cheque::chosen() const
{
    QStringList out;
    for (const Cheque &c : m_cheques)
        if (c.marked)
            out << c.code;
    return out;
}

void Tfrmcontaspagar_cheque::gravar()
{
    // The cheques are passed on with the payment itself, in its unit of work.
    accept();
}

// Builds the form around its own copy of the payables. The order matters: the list is sorted
// first, then the parallel discount and surcharge lists and the grid rows are made from it, and
// showTotals comes last because it reads the money fields and writes labels created along the way.
Tfrmcontaspagar_pgto::Tfrmcontaspagar_pgto(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                           PaymentLogWriter logUC, QList<ListedPayable> payables,
                                           QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_logUC(std::move(logUC))
    , m_payables(std::move(payables))
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_pgto"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Ficha de Pagamento"));
    // Earliest due date first; the stable sort leaves payables due on the same day in the order
    // the caller gave them. Sorting after the rows are filled would pair discounts with the wrong
    // payable.
    std::stable_sort(m_payables.begin(), m_payables.end(),
                     [](const ListedPayable &a, const ListedPayable &b) {
                         return a.payable.due < b.payable.due;
                     });
    // One zero per payable, so that m_discounts[i] and m_surcharges[i] always belong to
    // m_payables[i].
    for (int i = 0; i < m_payables.size(); ++i) {
        m_discounts << 0.0;
        m_surcharges << 0.0;
    }
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(m_payables.size()), 7, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Fornecedor"), QStringLiteral("Documento"),
                                       QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                       QStringLiteral("Desconto"), QStringLiteral("Juros"),
                                       QStringLiteral("Valor Pago")});
    m_grid->horizontalHeader()->setSectionResizeMode(PayFornecedor, QHeaderView::Stretch);
    for (int c : {PayDesconto, PayJuros})
        m_grid->setItemDelegateForColumn(c, new MoneyDelegate(m_grid));
    m_filling = true;
    for (int i = 0; i < m_payables.size(); ++i) {
        const Payable &p = m_payables[i].payable;
        m_grid->setItem(i, PayFornecedor, readOnlyCell(m_payables[i].supplierName));
        m_grid->setItem(i, PayDocumento, readOnlyCell(p.document));
        m_grid->setItem(i, PayVencimento,
                        readOnlyCell(p.due.toString(QStringLiteral("dd/MM/yyyy"))));
        m_grid->setItem(i, PayValor, readOnlyCell(money(p.value), true));
        for (int c : {PayDesconto, PayJuros}) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::EditRole, 0.0);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i, c, item);
        }
        m_grid->setItem(i, PayPago, readOnlyCell(money(p.value), true));
    }
    m_filling = false;
    if (!m_payables.isEmpty())
        m_grid->setCurrentCell(0, PayDesconto);
    layout->addWidget(m_grid, 1);

    auto *totals = new QHBoxLayout;
    auto totalLabel = [this, totals](const QString &name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        totals->addWidget(new QLabel(caption, this));
        totals->addWidget(l);
        return l;
    };
    totals->addStretch();
    m_rvalor = totalLabel(QStringLiteral("rvalor"), QStringLiteral("Valor:"));
    m_rdesconto = totalLabel(QStringLiteral("rdesconto"), QStringLiteral("Desconto:"));
    m_rjuros = totalLabel(QStringLiteral("rjuros"), QStringLiteral("Juros:"));
    m_rpago = totalLabel(QStringLiteral("rpago"), QStringLiteral("Valor Pago:"));
    layout->addLayout(totals);

    auto *form = new QFormLayout;
    const CodePicker plano = codePicker(this, modulo, forms, PickedTable::ChartAccount,
                                        QStringLiteral("eplano"));
    m_plano = plano.code;
    m_nomePlano = plano.name;
    auto *planoRow = new QHBoxLayout;
    planoRow->addWidget(plano.code);
    planoRow->addWidget(plano.button);
    planoRow->addWidget(plano.name, 1);
    m_historico = new QLineEdit(this);
    m_historico->setObjectName(QStringLiteral("ehistorico"));
    m_historico->setMaxLength(60);
    ui::installFocusColor(m_historico);
    m_data = new ui::DateBox(QStringLiteral("Data:"), this);
    m_data->setObjectName(QStringLiteral("edata"));
    m_data->setDate(cash::CurrentRegister(modulo).businessDate());
    m_data->installEventFilter(this);
    // A single payable supplies its own history and account as a starting point. With several
    // there is no one value to propose, so the fields are left blank.
    if (m_payables.size() == 1) {
        m_historico->setText(m_payables.first().payable.history);
        m_plano->setText(m_payables.first().payable.account);
        m_nomePlano->setText(m_payables.first().accountName);
    }
    form->addRow(QStringLiteral("Plano de Contas:"), planoRow);
    form->addRow(QStringLiteral("Histórico:"), m_historico);
    form->addRow(QStringLiteral("Data:"), m_data);
    layout->addLayout(form);

    auto *means = new QGroupBox(QStringLiteral("Meios de Pagamentos / Especificações"), this);
    auto *meansForm = new QFormLayout(means);
    m_caixa = moneyField(means, QStringLiteral("ecaixa"), 130);
    m_banco = moneyField(means, QStringLiteral("ebanco"), 130);
    m_conta = new QLineEdit(means);
    m_conta->setObjectName(QStringLiteral("econta"));
    ui::installFocusColor(m_conta);
    auto *bconta = formButton(means, QStringLiteral("bconta"), QStringLiteral("..."));
    bconta->setFixedWidth(32);
    m_agencia = new QLineEdit(means);
    m_agencia->setObjectName(QStringLiteral("lagencia"));
    m_agencia->setReadOnly(true);
    m_agencia->setFocusPolicy(Qt::NoFocus);
    m_documento = new QLineEdit(means);
    m_documento->setObjectName(QStringLiteral("edocumento"));
    auto *bankRow = new QHBoxLayout;
    bankRow->addWidget(m_banco);
    bankRow->addWidget(new QLabel(QStringLiteral("Conta:"), means));
    bankRow->addWidget(m_conta);
    bankRow->addWidget(bconta);
    bankRow->addWidget(m_agencia, 1);
    bankRow->addWidget(new QLabel(QStringLiteral("Documento:"), means));
    bankRow->addWidget(m_documento);
    m_cheque = moneyField(means, QStringLiteral("echeque"), 130);
    m_cheque->setReadOnly(true); // the sum of the cheques chosen
    auto *bcheques = formButton(means, QStringLiteral("bcheques"),
                                QStringLiteral("Baixar Cheques..."));
    m_bcheques = bcheques;
    auto *chequeRow = new QHBoxLayout;
    chequeRow->addWidget(m_cheque);
    chequeRow->addWidget(bcheques);
    chequeRow->addStretch();
    m_soma = new QLabel(means);
    m_soma->setObjectName(QStringLiteral("lsoma"));
    meansForm->addRow(QStringLiteral("Caixa:"), m_caixa);
    meansForm->addRow(QStringLiteral("Banco:"), bankRow);
    meansForm->addRow(QStringLiteral("Cheque Terceiros:"), chequeRow);
    meansForm->addRow(QStringLiteral("SOMA:"), m_soma);
    layout->addWidget(means);

    auto *buttons = new QHBoxLayout;
    auto *bgravar = formButton(this, QStringLiteral("bgravar"), QStringLiteral("F2 | Gravar"));
    bgravar->setShortcut(Qt::Key_F2);
    m_bgravar = bgravar;
    auto *bcancelar = formButton(this, QStringLiteral("bcancelar"),
                                 QStringLiteral("ESC | Cancelar"));
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);

    connect(m_grid, &QTableWidget::cellChanged, this, &Tfrmcontaspagar_pgto::rowEdited);
    // Cash and bank amounts refresh the totals on every change. The cheque amount is not connected
    // because it changes only in baixarCheques, which calls showTotals itself.
    for (QDoubleSpinBox *box : {m_caixa, m_banco})
        connect(box, &QDoubleSpinBox::valueChanged, this, &Tfrmcontaspagar_pgto::showTotals);
    connect(m_conta, &QLineEdit::editingFinished, this, &Tfrmcontaspagar_pgto::bankAccountLeft);
    connect(bconta, &QPushButton::clicked, this, &Tfrmcontaspagar_pgto::localizarConta);
    connect(bcheques, &QPushButton::clicked, this, &Tfrmcontaspagar_pgto::baixarCheques);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    showTotals();
}

// Takes a discount or surcharge typed into the grid, corrects it, stores it in the matching list
// and writes the corrected figure back with the new paid value. For a payable of 100.00 with a
// surcharge of 5.00, a discount typed as 120.00 becomes 105.00 and the paid value shows 0.00.
// Negative input becomes zero.
void Tfrmcontaspagar_pgto::rowEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_payables.size()
        || (column != PayDesconto && column != PayJuros))
        return;
    const Payable &p = m_payables[row].payable;
    double typed = text::Arredondar(
        2, qMax(0.0, m_grid->item(row, column)->data(Qt::EditRole).toDouble()));
    // A discount never makes the paid value negative.
    if (column == PayDesconto)
        typed = qMin(typed, text::Arredondar(2, p.value + m_surcharges[row]));
    (column == PayDesconto ? m_discounts : m_surcharges)[row] = typed;
    // Writing to the cell emits cellChanged again, which would re-enter this method; the flag
    // makes that nested call return at once.
    m_filling = true;
    m_grid->item(row, column)->setData(Qt::EditRole, typed);
    m_grid->item(row, PayPago)
        ->setText(money(text::Arredondar(2, p.value + m_surcharges[row] - m_discounts[row])));
    m_filling = false;
    showTotals();
}

// What must be paid: value plus surcharge minus discount for each payable. It reads the lists and
// not the grid, so an edit still open in a cell counts only after it is committed.
double Tfrmcontaspagar_pgto::paidTotal() const
{
    text::Money sum;
    for (int i = 0; i < m_payables.size(); ++i)
        sum += text::Money(m_payables[i].payable.value + m_surcharges[i] - m_discounts[i]);
    return sum.toDouble();
}

// The money offered in cash, bank and cheques. The parts are added as text::Money because the
// result is tested for equality with paidTotal, and plain doubles fail such tests: 0.1 + 0.2 is
// not equal to 0.3.
double Tfrmcontaspagar_pgto::soma() const
{
    return (text::Money(m_caixa->value()) + text::Money(m_banco->value())
            + text::Money(m_cheque->value()))
        .toDouble();
}

// Recalculates every label from the lists and the money fields, so it can be called at any time
// and in any order. It must follow each change to a discount, a surcharge or a means of payment.
void Tfrmcontaspagar_pgto::showTotals()
{
    double value = 0, discount = 0, surcharge = 0;
    for (int i = 0; i < m_payables.size(); ++i) {
        value += m_payables[i].payable.value;
        discount += m_discounts[i];
        surcharge += m_surcharges[i];
    }
    m_rvalor->setText(money(text::Arredondar(2, value)));
    m_rdesconto->setText(money(text::Arredondar(2, discount)));
    m_rjuros->setText(money(text::Arredondar(2, surcharge)));
    m_rpago->setText(money(paidTotal()));
    m_soma->setText(money(soma()));
}

// Runs when the account field loses focus or Enter is pressed in it. A known number fills in the
// agency name, an unknown one opens the account search, and an empty one clears the agency, as a
// payment without a bank part needs no account.
void Tfrmcontaspagar_pgto::bankAccountLeft()
{
    const QString number = m_conta->text().trimmed();
    if (number.isEmpty()) {
        m_agencia->clear();
        return;
    }
    const auto account = bank::accountByNumber(m_modulo.Conexao, number);
    if (account)
        m_agencia->setText(account->agencyName);
    else
        localizarConta();
}

// Opens the registered account search and copies the record it leaves current in the module's
// qrcontacorrente dataset. The form and this method share that dataset, so the fields are read
// only after the form was accepted and the dataset is open with at least one record. Without a
// registry, or with the form not registered, nothing happens.
void Tfrmcontaspagar_pgto::localizarConta()
{
    if (!m_forms || !m_forms->contains(QStringLiteral("Tfrmloc_contacorrente")))
        return;
    // Zero equals QDialog::Rejected, so if the form never sets a result the call counts as
    // cancelled.
    int result = 0;
    m_forms->open(QStringLiteral("Tfrmloc_contacorrente"), this, &result);
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    if (result != QDialog::Accepted || !accounts.isOpen() || accounts.isEmpty())
        return;
    m_conta->setText(accounts.field(QStringLiteral("CONTA")).asString());
    m_agencia->setText(accounts.field(QStringLiteral("NOME_AGENCIA")).asString());
}

void Tfrmcontaspagar_pgto::baixarCheques()
{
    // The picker starts from the present choice, and cancelling it leaves both that choice and its
    // amount untouched. On acceptance the codes and the total are taken together, so that the
    // amount shown matches the cheques sent with the payment.
    Tfrmcontaspagar_cheque cheques(m_modulo, m_cheques, this);
    if (cheques.exec() != QDialog::Accepted)
        return;
    m_cheques = cheques.chosen();
    m_cheque->setValue(cheques.total());
    showTotals();
}

// Checks the entries, builds the request and pays. Returns true only after the payment went
// through and the dialog was accepted; every other way out returns false with the form still open
// and its entries intact, ready for another try.
bool Tfrmcontaspagar_pgto::gravar()
{
    // A value still being typed in a cell has not reached rowEdited yet. Without this commit the
    // checks below would compare old totals.
    commitGridEdit(m_grid);
    if (!ui::checkRequiredDates({m_data}))
        return false;
    // The amounts must agree exactly; too much is refused just like too little. Payables of 100.00
    // and 50.00 with a surcharge of 5.00 and a discount of 3.00 come to 152.00, which 100.00 in
    // cash plus 52.00 in cheques would settle.
    if (text::Money(soma()) != text::Money(paidTotal())) {
        dialogs::warning(QStringLiteral("Atençã!"),
                         QStringLiteral("O Valor informado não confere com o somatório das "
                                        "contas! Favor verificar!"));
        m_grid->setFocus();
        return false;
    }
    if (!text::Money(m_banco->value()).isZero() && m_conta->text().trimmed().isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Impossível prosseguir com pagamento relacionado com o "
                                        "Banco sem informar a conta!"));
        m_conta->setFocus();
        return false;
    }
    PaymentRequest request;
    for (int i = 0; i < m_payables.size(); ++i)
        request.payables << PayableToPay{m_payables[i].payable.code, m_discounts[i],
                                         m_surcharges[i]};
    request.date = m_data->date();
    request.history = m_historico->text().trimmed();
    // "000000" is what an account left empty turns into.
    const QString chart = ui::zeroFill(m_plano->text().trimmed());
    request.chartAccount = chart == QLatin1String("000000") ? QString() : chart;
    request.safe = text::Arredondar(2, m_caixa->value());
    request.bank = text::Arredondar(2, m_banco->value());
    request.bankAccountNumber = m_conta->text().trimmed();
    request.cheques = m_cheques;
    try {
        // The lambda lends PayablePayment the module's codifica, so it can obtain codes by counter
        // name without knowing the module. m_result is assigned only when pay returns, not when it
        // throws.
        m_result = PayablePayment(cash::CurrentRegister(m_modulo), [this](const QString &counter) {
                       return m_modulo.codifica(counter);
                   }).pay(request);
    } catch (const PayableRefused &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return false;
    } catch (const PayableBusy &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return false;
    } catch (const kd::Error &e) {
        // Nothing of the payment was kept; the form stays open.
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Houve falha no pagamento destas contas! Este "
                                      "processamento foi cancelado!\n")
                           + e.text());
        return false;
    }
    // The log entry names one payable, the one on the current row, even when several were paid. A
    // current row of -1, meaning no cell is current, is raised to the first row.
    const int current = qBound(0, m_grid->currentRow(), int(m_payables.size()) - 1);
    if (m_logUC && !m_payables.isEmpty())
        m_logUC(QStringLiteral("Pagou Conta a Pagar Conta Nr: ")
                    + m_payables[current].payable.document + QStringLiteral(" Fornecedor: ")
                    + m_payables[current].supplierName,
                3);
    accept();
    return true;
}

// Steers Enter through the means of payment according to what is still to be covered; F3 leaves
// the grid for the history field. Keys not handled here or by enterMovesOn reach QDialog, whose
// own handling closes the form on Esc.
void Tfrmcontaspagar_pgto::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        // "Finalizar Edição": the grid's edit is posted, on to the history.
        commitGridEdit(m_grid);
        m_historico->setFocus();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focused = focusWidget();
    // True while the money offered differs from the amount due. With 152.00 due, Enter on 152.00
    // in cash jumps straight to the save button, while Enter on 100.00 goes on to the bank field.
    const bool open = text::Money(soma()) != text::Money(paidTotal());
    if (enter && focused == m_caixa) {
        (open ? static_cast<QWidget *>(m_banco) : m_bgravar)->setFocus();
        return;
    }
    // A bank amount leads to its account field first, since gravar insists on an account; with no
    // bank amount the account is skipped and focus goes to the cheques button.
    if (enter && focused == m_banco) {
        (!text::Money(m_banco->value()).isZero() ? static_cast<QWidget *>(m_conta) : m_bcheques)
            ->setFocus();
        return;
    }
    if (enter && focused == m_documento) {
        (open ? m_bcheques : m_bgravar)->setFocus();
        return;
    }
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

// The constructor proposes the register's business date; moving into the field by Tab, Shift+Tab
// or mouse replaces it with the computer's current date, including a date typed earlier. Focus
// gained in other ways, such as the window becoming active again, leaves the date alone.
bool Tfrmcontaspagar_pgto::eventFilter(QObject *watched, QEvent *event)
{
    // Entering "Data:" offers today's date.
    if (watched == m_data && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason)
            m_data->setDate(QDate::currentDate());
    }
    // The event is passed on in every case, so the date box still receives its focus event and
    // behaves normally.
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::payables
