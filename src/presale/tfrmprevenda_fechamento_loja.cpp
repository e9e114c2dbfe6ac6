/*
 * Closes a pre-sale in the shop, where the sale can also produce invoices. Unlike the standard
 * closing, it takes the sale code at the confirmation and gives it back whenever a later question
 * is refused, so the window can be confirmed again. askInvoices() builds the drafts and their
 * numbers, write() stores them in the transaction that writes the sale and claims the pre-sale,
 * and printing starts only after that. m_invoices carries them along this path: drafts first, the
 * stored invoices once the write succeeds. The trade bills then take their number and total from
 * modulo.
 */
#include "presale/tfrmprevenda_fechamento_loja.h"

#include "frame/datamodule.h"
#include "invoicing/printing/printlines.h"
#include "invoicing/tables/invoicenumbering.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "presale/tfrmprevenda_impressao_loja.h"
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
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kd::presale {

namespace {

// Pairs by position with the captions in shape(). The shop has no agreement or finance company
// box, so its sub-windows are just the cheques and one instalment plan.
const char *const kShopPayments[] = {"rdinheiro",   "rchequeav",  "rchequeap",
                                     "rcartaocred", "rcartaodeb", "rcrediario"};

} // namespace

// viasNota stays 1 only when c000001 has no row; a row with a null there gives 0.
struct Tfrmprevenda_fechamento_loja::Config
{
    bool limiteCliente = false;
    bool cadastroCheque = false;
    QString portaImpressora;
    int viasNota = 1;
    invoicing::printing::PageSettings pages;
};

PreSaleClosingWindow::Shape Tfrmprevenda_fechamento_loja::shape()
{
    return {{std::begin(kShopPayments), std::end(kShopPayments)},
            {QStringLiteral("Dinheiro/Outros:"), QStringLiteral("Cheque à Vista:"),
             QStringLiteral("Cheque à Prazo:"), QStringLiteral("Cartão de Crédito:"),
             QStringLiteral("Cartão de Débito:"), QStringLiteral("Crediário:")},
            QStringLiteral("F5 | Confirmar"),
            false,
            {mismatchText(), {}, {}, {}, mismatchText()}};
}

// Setting m_codeUsed makes confirmar() take a code the first time, as if the held one were spent.
// Opening and leaving the window therefore uses up no number.
Tfrmprevenda_fechamento_loja::Tfrmprevenda_fechamento_loja(sales::ClosingServices services,
                                                           PreSaleContext context, QWidget *owner)
    : PreSaleClosingWindow(std::move(services), std::move(context), shape(), owner)
    , m_config(std::make_unique<Config>())
{
    setObjectName(QStringLiteral("frmprevenda_fechamento_loja"));
    setWindowTitle(QStringLiteral("PRÉ-VENDA LOJA| Fechamento"));
    // The sale code is taken at the confirmation.
    m_codeUsed = true;
    // The key shown on the button's caption works through this action, which calls the same
    // confirmar().
    auto *gravar = new QAction(QStringLiteral("Gravar"), this);
    gravar->setShortcut(Qt::Key_F5);
    connect(gravar, &QAction::triggered, this, [this] { confirmar(); });
    addAction(gravar);

    db::Connection &db = m_services.modulo.Conexao;
    QSqlQuery config = db::exec(db,
                                QStringLiteral("select VENDA_LIMITE_CLIENTE, "
                                               "VENDA_CADASTRO_CHEQUE, VENDA_PORTA_IMPRESSORA, "
                                               "VENDA_QTDE_VIAS_NOTA from c000001"));
    if (config.next()) {
        m_config->limiteCliente = config.value(0).toInt() == 1;
        m_config->cadastroCheque = config.value(1).toInt() == 1;
        m_config->portaImpressora = config.value(2).toString();
        m_config->viasNota = config.value(3).toInt();
    }
    // Read once on opening; askInvoices() checks these settings before the write and
    // printInvoice() uses the same copy afterwards.
    m_config->pages = invoicing::printing::PageSettings::fromConfiguration(db);

    // The front end's increase is not carried over.
    showPreSale(0.0);
}

// Placed after Config is defined, since deleting it through unique_ptr needs the complete type.
Tfrmprevenda_fechamento_loja::~Tfrmprevenda_fechamento_loja() = default;

// The old plan is cleared first, so a second confirmation now paid in cash does not carry
// instalments from the first.
bool Tfrmprevenda_fechamento_loja::runSubWindows()
{
    registerCheques(m_config->cadastroCheque);
    m_plan.clear();
    if (value("rcrediario") == 0.0)
        return true;
    return planInstalments(value("rcrediario"), QStringLiteral("CARTEIRA"));
}

// Prepares the invoices without storing them: settings check, model prompt, drafts, then one
// number window per draft. False means a refusal, after which confirmar() gives the sale code back
// and stays open. True with an empty m_invoices is a sale without invoices.
bool Tfrmprevenda_fechamento_loja::askInvoices()
{
    m_invoices.clear();
    db::Connection &db = m_services.modulo.Conexao;
    const ShopBranch branch = ShopBranch::read(db);
    // The list has just been emptied, so confirmar() goes on as a sale without invoices, whatever
    // an earlier attempt had drafted.
    if (!branch.ecf)
        return true;
    // Settings whose lines never reach the page jump are refused before anything is written.
    const QString fault = pageSettingsFault(m_config->pages);
    if (!fault.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), fault);
        return false;
    }
    // One negative quantity is enough: items of 2 and -1 make the sale an exchange, and the prompt
    // is told so.
    bool exchange = false;
    for (const PreSaleItem &item : m_context.items)
        exchange = exchange || item.qtde < 0;
    Tfrmprevenda_impressao_loja prompt(exchange, m_config->viasNota, this);
    if (m_promptRunner)
        m_promptRunner(prompt);
    else
        prompt.exec();
    m_model = prompt.model();

    const cash::CurrentRegister current(m_services.modulo);
    ShopSaleValues sale;
    // The date is the register's business day, which may differ from the calendar day; only the
    // time comes from the clock.
    sale.data = QDateTime(current.businessDate(), m_services.clock());
    // A customer without a record still leaves the code from the pre-sale's header on the invoice.
    sale.codcliente = m_context.customer.found ? m_context.customer.codigo
                                               : m_context.header.codcliente;
    sale.subtotal = value("rsubtotal").toDouble();
    sale.total = value("rtotal").toDouble();
    sale.desconto = value("rdesconto2").toDouble();
    sale.hora = m_services.clock().toString(QStringLiteral("HH:mm:ss"));
    m_invoices = shopInvoices(m_model, m_context.items, sale, branch.regime);
    // The exit's proposal follows the entry's.
    qint64 proposal = branch.notafiscal.toLongLong();
    // Proposals are padded to six digits and advance by one per draft: 123 gives "000123" for the
    // first and "000124" for the second. Typing another number for the first does not move the
    // second proposal.
    for (ShopInvoice &nf : m_invoices) {
        nf.proposed = QStringLiteral("%1").arg(proposal++, 6, 10, QLatin1Char('0'));
        Tfrmprevenda_nf_loja dialog(nf.proposed, this);
        if (m_numberRunner)
            m_numberRunner(dialog);
        else
            dialog.exec();
        nf.typed = dialog.numero().isEmpty() ? nf.proposed : dialog.numero();
        // An empty answer accepts the proposal. A number that differs from it is looked up, and
        // one already held drops the drafts of this attempt and refuses the confirmation.
        if (nf.typed != nf.proposed && !numberHeld(db, nf.typed).isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), invoicing::NumberTaken(nf.typed).text());
            m_invoices.clear();
            return false;
        }
    }
    return true;
}

// The checks that need no code come first; then the code is taken, the windows are asked, and the
// sale is written. Refusals up to the write return Editing; a failed write closes the window.
Tfrmprevenda_fechamento_loja::Outcome Tfrmprevenda_fechamento_loja::confirmar()
{
    if (m_outcome != Outcome::Editing)
        return m_outcome;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // A refused box names itself and saves nothing.
    if (!m_boxes.check())
        return Outcome::Editing;
    leavePayment();
    if (!checkCustomer(m_config->limiteCliente, value("rcrediario") > 0.0, false)
        || !checkNegativePayments() || !settleChange())
        return Outcome::Editing;
    // A code is taken when none is held or the held one is spent. It must be in modulo before
    // runSubWindows(), because the instalment documents carry it.
    if (m_code.isEmpty() || m_codeUsed) {
        m_code = modulo.codifica(QStringLiteral("000048"));
        m_codeUsed = false;
        modulo.codigo_venda_prevenda = m_code;
    }
    // The short circuit skips the invoice questions when the instalment plan is refused. In both
    // cases the code goes back and the window stays open.
    if (!runSubWindows() || !askInvoices()) {
        giveCodeBack();
        return Outcome::Editing;
    }
    m_outcome = write();
    if (m_outcome != Outcome::Written) {
        giveCodeBack();
        QDialog::reject();
        return m_outcome;
    }
    printInvoices();
    // True when the sale has invoices, even if the cashier gave up printing one of them.
    const bool printed = !m_invoices.isEmpty();
    if (printed) {
        // The last invoice counts: in an exchange the exit follows the entry, so the bills carry
        // the exit's number and total.
        modulo.numero_nf = m_invoices.last().numero;
        modulo.total_venda
            = m_invoices.last().header.value(QStringLiteral("TOTAL_NOTA")).toDouble();
    } else {
        // Without invoices the bills' total is the part on instalments: of 100.00 with 40.00 in
        // cash and 60.00 in rcrediario, 60.00 is passed on.
        modulo.total_venda = value("rcrediario").toDouble();
    }
    if ((printed || value("rcrediario") != 0.0)
        && dialogs::question(QStringLiteral("Aviso"),
                             QStringLiteral("Deseja imprimir as duplicatas?"))
               == dialogs::Button::Yes)
        printTradeBills();
    accept();
    return m_outcome;
}

// The sale, the claim and the invoices share one transaction, so a failure in the callback does
// not leave a sale stored without its invoices. The callback captures locals by reference, which
// holds because writeSale() runs within this method.
Tfrmprevenda_fechamento_loja::Outcome Tfrmprevenda_fechamento_loja::write()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const PreSaleClosingInput in = closingInput();
    sales::SaleDescriptor sale = shopDescriptor(in);

    sales::SaleWriter writer(modulo);
    const PreSaleHeader header = m_context.header;
    // Every run of the unit of work starts from the drafts (a lost race runs it again).
    const QList<ShopInvoice> drafts = m_invoices;
    QList<ShopInvoice> written;
    writer.setInsideUnitOfWork([&](db::Transaction &tx) {
        claimPreSale(modulo.Conexao, tx, header);
        // Overwrites what a failed run had filled in, so numbers given in that run do not slip
        // into the next.
        written = drafts;
        ShopInvoiceWriter(modulo.Conexao, [&modulo](const QString &counter) {
            return modulo.codifica(counter);
        }).write(written, m_code, [this](int n) {
            // The hook receives invoice steps raised by 100: step 2 arrives as 102.
            if (m_stepHook)
                m_stepHook(100 + n);
        });
    });
    const Outcome outcome = writeSale(writer, sale);
    // Only now do the stored invoices replace the drafts; printInvoices() and confirmar() read
    // their final numbers from here.
    if (outcome == Outcome::Written)
        m_invoices = written;
    return outcome;
}

// Prints one stored invoice and returns false after showing the error, which makes printInvoices()
// offer it again. The customer, the operation's text and the branch are read anew on each attempt.
bool Tfrmprevenda_fechamento_loja::printInvoice(const ShopInvoice &nf)
{
    db::Connection &db = m_services.modulo.Conexao;
    try {
        QVariantMap customer;
        QSqlQuery q = db::exec(db, QStringLiteral("select * from c000007 where CODIGO = ?"),
                               {nf.header.value(QStringLiteral("CODCLIENTE"))});
        // Field names go in as capitals, so lookups do not depend on the case the database driver
        // reports. A customer not found leaves the map empty and the printing goes on.
        if (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                customer.insert(r.fieldName(i).toUpper(), q.value(i));
        }
        // c000030 may hold several rows for one CFOP; the first is enough, and none gives an empty
        // text.
        const QString natureza
            = db::scalar(db,
                         db::Dialect(db).firstRows(
                             QStringLiteral("select NATUREZA from c000030 where CFOP = ?"), 1),
                         {nf.header.value(QStringLiteral("CFOP"))})
                  .toString();
        const ShopBranch branch = ShopBranch::read(db);
        sales::printText(
            m_config->portaImpressora,
            shopInvoiceDocument(nf, customer, natureza, m_config->pages, branch.regime),
            m_sinkFactory);
        return true;
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
    return false;
}

// Goes through the invoices in the order they were drafted, with a message before the second and
// later ones so that the cashier can get the printer ready.
void Tfrmprevenda_fechamento_loja::printInvoices()
{
    for (int n = 0; n < m_invoices.size(); ++n) {
        if (n > 0)
            dialogs::information(QStringLiteral("Aviso"), nextInvoiceText());
        // A failed print is offered again; the invoice stays as it was written.
        while (!printInvoice(m_invoices[n])) {
            // The prompt comes back with the model already chosen; the exchange flag is false
            // because the drafts are no longer open to change.
            Tfrmprevenda_impressao_loja again(false, m_config->viasNota, this);
            again.setModel(m_model);
            again.setReprint();
            if (m_promptRunner)
                m_promptRunner(again);
            else
                again.exec();
            // Accepting tries the same invoice again, without limit. Leaving the prompt gives up
            // this invoice only, and the outer loop moves on to the next.
            if (again.result() != QDialog::Accepted)
                break;
        }
    }
}

// Needs numero_nf and total_venda as confirmar() has just set them. Errors caught here end in a
// message, so the window is still accepted.
void Tfrmprevenda_fechamento_loja::printTradeBills()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        const textprint::TextDocument bills = sales::dotMatrixTradeBills(
            {m_written, modulo.numero_nf, modulo.total_venda});
        // A sale that yields no bills sends nothing to the printer, not even a blank page.
        if (bills.isEmpty())
            return;
        sales::printText(m_config->portaImpressora, bills, m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::presale
