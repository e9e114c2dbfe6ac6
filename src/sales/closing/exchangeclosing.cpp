/*
 * Closes an exchange in one dialog: the operator picks one of three outcomes, and for a credit or
 * a refund the amount in the box must be positive and within what the exchange owes the customer.
 * Confirming reads the sale form's session and work table, builds a sale descriptor and hands it
 * to the writer together with the step that clears the work table. Only after the write succeeds
 * is the sale marked as concluded, the receipt printed and the window accepted. A refusal or a
 * failed write leaves the window open with the form's data in place.
 */
#include "sales/closing/exchangeclosing.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "sales/closing/closingparts.h"
#include "sales/closing/returnreceipt.h"
#include "sales/counter/reporterrors.h"
#include "sales/counter/tfrmvenda.h"
#include "salesdocs/printing/salecontext.h"
#include "treasury/cash/cashformparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::sales {

Tfrmvenda_fechamento_especial::Tfrmvenda_fechamento_especial(ClosingServices services,
                                                             Tfrmvenda &sale, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_sale(sale)
    , m_writer(m_services.modulo)
{
    setObjectName(QStringLiteral("frmvenda_fechamento_especial"));
    setWindowTitle(QStringLiteral("VENDA - Fechamento Especial"));

    auto *options = new QGroupBox(QStringLiteral("Opção de Fechamento"), this);
    m_zerar = new QRadioButton(QStringLiteral("Zerar Venda"), options);
    m_zerar->setObjectName(QStringLiteral("RadioButton1"));
    m_credito = new QRadioButton(QStringLiteral("Lançar Crédito na conta do cliente"), options);
    m_credito->setObjectName(QStringLiteral("RadioButton2"));
    m_devolucao = new QRadioButton(QStringLiteral("Devolução do Valor para o cliente"), options);
    m_devolucao->setObjectName(QStringLiteral("RadioButton3"));
    // The outcome without money is the default, so a credit or a refund takes a deliberate choice.
    m_zerar->setChecked(true);
    auto *optionsLayout = new QVBoxLayout(options);
    for (QRadioButton *b : {m_zerar, m_credito, m_devolucao})
        optionsLayout->addWidget(b);

    m_rcredito = cash::makeAmountEdit(this, QStringLiteral("rcredito"),
                                      QStringLiteral("Valor do Crédito"));
    auto *creditRow = new QHBoxLayout;
    creditRow->addWidget(new QLabel(QStringLiteral("Valor do Crédito"), this));
    creditRow->addWidget(m_rcredito);

    auto *printing = new QGroupBox(QStringLiteral("Impressão"), this);
    m_razao = new QRadioButton(QStringLiteral("Razão"), printing);
    m_razao->setObjectName(QStringLiteral("rrazao"));
    m_bobina = new QRadioButton(QStringLiteral("Bobina"), printing);
    m_bobina->setObjectName(QStringLiteral("rbobina"));
    m_razao->setChecked(true);
    m_vias = new QSpinBox(printing);
    m_vias->setObjectName(QStringLiteral("evias"));
    // Zero is allowed and is the spin box's starting value; no receipt is printed until a count is
    // set and the roll option is chosen.
    m_vias->setRange(0, 100);
    auto *printingLayout = new QHBoxLayout(printing);
    printingLayout->addWidget(m_razao);
    printingLayout->addWidget(m_bobina);
    printingLayout->addWidget(new QLabel(QStringLiteral("Quantidade de Vias :"), printing));
    printingLayout->addWidget(m_vias);

    m_bgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // A QDialog presses an auto-default button on Enter. Turning that off leaves Enter free for
    // the focus moves set up below.
    for (QPushButton *b : {m_bgravar, bcancelar})
        b->setAutoDefault(false);
    // The returned bool is not needed here, because a successful confirmation closes the window
    // itself.
    connect(m_bgravar, &QPushButton::clicked, this,
            [this] { reportErrors([&] { bgravarClick(); }); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Enter: the credit goes to the options, an option to "Confirmar".
    cash::moveOnEnter(m_rcredito, m_zerar);
    for (QRadioButton *b : {m_zerar, m_credito, m_devolucao})
        cash::moveOnEnter(b, m_bgravar);
    ui::installFocusColor(m_rcredito);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addLayout(creditRow);
    layout->addWidget(printing);
    layout->addLayout(buttons);
    // The total of an exchange is zero or negative, so its negation is the most that can be
    // credited: a total of -35.50 proposes 35.50.
    setCredito(-m_sale.workTable().totals().total);
}

Tfrmvenda_fechamento_especial::~Tfrmvenda_fechamento_especial() = default;

double Tfrmvenda_fechamento_especial::credito() const
{
    return cash::amountOf(m_rcredito);
}

void Tfrmvenda_fechamento_especial::setCredito(double value)
{
    // Rounded to two decimals, the same rounding the confirmation applies when it reads the box
    // back.
    cash::setAmount(m_rcredito, text::Arredondar(2, value));
}

bool Tfrmvenda_fechamento_especial::bgravarClick()
{
    // Must come before the amount is read, so that the rules below work on boxes that have passed
    // their own check.
    if (!ui::checkNumberBoxes(this))
        return false;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const SaleSession &session = m_sale.session();
    const double total = text::Arredondar(2, m_sale.workTable().totals().total);
    const double amount = text::Arredondar(2, credito());

    SaleDescriptor sale;
    // The radio buttons share a group box, so one at most is checked; when neither credit nor
    // refund is, the exchange is closed without money.
    sale.variant = m_credito->isChecked()     ? SaleVariant::ExchangeCredit
                   : m_devolucao->isChecked() ? SaleVariant::ExchangeRefund
                                              : SaleVariant::ExchangeZero;
    // Closing without money skips these rules, so whatever stands in the amount box cannot block
    // it.
    if (sale.variant != SaleVariant::ExchangeZero) {
        // A credit needs a customer's account to go to, which the walk-in customer lacks. A refund
        // is paid in cash and stays open to him.
        if (sale.variant == SaleVariant::ExchangeCredit
            && session.header.clienteCodigo == QLatin1String(salesdocs::kConsumidor)) {
            dialogs::warning(QStringLiteral("Atenção"), walkInText());
            return false;
        }
        if (amount <= 0.0) {
            dialogs::warning(QStringLiteral("Atenção"), noCreditText());
            m_rcredito->setFocus();
            return false;
        }
        // Compared as Money, so the limit holds to the cent. With a total of -50.00, an amount of
        // 50.00 passes and 50.01 is refused. With a total of zero, any positive amount is refused,
        // leaving only the close without money.
        if (text::Money(amount) > -text::Money(total)) {
            dialogs::warning(QStringLiteral("Atenção"), tooMuchText());
            m_rcredito->setFocus();
            return false;
        }
    }
    // The typed amount reaches the writer only for a credit or a refund.
    sale.exchangeCredit = sale.variant == SaleVariant::ExchangeZero ? text::Money()
                                                                    : text::Money(amount);
    sale.header = headerOf(session, modulo.Conexao);
    // Has to follow headerOf, which copies the observation from the session; an exchange is
    // written without it.
    sale.header.observation.clear();
    // The total keeps its sign, zero or negative; the amount given to the customer travels apart
    // in exchangeCredit.
    sale.payments.total = sale.payments.subtotal = total;
    sale.items = linesOf(m_sale.workTable());

    // Keeps a second click from starting another write while this one runs; both ways out of the
    // write enable the button again.
    m_bgravar->setEnabled(false);
    salesdocs::SalePrintContext written;
    // Registered before write() so that the work table is cleared in the writer's own transaction:
    // the lines go only if the sale is stored, and remain for another try if it fails.
    m_writer.setInsideUnitOfWork(
        [this](db::Transaction &tx) { m_sale.workTable().discardClosed(tx); });
    try {
        written = m_writer.write(sale);
    } catch (const kd::Error &failure) {
        // Nothing in the session has been marked yet, so the operator can correct the data and
        // confirm again.
        m_bgravar->setEnabled(true);
        dialogs::error(QStringLiteral("Erro"), failure.text());
        return false;
    }
    m_bgravar->setEnabled(true);
    // Set only after a successful write, and before printing, so a printer failure cannot leave a
    // stored sale looking open.
    m_sale.session().vendaConcluida = true;
    printReceipt(written, total, amount);
    accept();
    return true;
}

// Runs when the exchange is already stored. Print and database errors are therefore shown here and
// not passed on, so the caller still goes on to accept the window and return true.
void Tfrmvenda_fechamento_especial::printReceipt(const salesdocs::SalePrintContext &sale,
                                                 double total, double credito)
{
    if (!m_bobina->isChecked() || m_vias->value() <= 0)
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        ReturnReceiptData data;
        data.sale = sale;
        data.total = total;
        data.credito = credito;
        // The hour on the receipt is that of printing, taken from the replaceable clock.
        data.time = m_services.clock();
        data.subirPapel = db::scalar(modulo.Conexao,
                                     QStringLiteral("select BOBINA_SUBIRPAPEL from c000001"))
                              .toInt();
        printText(modulo.porta_impressora, returnReceipt(data, m_vias->value()), m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::sales
