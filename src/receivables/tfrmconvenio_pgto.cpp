/*
 * Settles the receivables of one agreement in a single receipt. The constructor sums the lines
 * into the net amount, the leave methods keep discount, percentage and total in step, and gravar
 * checks the discount against the configured policy before handing everything to
 * AgreementSettlement. For a credit to the bank the settlement calls back into this dialog, which
 * opens the bank window; cancelling there leaves the dialog open. After success the receipt data
 * is kept, m_afterSettled is called and the printed receipt is offered.
 */
#include "receivables/tfrmconvenio_pgto.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "receivables/formparts.h"
#include "treasury/bank/tfrmcontasreceber_banco.h"
#include "treasury/cash/currentregister.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace kd::receivables {

// The field slots hang on editingFinished, which setValue does not emit. Filling a box from code
// therefore starts no slot, and whoever does so has to call recompute() itself, as the end of this
// constructor does.
Tfrmconvenio_pgto::Tfrmconvenio_pgto(frame::Tfrmmodulo &modulo, AgreementServices services,
                                     AgreementPayment payment, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
    , m_payment(std::move(payment))
{
    setObjectName(QStringLiteral("Tfrmconvenio_pgto"));
    setWindowTitle(QStringLiteral("CONVÊNIO | Recebimento"));
    auto *layout = new QVBoxLayout(this);
    auto *amounts = new QFormLayout;
    m_liquido = moneyBox(this, QStringLiteral("rliquido"), 2, true);
    m_percent = moneyBox(this, QStringLiteral("rdesconto1"), 3, false);
    m_percent->setSuffix(QStringLiteral(" %"));
    m_percent->setRange(0, 100);
    m_discount = moneyBox(this, QStringLiteral("rdesconto2"), 2, false);
    m_juros = moneyBox(this, QStringLiteral("rjuros"), 2, true);
    m_dias = new QSpinBox(this);
    m_dias->setObjectName(QStringLiteral("rdias"));
    m_dias->setRange(0, 9999);
    m_dias->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_total = moneyBox(this, QStringLiteral("rtotal"), 2, true);
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(m_percent);
    discountRow->addWidget(m_discount);
    auto *interestRow = new QHBoxLayout;
    interestRow->addWidget(m_juros);
    auto *bzerar = new QPushButton(QStringLiteral("Zerar"), this);
    bzerar->setObjectName(QStringLiteral("bzerar"));
    interestRow->addWidget(bzerar);
    amounts->addRow(QStringLiteral("LÍQUIDO:"), m_liquido);
    amounts->addRow(QStringLiteral("DESCONTO:"), discountRow);
    amounts->addRow(QStringLiteral("JUROS:"), interestRow);
    amounts->addRow(QStringLiteral("DIAS A MAIS:"), m_dias);
    amounts->addRow(QStringLiteral("TOTAL:"), m_total);
    layout->addLayout(amounts);

    auto *destination = new QHBoxLayout;
    destination->addWidget(new QLabel(QStringLiteral("Para crédito no:"), this));
    m_caixa = new QRadioButton(QStringLiteral("Caixa"), this);
    m_caixa->setObjectName(QStringLiteral("rcaixa"));
    // Checked before toggled is connected, so chooseDestination does not run during construction;
    // the payment form panel is visible by default, which fits this choice.
    m_caixa->setChecked(true);
    m_banco = new QRadioButton(QStringLiteral("Banco"), this);
    m_banco->setObjectName(QStringLiteral("rbanco"));
    destination->addWidget(m_caixa);
    destination->addWidget(m_banco);
    layout->addLayout(destination);
    m_formaPanel = new QWidget(this);
    auto *formaRow = new QHBoxLayout(m_formaPanel);
    formaRow->setContentsMargins(0, 0, 0, 0);
    formaRow->addWidget(new QLabel(QStringLiteral("Forma de Pagamento:"), m_formaPanel));
    m_forma = new QComboBox(m_formaPanel);
    m_forma->setObjectName(QStringLiteral("comboforma"));
    // These labels are data as well as display: gravar sends the current text as the payment form,
    // so rewording one changes what the settlement receives.
    m_forma->addItems({QStringLiteral("DINHEIRO"), QStringLiteral("CHEQUE A VISTA"),
                       QStringLiteral("CHEQUE A PRAZO"), QStringLiteral("CARTAO"),
                       QStringLiteral("DEPOSITO")});
    formaRow->addWidget(m_forma);
    layout->addWidget(m_formaPanel);

    auto *buttons = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("Gravar"), this);
    m_gravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    buttons->addStretch(1);
    buttons->addWidget(m_gravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);

    auto *zerarJuros = new QAction(QStringLiteral("Zerar Juros"), this);
    zerarJuros->setObjectName(QStringLiteral("ZerarJuros1"));
    zerarJuros->setShortcut(Qt::Key_F7);
    // The shortcut works only once the action belongs to a widget, and F7 then does the same as
    // the button.
    addAction(zerarJuros);

    connect(m_percent, &QDoubleSpinBox::editingFinished, this, &Tfrmconvenio_pgto::leavePercent);
    connect(m_discount, &QDoubleSpinBox::editingFinished, this, &Tfrmconvenio_pgto::leaveDiscount);
    connect(m_dias, &QSpinBox::editingFinished, this, &Tfrmconvenio_pgto::leaveDays);
    connect(bzerar, &QPushButton::clicked, this, &Tfrmconvenio_pgto::zerar);
    connect(zerarJuros, &QAction::triggered, this, &Tfrmconvenio_pgto::zerar);
    // One connection is enough: the two radio buttons exclude each other, so choosing the bank
    // unchecks this one and arrives here with on false.
    connect(m_caixa, &QRadioButton::toggled, this, [this](bool on) {
        chooseDestination(on ? CreditDestination::Caixa : CreditDestination::Banco);
    });
    connect(m_gravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui::installFocusColors(this);

    // Added up in full first and rounded once at the end, which removes the binary residue of the
    // sum.
    double liquido = 0;
    for (const AgreementReceivable &line : m_payment.lines)
        liquido += line.valorAtual;
    m_liquido->setValue(text::roundToCents(liquido));
    m_juros->setValue(0);
    recompute();
}

// Total is net less discount plus interest: 250.00 - 20.00 + 0 gives 230.00.
void Tfrmconvenio_pgto::recompute()
{
    m_total->setValue(
        text::roundToCents(m_liquido->value() - m_discount->value() + m_juros->value()));
}

// A percentage of zero leaves the money discount alone. This matters for small amounts: 0.30 on a
// net of 100000.00 is 0.0003%, which rounds to 0.000, and the 0.30 still stands.
void Tfrmconvenio_pgto::leavePercent()
{
    if (m_percent->value() != 0)
        m_discount->setValue(text::roundToCents(m_liquido->value() * m_percent->value() / 100.0));
    recompute();
}

// With a net of 250.00, a discount of 20.00 gives 20.00 * 100 / 250.00 = 8.000%. A net of zero
// skips the division and keeps the percentage as it was.
void Tfrmconvenio_pgto::leaveDiscount()
{
    if (m_liquido->value() != 0)
        m_percent->setValue(text::Arredondar(3, m_discount->value() * 100.0 / m_liquido->value()));
    recompute();
}

void Tfrmconvenio_pgto::leaveDays()
{
    // No rate applies to the extra days.
    m_juros->setValue(0);
    recompute();
}

// Needs an authorisation each time. A missing autentica function counts as a refusal, so a dialog
// built without that service cannot clear the interest.
void Tfrmconvenio_pgto::zerar()
{
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Zerar Juros"), 4)) {
        dialogs::error(QStringLiteral("Atenção!"), QStringLiteral("Não autorizado!"));
        return;
    }
    m_juros->setValue(0);
    recompute();
}

// Can be called from code as well as by the radio buttons. If the buttons disagree, setChecked
// fires toggled and this method runs once more inside itself; by then the buttons agree, so the
// nesting ends there.
void Tfrmconvenio_pgto::chooseDestination(CreditDestination destination)
{
    const bool caixa = destination == CreditDestination::Caixa;
    if (m_caixa->isChecked() != caixa)
        (caixa ? m_caixa : m_banco)->setChecked(true);
    m_formaPanel->setVisible(caixa);
    adjustSize();
}

// Decides from the configuration row whether the discount may be given, and tells the user when
// not. Policy 0 forbids any discount, policy 1 allows one up to the limit and asks for
// authorisation above it, and other values set no restriction.
bool Tfrmconvenio_pgto::discountAllowed()
{
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("SELECT CONTASRECEBER_DESCONTO_PERMITIR, "
                                          "CONTASRECEBER_DESCONTO_PERCENT FROM C000001"));
    // Without a configuration row there is no rule to apply.
    if (!q.next())
        return true;
    // NULL is turned into -1, which matches neither rule below. Read directly it would become 0
    // and forbid every discount.
    const int policy = q.value(0).isNull() ? -1 : q.value(0).toInt();
    const double limit = q.value(1).toDouble();
    if (policy == 0 && m_discount->value() > 0) {
        dialogs::warning(QStringLiteral("Atenção"), discountRefusedText());
        m_discount->setFocus();
        return false;
    }
    // The tiny margin keeps a percentage equal to the limit from failing on floating-point noise:
    // with a limit of 5, 5.000 passes and 5.001 asks.
    if (policy == 1 && m_percent->value() > limit + 1e-9) {
        const QString text = QStringLiteral("Desconto máximo permito:\r ---> R$ ")
                             + text::formatFloat(QStringLiteral("###,###,##0.00"), limit)
                             + QStringLiteral("%  <--- \r")
                             + QStringLiteral("É necessário autorização para prosseguir! \r")
                             + QStringLiteral("Deseja continuar?");
        if (dialogs::question(QStringLiteral("Atenção"), text) != dialogs::Button::Yes) {
            m_percent->setFocus();
            return false;
        }
        // Both are required above the limit: the user's own yes first, then the authorisation. A
        // missing autentica refuses here too.
        if (!m_services.autentica
            || !m_services.autentica(QStringLiteral("Concessão de Desconto"), 4)) {
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return false;
        }
    }
    return true;
}

// Returns true only when the settlement was made. A refused discount or a cancelled bank credit
// leaves the dialog open for another try, while an error during settlement closes it as rejected.
bool Tfrmconvenio_pgto::gravar()
{
    // The fields the user may still be in count as left.
    leavePercent();
    if (!discountAllowed())
        return false;
    SettlementRequest request;
    request.agreementName = m_payment.agreementName;
    request.lines = m_payment.lines;
    request.discount = m_discount->value();
    request.interest = m_juros->value();
    request.destination = m_caixa->isChecked() ? CreditDestination::Caixa
                                               : CreditDestination::Banco;
    request.paymentForm = m_forma->currentText();

    AgreementSettlement settlement(m_modulo);
    settlement.setStepHook(m_hook);
    const QString history = QStringLiteral("Recebto. Convênio: ") + m_payment.agreementName;
    // Run by settle() with the amount to credit; its result tells the settlement whether to go on.
    // Capturing history by reference is fine because settle() is called while this function is
    // still active.
    const auto bankCredit = [this, &history](db::Transaction &, double total) {
        bank::TfrmContasreceber_banco form(m_modulo, this);
        form.DateEdit1()->setDate(cash::CurrentRegister(m_modulo).businessDate());
        form.Edit1()->setText(history);
        form.setAmount(total);
        form.exec();
        return form.success();
    };
    std::optional<AgreementReceiptData> done;
    try {
        done = settlement.settle(request, bankCredit);
    } catch (const kd::Error &) {
        dialogs::message(dialogs::Icon::None, QString(),
                         QStringLiteral("Houve erro no processamento!"));
        reject();
        return false;
    }
    if (!done)
        return false; // the bank credit was cancelled: nothing written, still open
    m_receipt = *done;
    // The CNPJ comes from the payment, and is added before m_afterSettled runs so that the kept
    // receipt is complete by then.
    m_receipt.agreementCnpj = m_payment.agreementCnpj;
    m_settled = true;
    // Called before the question about printing, so it happens whatever the user answers.
    if (m_afterSettled)
        m_afterSettled();
    if (dialogs::question(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir o recibo?"))
        == dialogs::Button::Yes) {
        // The print is not part of the settlement: its failure changes nothing kept.
        ui::FormRegistry *forms = m_services.forms;
        if (forms && forms->contains(QStringLiteral("Tfrmcontasreceber_recibo"))) {
            // The window has this dialog as parent and is owned by the pointer too; deleting a
            // QObject takes it off its parent's list, so it is freed once, at the end of this
            // block.
            std::unique_ptr<QDialog> receipt(
                forms->create(QStringLiteral("Tfrmcontasreceber_recibo"), this));
            if (receipt) {
                // Has to be set before exec(), which returns only after the receipt window has
                // closed.
                receipt->setProperty("Tag", 150);
                receipt->exec();
            }
        }
    }
    accept();
    return true;
}

} // namespace kd::receivables
