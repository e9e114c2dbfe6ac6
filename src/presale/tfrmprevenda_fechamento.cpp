/*
 * Closes a pending pre-sale paid in one or more of eight ways, among them an agreement and a
 * finance company. The constructor reads the settings, fills the boxes and takes the sale code.
 * Leaving a box updates the amounts; confirmar() then runs the checks, the cheque, finance and
 * instalment windows, write() and the trade bills, in that order. The finance window answers
 * through fields of modulo and the instalments through m_plan, so both are cleared before the
 * questions and read after them. The text bills rely on the number and total that confirmar() has
 * put in modulo.
 */
#include "presale/tfrmprevenda_fechamento.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "presale/presaletradebills.h"
#include "receivables/documents/tfrmduplicata_impressao.h"
#include "receivables/instalmentplan.h"
#include "receivables/tfrmprevenda_contasreceber.h"
#include "sales/closing/salewriter.h"
#include "sales/closing/tradebills.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <optional>

namespace kd::presale {

namespace {

// The position is the payment's index in the amounts: kFinance and the captions in shape() count
// on it, so a kind added or moved here needs the same change in both.
const char *const kPayments[] = {"rdinheiro",  "rchequeav",  "rchequeap", "rcartaocred",
                                 "rcartaodeb", "rcrediario", "rconvenio", "rfinanceira"};

const int kFinance = 7; // rfinanceira

} // namespace

// Filled once by the constructor, so a setting changed in the database while the window is open
// does not reach it.
struct Tfrmprevenda_fechamento::Config
{
    bool limiteCliente = false;
    bool cadastroCheque = false;
    QString portaImpressora;
    QString tipoDuplicata;
    QString imprimeDuplicata;
};

// Names and captions pair by position: the sixth name, rcrediario, gets "Crediário:".
// closingCheck() is built from the same value, so the window and its checks share these messages.
PreSaleClosingWindow::Shape Tfrmprevenda_fechamento::shape()
{
    return {{std::begin(kPayments), std::end(kPayments)},
            {QStringLiteral("Dinheiro/Outros:"), QStringLiteral("Cheque à Vista:"),
             QStringLiteral("Cheque à Prazo:"), QStringLiteral("Cartão de Crédito:"),
             QStringLiteral("Cartão de Débito:"), QStringLiteral("Crediário:"),
             QStringLiteral("Convênio:"), QStringLiteral("Financeira:")},
            QStringLiteral("Confirmar"),
            true,
            {mismatchText(),
             {},
             {},
             QStringLiteral("Não é possível efetuar pagamento de convênio em conjunto "
                            "com crediário! Favor verificar"),
             mismatchText()}};
}

// The sale code is taken last, after the settings query and showPreSale(), so an exception from
// either leaves no code taken.
Tfrmprevenda_fechamento::Tfrmprevenda_fechamento(sales::ClosingServices services,
                                                 PreSaleContext context, QWidget *owner)
    : PreSaleClosingWindow(std::move(services), std::move(context), shape(), owner)
    , m_config(std::make_unique<Config>())
{
    setObjectName(QStringLiteral("frmprevenda_fechamento"));
    setWindowTitle(QStringLiteral("PRÉ-VENDA | Fechamento"));
    auto *cancela = new QAction(QStringLiteral("Cancela Cupom"), this);
    cancela->setObjectName(QStringLiteral("CancelaCupom1"));
    cancela->setShortcut(Qt::Key_F5); // no action
    addAction(cancela);

    frame::Tfrmmodulo &modulo = m_services.modulo;
    QSqlQuery config = db::exec(
        modulo.Conexao,
        QStringLiteral("select VENDA_LIMITE_CLIENTE, VENDA_CADASTRO_CHEQUE, "
                       "VENDA_PORTA_IMPRESSORA, TIPO_DUPLICATA, IMPRIME_DUPLICATA from c000001"));
    // Without a row in c000001 the defaults stand: no credit limit check, no cheque registration,
    // no offer of trade bills.
    if (config.next()) {
        m_config->limiteCliente = config.value(0).toInt() == 1;
        m_config->cadastroCheque = config.value(1).toInt() == 1;
        m_config->portaImpressora = config.value(2).toString();
        // Trimmed and put in capitals because printTradeBills() compares it with "LASER": a stored
        // " laser " still matches.
        m_config->tipoDuplicata = config.value(3).toString().trimmed().toUpper();
        m_config->imprimeDuplicata = config.value(4).toString().trimmed();
    }

    showPreSale(m_context.header.acrescimo);

    // codigo_venda_prevenda: the instalment documents carry it.
    m_code = modulo.codifica(QStringLiteral("000048"));
    modulo.codigo_venda_prevenda = m_code;
}

// Defined here because unique_ptr needs the complete Config to delete it, and the header only
// declares that type.
Tfrmprevenda_fechamento::~Tfrmprevenda_fechamento() = default;

// The agreement box needs the customer's agreement looked up as well; the other payment boxes need
// just the common step.
void Tfrmprevenda_fechamento::paymentLeft(const QLineEdit *box)
{
    if (box->objectName() == QLatin1String("rconvenio"))
        leaveAgreement();
    else
        leavePayment();
}

// When leaveValue() reports false nothing more happens. Otherwise a sale of 100.00 held wholly in
// rdinheiro, given a discount of 10.00, has a total of 90.00, and rdinheiro follows to 90.00. A
// split payment is left for the cashier to adjust.
void Tfrmprevenda_fechamento::leaveDiscountValue()
{
    if (!leaveValue("rdesconto1", "rdesconto2"))
        return;
    // A single payment kind follows the new total (the finance company does not count).
    sales::ClosingAmounts a = amounts();
    // A negative index means that no single kind holds the payment. The amounts are a local copy,
    // so the boxes change only through showAmounts().
    const int single = a.singlePayment(kFinance);
    if (single >= 0) {
        a.setPayment(single, a.total());
        showAmounts(a);
    }
}

// Runs the common step first, then for an amount above zero asks for the instalments and checks
// the customer's agreement. Both refusals put the focus back on the box and skip recomputeSums().
void Tfrmprevenda_fechamento::leaveAgreement()
{
    leavePayment();
    if (value("rconvenio") <= 0.0)
        return;
    // The result is not needed here: runSubWindows() clears m_plan and asks for the plan again at
    // the confirmation.
    openInstalments();
    // Read from the database again instead of taken from m_context, so an agreement given to the
    // customer since the window opened counts.
    const PreSaleCustomer customer = readCustomer(m_services.modulo.Conexao,
                                                  m_context.header.codcliente);
    if (customer.codconvenio.isEmpty()) {
        dialogs::error(QStringLiteral("Atenção!"),
                       QStringLiteral("Este cliente não pertence a nenhum convênio!"));
        edit("rconvenio")->setFocus();
        return;
    }
    // The customer may carry an agreement code that has no record in c000071; a count of zero is
    // refused.
    if (!db::scalar(m_services.modulo.Conexao,
                    QStringLiteral("select count(*) from c000071 where CODIGO = ?"),
                    {customer.codconvenio})
             .toInt()) {
        dialogs::error(QStringLiteral("Atenção!"), QStringLiteral("Convênio não encontrado!"));
        edit("rconvenio")->setFocus();
        return;
    }
    recomputeSums();
}

// Plans one kind of debt: the agreement wins when both boxes hold an amount. On the way from
// confirmar() that case has already been through the bothTerms() check. The callback prepares the
// instalment window with a count taken from the pre-sale's note.
bool Tfrmprevenda_fechamento::openInstalments()
{
    const bool agreement = value("rconvenio") > 0.0;
    return planInstalments(
        agreement ? value("rconvenio") : value("rcrediario"),
        agreement ? QStringLiteral("CONVENIO") : QStringLiteral("CARTEIRA"),
        [this](QDialog &window) {
            const QString obs = m_context.header.obs.trimmed();
            if (obs.isEmpty())
                return;
            const std::optional<double> n = text::parseFloat(obs);
            // A note "12" proposes 12 instalments; "0", "150" or plain words leave the window's
            // own value. The cast drops a fraction, so 2.5 proposes 2.
            if (n && *n >= 1 && *n <= 100)
                window.findChild<QSpinBox *>(QStringLiteral("rqtde"))->setValue(int(*n));
        });
}

// A step that fails before the write returns Editing and leaves the window open with its amounts,
// so the cashier can correct them and confirm again. Once the outcome is no longer Editing, a
// further call just returns it.
Tfrmprevenda_fechamento::Outcome Tfrmprevenda_fechamento::confirmar()
{
    if (!m_bconfirmar->isEnabled() || m_outcome != Outcome::Editing)
        return m_outcome;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // A refused box names itself and saves nothing.
    if (!m_boxes.check())
        return Outcome::Editing;
    leavePayment();
    // 1.
    for (QString *v :
         {&modulo.lanc_codigo, &modulo.lanc_codbanco, &modulo.lanc_bordero, &modulo.lanc_proposta,
          &modulo.lanc_data_pgto, &modulo.lanc_nome, &modulo.numero_cupom})
        v->clear();
    // 2.
    const bool planned = value("rcrediario") > 0.0 || value("rconvenio") > 0.0;
    // The order matters: the short circuit keeps the sub-windows from opening for a customer or a
    // split that has been refused.
    if (!checkCustomer(m_config->limiteCliente, planned, true) || !checkPayments()
        || !runSubWindows())
        return Outcome::Editing;
    // 5. From here on the window closes, written or not.
    m_bconfirmar->setEnabled(false);
    m_outcome = write();
    if (m_outcome == Outcome::Written) {
        modulo.total_venda = value("rtotal").toDouble();
        // numero_cupom was emptied at step 1, so it holds only what has been set during this
        // confirmation, not the number of an earlier sale. It may be empty.
        modulo.numero_nf = modulo.numero_cupom;
        // Only rcrediario leads to this question; a sale on an agreement alone closes without it.
        if (m_config->imprimeDuplicata == QLatin1String("1") && value("rcrediario") != 0.0
            && dialogs::question(QStringLiteral("Aviso"),
                                 QStringLiteral("Deseja imprimir as duplicatas?"))
                   == dialogs::Button::Yes)
            printTradeBills();
        accept();
    } else {
        giveCodeBack();
        // The qualified call runs QDialog's own reject(), passing by an override in a class of
        // this window.
        QDialog::reject();
    }
    return m_outcome;
}

// settleChange() comes last, so the change is worked out only for amounts that the other two
// checks have let through.
bool Tfrmprevenda_fechamento::checkPayments()
{
    if (!checkNegativePayments())
        return false;
    if (sales::showRefusal(this, m_check.bothTerms(amounts())))
        return false;
    // 3.
    return settleChange();
}

// Asks what the write needs while nothing is stored yet; false sends confirmar() back to editing.
bool Tfrmprevenda_fechamento::runSubWindows()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    ui::FormRegistry *forms = m_services.forms;
    // Without a registry, or with a name it does not hold, no window opens. For the finance
    // company that leaves lanc_codbanco empty, and the confirmation is refused below.
    auto open = [&](const QString &name) {
        if (forms && forms->contains(name))
            forms->open(name, this);
    };
    // 4.1
    registerCheques(m_config->cadastroCheque);
    // 4.2
    if (value("rfinanceira") != 0.0) {
        // The window's answer is recognised by this field being filled, so a value from before
        // must not remain in it.
        modulo.lanc_codbanco.clear();
        open(QStringLiteral("Tfrmvenda_financeira"));
        if (modulo.lanc_codbanco.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("É necessário informar a Instituição Financeira para "
                                          "prosseguir com esta forma de pagamento!"));
            return false;
        }
    }
    // 4.3
    m_plan.clear();
    if (value("rcrediario") != 0.0 || value("rconvenio") != 0.0)
        return openInstalments();
    return true;
}

// Gathers the finance company's answers from modulo and hands the sale to the writer. The claim
// must be registered before writeSale(), which runs it in the same transaction as the sale.
Tfrmprevenda_fechamento::Outcome Tfrmprevenda_fechamento::write()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    PreSaleClosingInput in = closingInput();
    in.finance.codbanco = modulo.lanc_codbanco;
    in.finance.nome = modulo.lanc_nome;
    in.finance.proposta = modulo.lanc_proposta;
    in.finance.bordero = modulo.lanc_bordero;
    // An empty text, or one in another format, gives an invalid QDate.
    in.finance.dataPgto = QDate::fromString(modulo.lanc_data_pgto, QStringLiteral("dd/MM/yyyy"));

    sales::SaleWriter writer(modulo);
    const PreSaleHeader header = m_context.header;
    writer.setInsideUnitOfWork(
        [&modulo, header](db::Transaction &tx) { claimPreSale(modulo.Conexao, tx, header); });
    const Outcome outcome = writeSale(writer, preSaleDescriptor(in));
    // The finance code is passed on only for a sale that was written; otherwise lanc_codigo stays
    // empty from step 1.
    if (outcome == Outcome::Written)
        modulo.lanc_codigo = writer.financeCode();
    return outcome;
}

// "LASER" asks for the invoice data and previews a report; other types go as text to the
// configured printer port. Errors caught here end in a message, so confirmar() still accepts the
// window for the written sale.
void Tfrmprevenda_fechamento::printTradeBills()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        if (m_config->tipoDuplicata == QLatin1String("LASER")) {
            // The bills are numbered by the coupon, or by the sale code when no coupon number was
            // set.
            receivables::documents::TfrmDuplicata_Impressao ask(
                modulo.numero_cupom.isEmpty() ? m_code : modulo.numero_cupom,
                value("rtotal").toDouble(), this);
            if (ask.exec() != QDialog::Accepted)
                return;
            PreSaleBills bills;
            bills.rows = m_plan;
            bills.issuer = m_written.emitente;
            bills.customer = m_written.cliente;
            bills.cashDate = cash::CurrentRegister(modulo).businessDate();
            bills.faturaOrdem = ask.fatura_ordem();
            bills.faturaNumero = ask.fatura_numero();
            bills.faturaValor = ask.fatura_valor();
            // Declared before report, so the rows outlive it through the preview.
            report::RowSet rows = preSaleBillRows(bills);
            report::Report report;
            if (!prepareBills(report, rows,
                              m_programFolder.isEmpty() ? os::programPath(QString())
                                                        : m_programFolder)) {
                dialogs::error(QStringLiteral("Erro!"), report.errorString());
                return;
            }
            if (m_previewRunner)
                m_previewRunner(report);
            else
                report.showPreview(this);
            return;
        }
        // The text bills carry the pre-sale's date.
        salesdocs::SalePrintContext sale = m_written;
        // Changed on a copy: m_written keeps its own date for callers of written().
        sale.vendaData = m_context.dataTexto;
        sales::printText(m_config->portaImpressora,
                         sales::dotMatrixTradeBills({sale, modulo.numero_nf, modulo.total_venda}),
                         m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::presale
