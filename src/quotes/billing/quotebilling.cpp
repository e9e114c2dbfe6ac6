/*
 * Bills a saved quote as a sale, with or without an invoice, by one of five roads. The public
 * classes at the end each hold a context and start a fresh Run with their road. Run::bill loads
 * the quote, refuses what cannot be billed, settles the register and the invoice number, and
 * prepares the invoice draft before any sale row is written. The sale writer then runs the unit of
 * work, in which callbacks claim the quote first, write the invoice, and save the cheques last.
 * Print lines and card forms follow once the billing stands, so their failure cannot undo it.
 */
#include "quotes/billing/quotebilling.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "quotes/billing/quoteinvoice.h"
#include "quotes/quotestore.h"
#include "sales/closing/salewriter.h"
#include "stock/ledger/retryonconflict.h"
#include "treasury/bank/chequeportfolio.h"
#include "treasury/cash/currentregister.h"

#include <QHash>
#include <QSqlQuery>

namespace kd::quotes::billing {

// The refusal when CADASTRO_PRODUTO is neither NORMAL nor FARMA, which includes a configuration
// table without a row.
QString productRegisterText()
{
    return QStringLiteral(
        "Faturamento de orçamento disponível apenas para os cadastros NORMAL e FARMA!");
}

// The refusal on the NF-e road as soon as one item has the unit OS; the other roads do not make
// this check.
QString servicesOnNfeText()
{
    return QStringLiteral("Orçamento com serviços não pode gerar NF-e!");
}

// The lambda keeps a reference to the module, so the context must not outlive it. User, coupon
// number and operation are taken as they stand at this call. The log-in, the number dialog and the
// forms stay unset: until the caller sets autenticaCaixa, a road that needs the log-in is refused
// as not authorised.
BillingContext contextOf(frame::Tfrmmodulo &modulo)
{
    BillingContext c;
    c.connection = &modulo.Conexao;
    c.local = &modulo.ConexaoLocal;
    c.registers = modulo.qrcaixa_operador;
    c.codes = [&modulo](const QString &counter) { return modulo.codifica(counter); };
    c.user = modulo.codigo_usuario;
    c.numeroCupom = modulo.numero_cupom;
    c.natoperacao = modulo.natoperacao.isEmpty() ? QStringLiteral("venda") : modulo.natoperacao;
    c.usaNfe = modulo.usa_nfe;
    return c;
}

namespace {

// Sale and Coupon write a sale without an invoice. SaleInvoice and Return add a model 01 invoice,
// Nfe a model 55 one. Return carries the quote's totals into its sale but no payments or
// instalments.
enum class Road { Sale, SaleInvoice, Nfe, Return, Coupon };

// These texts are compared with an instalment's kind exactly, accents, case and spaces included. A
// changed letter here makes paymentRows refuse the quotes saved with the old text.
const QString kDinheiro = QStringLiteral("DINHEIRO");
const QString kChequeAv = QStringLiteral("CHEQUE Á VISTA");
const QString kChequeAp = QStringLiteral("CHEQUE PRÉ-DATADO");
const QString kDebito = QStringLiteral("CARTÃO DE DÉBITO");
const QString kCredito = QStringLiteral("CARTÃO DE CRÉDITO");
const QString kCarteira = QStringLiteral("CARTEIRA");
const QString kBoleto = QStringLiteral("BOLETO BANCÁRIO");

// What the quote's plan pays by kind: its rows summed as they are held, then to the cent.
struct PaidByKind
{
    double dinheiro = 0, chequeav = 0, chequeap = 0, cartaodeb = 0, cartaocred = 0, crediario = 0,
           boleto = 0;

    // Rounding comes once, after the sum, so that fractions of a cent in single rows are not lost:
    // two rows of 10.004 add up to 20.008 and give 20.01, where rounding each row first would give
    // 20.00.
    void roundToCents()
    {
        for (double *v :
             {&dinheiro, &chequeav, &chequeap, &cartaodeb, &cartaocred, &crediario, &boleto})
            *v = text::roundToCents(*v);
    }
};

// The quote was claimed by another billing between the checks and the write.
class QuoteTaken : public kd::Error
{
public:
    // Thrown by claim to abandon the unit of work. It derives from kd::Error, so bill must catch
    // it before the general handler to answer with the quote's state and not with this text.
    QuoteTaken()
        : kd::Error(QStringLiteral("quote taken"))
    {
    }
};

Refusal warning(const QString &title, const QString &text)
{
    return {dialogs::Icon::Warning, title, text};
}

// The settings of c000001 that steer a billing. The defaults stand when the table has no row, and
// the empty cadastro then leads to a refusal in bill.
struct BillingConfig
{
    QString cadastro;
    // Heeded on the NF-e and coupon roads only; the other roads ask for the register log-in
    // whatever it says.
    bool defaultRegister = false;
    // Whether the treasury forms open: cheques inside the unit of work, cards after it.
    bool cheques = false, cards = false;
    QString saleInside, saleOutside, returnInside, returnOutside;
};

BillingConfig readConfig(db::Connection &c)
{
    BillingConfig b;
    QSqlQuery q = db::exec(
        c,
        db::Dialect(c).firstRows(
            QStringLiteral("select CADASTRO_PRODUTO, USA_CAIXA_PADRAO_USUARIO, "
                           "VENDA_CADASTRO_CHEQUE, VENDA_CADASTRO_CARTAO, IND_CFOP_VENDA_DENTRO, "
                           "IND_CFOP_VENDA_FORA, IND_CFOP_DEVOLUCAO_DENTRO, "
                           "IND_CFOP_DEVOLUCAO_FORA from c000001"),
            1));
    if (!q.next())
        return b;
    // Trimmed and upper-cased because bill compares it with NORMAL and FARMA letter by letter.
    b.cadastro = q.value(0).toString().trimmed().toUpper();
    b.defaultRegister = q.value(1).toInt() == 1;
    b.cheques = q.value(2).toInt() == 1;
    b.cards = q.value(3).toInt() == 1;
    b.saleInside = q.value(4).toString().trimmed();
    b.saleOutside = q.value(5).toString().trimmed();
    b.returnInside = q.value(6).toString().trimmed();
    b.returnOutside = q.value(7).toString().trimmed();
    return b;
}

// The issuing branch: its state and tax regime shape the invoice draft, its series the numbering,
// and its PIS and COFINS rates go on the sale.
struct Branch
{
    QString uf, series;
    bool simples = false;
    double pis = 0, cofins = 0;
};

// Reads the branch with the fixed code 000001, the same code the invoice numbering is asked with.
// Without that row the fields stay empty or zero and the billing goes on.
Branch readBranch(db::Connection &c)
{
    Branch b;
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select UF, CONHECIMENTO, OPTANTE_SIMPLES, PIS, COFINS "
                                          "from c000004 where CODIGO = '000001'"));
    if (!q.next())
        return b;
    b.uf = q.value(0).toString().trimmed();
    // Passing through a number normalises the series: "001" becomes "1", and an empty or
    // non-numeric value becomes "0".
    b.series = QString::number(q.value(1).toInt());
    b.simples = q.value(2).toString().trimmed() == QLatin1String("S");
    b.pis = q.value(3).toDouble();
    b.cofins = q.value(4).toDouble();
    return b;
}

// The products of the items, in their order (a code that is no product: not found), read in
// a few statements rather than one per item.
QList<ProductFacts> readProducts(db::Connection &c, const QList<QuoteItem> &items)
{
    // Distinct codes are asked for in groups of 100, which bounds the placeholders of one
    // statement: 250 different codes take three statements, and a code repeated over several items
    // is asked for once.
    QHash<QString, ProductFacts> found;
    QStringList codes;
    for (const QuoteItem &item : items)
        if (!codes.contains(item.codproduto))
            codes << item.codproduto;
    for (int from = 0; from < codes.size(); from += 100) {
        const QStringList part = codes.mid(from, 100);
        QVariantList values;
        for (const QString &code : part)
            values << code;
        QStringList marks(part.size(), QStringLiteral("?"));
        QSqlQuery q = db::exec(
            c,
            QStringLiteral("select CODIGO, PRODUTO, UNIDADE, CST, CSOSN, CLASSIFICACAO_FISCAL, "
                           "CODBARRA, CODSUBGRUPO, PISCOFINS, IND_CFOP, ALIQUOTA, USA_LOTE "
                           "from c000025 where CODIGO in (%1)")
                .arg(marks.join(QStringLiteral(", "))),
            values);
        while (q.next()) {
            ProductFacts p;
            p.found = true;
            p.produto = q.value(1).toString();
            p.unidade = q.value(2).toString();
            p.cst = q.value(3).toString();
            p.csosn = q.value(4).toString();
            p.ncm = q.value(5).toString();
            p.codbarra = q.value(6).toString();
            p.codsubgrupo = q.value(7).toString();
            p.piscofins = q.value(8).toString().trimmed();
            p.indCfop = q.value(9).toString().trimmed();
            p.aliquota = q.value(10).toDouble();
            p.usaLote = q.value(11).toInt() == 1;
            // Keyed by the trimmed code, and looked up trimmed below, so padding on either side
            // does not hide a product.
            found.insert(q.value(0).toString().trimmed(), p);
        }
    }
    QList<ProductFacts> out;
    // One entry per item, repeats and unknown codes included, so that the list runs parallel to
    // the items. The descriptor relies on this when it reads both by the same index.
    for (const QuoteItem &item : items)
        out << found.value(item.codproduto.trimmed());
    return out;
}

// Judged by the unit alone, whatever its case or surrounding spaces. The coupon road also looks
// the code up in c000011 before it treats the line as a service.
bool isService(const QuoteItem &item)
{
    return item.unidade.trimmed().toUpper() == QLatin1String("OS");
}

// One run of a road on one quote.
class Run
{
public:
    // Keeps a reference to the context and dereferences its connection at once, so the connection
    // must be set and the context must outlive the run. A run serves one bill call, since the sums
    // in m_paid start from zero only in a new object.
    Run(BillingContext &context, Road road)
        : m_c(context)
        , m_road(road)
        , m_db(*context.connection)
    {
    }

    BillingOutcome bill(const QString &code, const QString &typed = {},
                        const QStringList &remarks = {});

private:
    std::optional<Refusal> quoteState() const;
    std::optional<Refusal> paymentRows() const;
    std::optional<Refusal> cashRegister();
    Refusal takenRefusal() const;
    sales::SaleDescriptor descriptor() const;
    void claim();
    void writeInvoice();
    void writeCheques(db::Transaction &tx);
    // What follows the commit; a failure there undoes nothing and is told in `out`.
    void afterCommit(BillingOutcome &out);
    // Does nothing when no hook is set, as in a context made by contextOf.
    void hook(const QString &point) const
    {
        if (m_c.hook)
            m_c.hook(point);
    }
    bool selling() const { return m_road != Road::Nfe || m_quote.codvenda.trimmed().isEmpty(); }
    // The roads that take an invoice number, build a draft, write it with the sale and leave print
    // lines.
    bool invoicing() const
    {
        return m_road == Road::SaleInvoice || m_road == Road::Nfe || m_road == Road::Return;
    }

    BillingContext &m_c;
    Road m_road;
    db::Connection &m_db;
    BillingConfig m_config;
    Branch m_branch;
    QuoteDraft m_quote;
    // Parallel to the quote's items: entry i holds the facts of item i.
    QList<ProductFacts> m_products;
    QString m_customerName, m_customerUf;
    // Filled by cashRegister once the register proves open; the sale is booked on it.
    QString m_register;
    // Read from the clock once, so the sale and the invoice draft carry the same moment even when
    // the dialogs take minutes.
    QDateTime m_now;
    // The record codes are drawn before the unit of work and stay the same if it is repeated. The
    // number is different: m_proposal and m_typed are only what is asked for, and m_number is what
    // the numbering grants inside the unit of work.
    QString m_saleCode, m_invoiceCode, m_typed, m_proposal, m_number;
    QStringList m_remarks;
    InvoiceDraft m_invoice;
    PaidByKind m_paid;
    std::optional<QList<bank::Cheque>> m_cheques; // once typed, kept over a lost race
};

// Looks only at the road and the loaded quote, so takenRefusal can use it again on a freshly read
// header. A quote billed with an invoice has both fields filled, so the order of the tests picks
// the text: NF-e tells of the invoice first, the other roads of the sale.
std::optional<Refusal> Run::quoteState() const
{
    const QString title = QStringLiteral("Atenção!");
    const bool sold = !m_quote.codvenda.trimmed().isEmpty();
    const bool invoiced = !m_quote.codnf.trimmed().isEmpty();
    switch (m_road) {
    case Road::Sale:
        if (sold)
            return warning(title, QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento!"));
        if (invoiced)
            return warning(title,
                           QStringLiteral("Já Foi Gerado Nota Fiscal Para Esse Orçamento!"));
        break;
    case Road::SaleInvoice:
    case Road::Return:
        if (sold)
            return warning(
                title,
                QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"));
        if (invoiced)
            return warning(title,
                           QStringLiteral("Já Foi Emitido Uma Nota Fiscal Para Esse Orçamento!"));
        break;
    case Road::Nfe:
        if (invoiced)
            return warning(title, QStringLiteral("Nota Fiscal já emitida!"));
        // Goods sold once are not invoiced a second time.
        if (sold)
            return warning(
                title,
                QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"));
        break;
    case Road::Coupon:
        if (sold)
            return warning(title, QStringLiteral("Já foi gerado venda para este orçamento"));
        if (invoiced)
            return warning(title, QStringLiteral("Nota Fiscal já emitida!"));
        break;
    }
    return std::nullopt;
}

Refusal Run::takenRefusal() const
{
    // Another workstation billed the quote meanwhile: it reads now as billed.
    QuoteDraft now = QuoteStore(m_db, m_c.codes).header(m_quote.codigo);
    // The claim failed, so a refusal is due even if the header reads as unbilled by now. The mark
    // makes quoteState see a sale: on the Sale road, two empty fields still give the text about a
    // sale already made. The NF-e road gets its text from the fallback below.
    if (m_road != Road::Nfe && now.codvenda.isEmpty() && now.codnf.isEmpty())
        now.codvenda = QStringLiteral("?");
    // A bare run that only lends its quoteState; nothing is billed with it.
    Run shown(m_c, m_road);
    shown.m_quote = now;
    return shown.quoteState().value_or(
        warning(QStringLiteral("Atenção!"), QStringLiteral("Nota Fiscal já emitida!")));
}

// Later steps depend on both checks: the descriptor takes the first or last instalment without
// testing for an empty plan, and bill counts a kind it has not matched as a boleto.
std::optional<Refusal> Run::paymentRows() const
{
    const QString title = QStringLiteral("Atenção!");
    if (m_quote.instalments.isEmpty())
        return warning(title, QStringLiteral(" Defina as Formas de Pagamento!"));
    // An empty kind, or one the billing does not know: its money would vanish.
    int invalid = 0;
    for (const QuoteInstalment &row : m_quote.instalments) {
        const QString &t = row.tipo;
        if (t != kDinheiro && t != kChequeAv && t != kChequeAp && t != kDebito && t != kCredito
            && t != kCarteira && t != kBoleto)
            ++invalid;
    }
    if (invalid > 0)
        return warning(title, QStringLiteral("Existe ") + QString::number(invalid)
                                  + QStringLiteral(" Formas de Pagamento Inválida!"));
    return std::nullopt;
}

// Needs m_config, so readConfig must run first. Either the user's own register or the log-in
// places the shared dataset on a row, and that row is then checked and kept as the billing's
// register.
std::optional<Refusal> Run::cashRegister()
{
    const bool defaultRegister = m_config.defaultRegister
                                 && (m_road == Road::Nfe || m_road == Road::Coupon);
    const Refusal closed = warning(QStringLiteral("Atenção"),
                                   QStringLiteral("Este caixa está fechado! Favor verificar..."));
    db::Dataset &registers = *m_c.registers;
    if (defaultRegister) {
        // The logged-in user's own register, not whatever row the shared dataset stands on.
        const QString own = db::scalar(
                                m_db,
                                QStringLiteral("select COD_CAIXA from c000003 where CODIGO = ?"),
                                {m_c.user})
                                .toString()
                                .trimmed();
        if (own.isEmpty())
            return warning(QStringLiteral("Atenção"),
                           QStringLiteral("Voce não possui um caixa padrão! Favor verificar com o "
                                          "Administrador!"));
        // Refreshed first, because a dataset left open may hold old rows.
        if (registers.isOpen())
            registers.refresh();
        // The dataset may be closed or hold a selection without this register. It is then reopened
        // over all of c000045, and the second locate below decides.
        if (!registers.isOpen() || !registers.locate(QStringLiteral("CODIGO"), own)) {
            registers.close();
            registers.clearParams();
            registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
            registers.open();
        }
        if (!registers.locate(QStringLiteral("CODIGO"), own))
            return closed;
    } else if (!m_c.autenticaCaixa || !m_c.autenticaCaixa(QStringLiteral("Pedido de Venda"), 0)) {
        return Refusal{dialogs::Icon::Critical, QStringLiteral("Aviso"),
                       QStringLiteral("Não autorizado!")};
    }
    // The state is read again from the database by the register's code, not taken from the
    // dataset's row, which may be older than the last closing.
    const cash::CurrentRegister current(m_db, registers);
    const cash::RegisterRow row = cash::readRegister(m_db, current.code());
    if (!row.found || row.state != cash::Aberto)
        return closed;
    m_register = row.code;
    return std::nullopt;
}

// Builds the sale from the loaded quote, with m_saleCode, m_register, m_now and m_paid already
// set. It runs before the unit of work, so the fiscal number is still empty here and is filled in
// by the writer's first callback.
sales::SaleDescriptor Run::descriptor() const
{
    using sales::SaleVariant;
    sales::SaleDescriptor sale;
    sale.variant = m_road == Road::Sale          ? SaleVariant::QuoteSale
                   : m_road == Road::SaleInvoice ? SaleVariant::QuoteInvoice
                   : m_road == Road::Nfe         ? SaleVariant::QuoteNfe
                   : m_road == Road::Return      ? SaleVariant::QuoteReturn
                                                 : SaleVariant::QuoteCoupon;
    sales::SaleDescriptorHeader &h = sale.header;
    h.saleCode = m_saleCode;
    h.saleDate = m_now.date();
    h.moment = m_now;
    h.customer = m_quote.codcliente;
    h.customerName = m_customerName;
    h.seller = m_quote.codvendedor;
    h.saleCash = m_register;
    h.coupon = m_c.numeroCupom;
    h.mode = m_c.natoperacao;
    h.quote = m_quote.codigo;
    h.fiscalNumber = m_number;
    // The receivables count from the quote's date, not from the day of billing.
    h.receivablesDate = m_quote.data;

    sales::PaymentSplit &p = sale.payments;
    p.subtotal = m_quote.subtotal;
    p.desconto = m_quote.desconto;
    p.acrescimo = m_quote.acrescimo;
    p.total = m_quote.total;
    // A return collects nothing, so its split keeps only the totals and it gets no instalments or
    // down payment.
    if (m_road != Road::Return) {
        p.dinheiro = m_paid.dinheiro;
        p.chequeav = m_paid.chequeav;
        p.chequeap = m_paid.chequeap;
        p.cartaodeb = m_paid.cartaodeb;
        p.cartaocred = m_paid.cartaocred;
        p.crediario = m_paid.crediario;
        p.boleto = m_paid.boleto;
        for (const QuoteInstalment &row : m_quote.instalments)
            sale.instalments << receivables::PlanRow{row.prestacao, row.vencimento, row.valor,
                                                     row.documento, row.tipo};
        // The NF-e road takes the first instalment as the down payment, the others the last. With
        // a plan of DINHEIRO and then BOLETO BANCÁRIO, the NF-e sale gets DINHEIRO and a plain
        // sale gets BOLETO BANCÁRIO.
        const QuoteInstalment &down = m_road == Road::Nfe ? m_quote.instalments.first()
                                                          : m_quote.instalments.last();
        sale.downPaymentKind = down.tipo;
        sale.downPaymentDue = down.vencimento;
    }
    sale.pis = m_branch.pis;
    sale.cofins = m_branch.cofins;

    const bool byPosition = m_road == Road::Nfe || m_road == Road::Coupon;
    int written = 0;
    for (int i = 0; i < m_quote.items.size(); ++i) {
        const QuoteItem &item = m_quote.items[i];
        const ProductFacts &product = m_products[i];
        sales::SaleLine line;
        line.item = QString::number(byPosition ? i + 1 : written + 1);
        line.codproduto = item.codproduto;
        line.produto = item.produto;
        line.qtde = item.qtde;
        line.unitario = item.unitario;
        line.total = item.total;
        line.desconto = item.desconto;
        line.acrescimo = item.acrescimo;
        line.tipo = sales::Plain;
        // Only the coupon carries the item's own type, serial and grid code; on the other roads
        // the lines stay Plain.
        if (m_road == Road::Coupon) {
            line.tipo = item.tipo;
            line.serial = item.serial;
            line.codgrade = item.codgrade;
            // The unit is tested first, so the query runs only for OS items. An OS item whose code
            // is not in c000011 goes on as a product below.
            const bool service
                = isService(item)
                  && db::scalar(m_db,
                                QStringLiteral("select count(*) from c000011 where CODIGO = ?"),
                                {item.codproduto})
                             .toInt()
                         > 0;
            if (service) {
                // A service lowers no stock and carries no product's fiscal fields.
                line.movimento = 99;
                line.numeracao = QStringLiteral("OS");
                line.tipo = sales::Plain;
                line.serial.clear();
                line.codgrade.clear();
                sale.items << line;
                continue;
            }
        }
        // Without product facts there is no unit, rate or CST to write, so the item gets no sale
        // line.
        if (!product.found)
            continue;
        line.numeracao = product.unidade;
        line.aliquota = product.aliquota;
        line.cst = product.cst;
        line.codsubgrupo = product.codsubgrupo;
        line.codbarras = product.codbarra;
        line.piscofins = product.piscofins;
        line.lote = item.lote;
        line.usaLote = product.usaLote;
        // Returns are booked with movement 22; other product lines keep the default of SaleLine.
        if (m_road == Road::Return)
            line.movimento = 22;
        sale.items << line;
        ++written;
    }
    return sale;
}

// Test and mark are one update, so two billings cannot both win. If two workstations pass
// quoteState together, the second update finds CODVENDA filled, touches no row and throws, which
// abandons its unit of work. It must come before the other writes, so that the loser has nothing
// to take back.
void Run::claim()
{
    QSqlQuery q;
    if (selling())
        q = db::exec(m_db,
                     QStringLiteral("update c000056 set CODVENDA = ? where CODIGO = ? and "
                                    "coalesce(CODVENDA, '') = '' and coalesce(CODNF, '') = ''"),
                     {m_saleCode, m_quote.codigo});
    else
        q = db::exec(m_db,
                     QStringLiteral("update c000056 set CODNF = '' where CODIGO = ? and "
                                    "coalesce(CODNF, '') = '' and CODVENDA = ?"),
                     {m_quote.codigo, m_quote.codvenda});
    if (q.numRowsAffected() != 1)
        throw QuoteTaken();
    hook(QStringLiteral("first"));
}

// Runs after claim in the same unit of work, so the number, the invoice and the quote's mark stand
// or fall together. It completes the prepared draft with the code and the number, which the draft
// could not know.
void Run::writeInvoice()
{
    const QString model = m_road == Road::Nfe ? QStringLiteral("55") : QStringLiteral("01");
    m_number = invoicing::InvoiceNumbering(m_db).take({QStringLiteral("000001"), m_proposal,
                                                       m_typed, model, m_branch.series,
                                                       m_invoiceCode, true});
    // A copy, so that m_invoice stays as it was built if the unit of work runs again.
    QVariantMap header = m_invoice.header;
    header.insert(QStringLiteral("CODIGO"), m_invoiceCode);
    header.insert(QStringLiteral("NUMERO"), m_number);
    invoicing::InvoiceStore(m_db, m_c.codes).insertHeader(header);
    // The items by the invoice tables' own column rules, in one prepared statement. They take
    // no record code of their own (nothing finds an invoice item by it), which spares a
    // committed counter step per item inside the billing.
    QSqlQuery items;
    QStringList names;
    for (const invoicing::InvoiceItem &item : m_invoice.items) {
        QVariantMap columns = invoicing::itemColumns(item);
        columns.insert(QStringLiteral("CODNOTA"), m_invoiceCode);
        // The keys of the map come sorted, so equal column sets give equal lists and the statement
        // is prepared again only when an item brings other columns. The first item always prepares
        // it, as names starts empty.
        if (names != columns.keys()) {
            names = columns.keys();
            QStringList marks(names.size(), QStringLiteral("?"));
            items = db::prepare(m_db, QStringLiteral("insert into c000062 (%1) values (%2)")
                                          .arg(names.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", "))));
        }
        QVariantList values;
        // Bound in the order of names, which is the order of the columns in the prepared insert.
        for (const QString &name : names)
            values << columns.value(name);
        db::bindAndExec(items, values);
    }
    // CODNF takes the invoice's number, not its record code, and from here on quoteState sees the
    // quote as invoiced.
    db::exec(m_db, QStringLiteral("update c000056 set CODNF = ? where CODIGO = ?"),
             {m_number, m_quote.codigo});
    if (m_road == Road::Nfe) {
        // The NF-e states how it was paid: the quote's plan by kind (its receivables are the
        // sale's, so none is written here).
        const PaidByKind &p = m_paid;
        // Sight and post-dated cheques share one column, so 30.00 and 70.00 are stored as 100.00.
        // The credit card comes before the debit card here, the reverse of PaidByKind, so keep the
        // values in step with the column list.
        db::exec(m_db,
                 QStringLiteral("insert into c000061_1 (CODIGO, CODNOTA, FORMA_DINHEIRO, "
                                "FORMA_CHEQUE, FORMA_CARTAO_CRED, FORMA_CARTAO_DEB, "
                                "FORMA_CREDIARIO, FORMA_BOLETO, FORMA_CONVENIO, FORMA_OUTROS, "
                                "TOTAL, TROCO, DESCONTO, ACRESCIMO) values (?, ?, ?, ?, ?, ?, ?, "
                                "?, 0, 0, ?, 0, ?, ?)"),
                 {m_c.codes(invoicing::InvoiceStore::kPaymentCounter), m_invoiceCode, p.dinheiro,
                  text::roundToCents(p.chequeav + p.chequeap), p.cartaocred, p.cartaodeb,
                  p.crediario, p.boleto, text::roundToCents(m_quote.total),
                  text::roundToCents(m_quote.desconto), text::roundToCents(m_quote.acrescimo)});
    }
}

// One cheque form for every post-dated cheque (the second opening added nothing), opened once
// the sale's rows stand so that it shows the sale; its cheques are written with them.
void Run::writeCheques(db::Transaction &tx)
{
    // The list is created even when no form opens. That marks the question as asked, so a repeated
    // unit of work saves the same cheques without asking the user again.
    if (!m_cheques) {
        m_cheques.emplace();
        // Only post-dated cheques call for the form; cheques at sight do not.
        if (m_c.openForm && m_road != Road::Return && m_config.cheques
            && !text::Money(m_paid.chequeap).isZero()) {
            AfterCommitForm form{AfterCommitForm::Kind::Cheque, m_paid.chequeap,
                                 m_quote.codcliente, m_saleCode};
            // Points into this run's own list, which is saved as soon as openForm returns, so the
            // form must have filled it by then.
            form.held = &*m_cheques;
            m_c.openForm(form);
        }
    }
    bank::ChequePortfolio portfolio(m_db, m_c.codes);
    for (const bank::Cheque &cheque : *m_cheques)
        portfolio.save(tx, cheque);
}

// Runs with the billing already committed, so a kd::Error from the local database becomes a
// message in the outcome while billed stays true.
void Run::afterCommit(BillingOutcome &out)
{
    // The print lines live in the workstation's own database, outside the billing.
    if (invoicing() && m_c.local && m_c.local->isOpen()) {
        try {
            // The old lines go and the new ones come in one transaction, so the print table is
            // committed with the whole new set.
            db::Transaction tx(*m_c.local);
            db::exec(*m_c.local, QStringLiteral("delete from cl00004"));
            // The second argument is the quote's net discount: a subtotal of 100.00 and a total of
            // 95.00 pass 5.00, and a net surcharge passes a negative amount.
            for (const QVariantMap &line :
                 invoiceLines(m_invoice, m_quote.subtotal - m_quote.total)) {
                QStringList names, marks;
                QVariantList values;
                for (auto it = line.cbegin(); it != line.cend(); ++it) {
                    names << it.key();
                    marks << QStringLiteral("?");
                    values << it.value();
                }
                db::exec(
                    *m_c.local,
                    QStringLiteral("insert into cl00004 (%1) values (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
            }
            tx.commit();
        } catch (const kd::Error &e) {
            out.refusal = warning(QStringLiteral("Atenção"),
                                  QStringLiteral("O orçamento foi faturado, mas as linhas de "
                                                 "impressão da nota não foram gravadas: ")
                                      + e.text());
        }
    }
    // Without a form function, or on a return, which has no payments, no card form opens.
    if (!m_c.openForm || m_road == Road::Return || !selling())
        return;
    if (m_config.cards && (m_road == Road::SaleInvoice || m_road == Road::Nfe)) {
        // One form for each card kind with money in it, credit first: 80.00 on credit and 20.00 on
        // debit open two forms.
        for (double amount : {m_paid.cartaocred, m_paid.cartaodeb})
            if (!text::Money(amount).isZero())
                m_c.openForm(
                    {AfterCommitForm::Kind::Card, amount, m_quote.codcliente, m_saleCode});
    }
}

// The order matters: the quote's state and plan are checked before the operator is asked to log
// in, and the questions to the user and the invoice draft come before the unit of work, so no sale
// row waits on the number dialog. Database failures up to the commit end as a refusal with the
// error's text.
BillingOutcome Run::bill(const QString &code, const QString &typed, const QStringList &remarks)
{
    BillingOutcome out;
    // Fills the shared outcome and returns a copy; billed is still false at this point.
    auto refused = [&out](Refusal r) {
        out.refusal = std::move(r);
        return out;
    };
    try {
        m_quote = QuoteStore(m_db, m_c.codes).load(code);
        if (m_quote.codigo.isEmpty())
            return refused(
                warning(QStringLiteral("Atenção!"), QStringLiteral("Orçamento não encontrado!")));
        if (auto r = quoteState())
            return refused(*r);
        if (auto r = paymentRows())
            return refused(*r);
        m_config = readConfig(m_db);
        if (auto r = cashRegister())
            return refused(*r);
        if (m_config.cadastro != QLatin1String("NORMAL")
            && m_config.cadastro != QLatin1String("FARMA"))
            return refused(warning(QStringLiteral("Atenção!"), productRegisterText()));
        if (m_road == Road::Nfe) {
            for (const QuoteItem &item : m_quote.items)
                if (isService(item))
                    return refused(warning(QStringLiteral("Atenção!"), servicesOnNfeText()));
        }

        m_branch = readBranch(m_db);
        m_now = m_c.clock();
        m_remarks = remarks;
        QSqlQuery customer = db::exec(
            m_db, QStringLiteral("select NOME, UF from c000007 where CODIGO = ?"),
            {m_quote.codcliente});
        if (customer.next()) {
            m_customerName = customer.value(0).toString();
            m_customerUf = customer.value(1).toString().trimmed();
        }
        m_products = readProducts(m_db, m_quote.items);
        for (const QuoteInstalment &row : m_quote.instalments) {
            // The last branch stands for BOLETO BANCÁRIO without naming it, which holds because
            // paymentRows has turned away unknown kinds.
            double *kind = row.tipo == kDinheiro   ? &m_paid.dinheiro
                           : row.tipo == kChequeAv ? &m_paid.chequeav
                           : row.tipo == kChequeAp ? &m_paid.chequeap
                           : row.tipo == kDebito   ? &m_paid.cartaodeb
                           : row.tipo == kCredito  ? &m_paid.cartaocred
                           : row.tipo == kCarteira ? &m_paid.crediario
                                                   : &m_paid.boleto;
            *kind += row.valor;
        }
        m_paid.roundToCents();

        if (invoicing()) {
            m_proposal = invoicing::InvoiceNumbering(m_db).proposal(QStringLiteral("000001"));
            // The proposal stands unless the dialog or the caller of a return gives another
            // number. On the NF-e road it is never replaced.
            m_typed = m_proposal;
            if (m_road == Road::SaleInvoice && m_c.invoiceNumber) {
                const std::optional<QString> chosen = m_c.invoiceNumber(m_proposal);
                // Cancelling gives an outcome neither billed nor refused, which lets the caller
                // stay silent.
                if (!chosen)
                    return out; // the user stopped the road
                m_typed = *chosen;
            } else if (m_road == Road::Return) {
                // A typed number is padded to six digits: "123" becomes "000123". A longer one is
                // kept whole, and a blank one falls back to the proposal.
                m_typed = typed.trimmed().isEmpty() ? m_proposal
                                                    : typed.trimmed().rightJustified(6, u'0');
            }
            InvoiceInput in;
            in.road = m_road == Road::Nfe      ? InvoiceRoad::Nfe
                      : m_road == Road::Return ? InvoiceRoad::Return
                                               : InvoiceRoad::SaleInvoice;
            in.quote = m_quote;
            in.products = m_products;
            in.customer = m_quote.codcliente;
            in.customerUf = m_customerUf;
            in.branchUf = m_branch.uf;
            in.simples = m_branch.simples;
            // A return takes the return CFOPs from the configuration, the two other invoice roads
            // the sale ones; both the inside and the outside code are handed over along with the
            // two states.
            in.cfopInside = m_road == Road::Return ? m_config.returnInside : m_config.saleInside;
            in.cfopOutside = m_road == Road::Return ? m_config.returnOutside
                                                    : m_config.saleOutside;
            in.natureza = m_c.natoperacao;
            in.series = m_branch.series;
            in.usaNfe = m_c.usaNfe == QLatin1String("1");
            in.remarks = m_remarks;
            in.now = m_now;
            m_invoice = buildInvoice(in);
            m_invoiceCode = m_c.codes(QStringLiteral("000061"));
        }

        if (selling()) {
            m_saleCode = m_c.codes(QStringLiteral("000048"));
            cash::CurrentRegister current(m_db, *m_c.registers);
            sales::SaleWriter writer(m_db, current, m_c.codes);
            // This callback must stay first: it claims the quote before any sale row exists, and
            // the number granted to the invoice has to reach the header before the writer stores
            // the sale.
            writer.setFirstInUnitOfWork([this](db::Transaction &, sales::SaleDescriptor &sale) {
                // A repeated unit of work must not carry the number of the abandoned attempt; on
                // roads without an invoice it stays empty.
                m_number.clear();
                claim();
                if (invoicing())
                    writeInvoice();
                sale.header.fiscalNumber = m_number;
            });
            // Indexed by the writer's Step value, so the names must follow the order of that enum
            // and cover each of its steps.
            static const char *const steps[] = {"CashRows", "SaleRow", "Movements"};
            writer.setStepHook(
                [this](sales::SaleWriter::Step s) { hook(QString::fromLatin1(steps[int(s)])); });
            // The cheques need the sale's rows in place and still belong to the same unit of work,
            // so a failure while saving them takes the sale and the invoice back too.
            writer.setInsideUnitOfWork([this](db::Transaction &tx) {
                writeCheques(tx);
                hook(QStringLiteral("last"));
            });
            writer.write(descriptor());
        } else {
            stock::retryOnConflict(m_db, [this] {
                m_number.clear();
                db::Transaction tx(m_db);
                claim();
                writeInvoice();
                hook(QStringLiteral("last"));
                tx.commit();
            });
        }
    } catch (const QuoteTaken &) {
        // This handler must stand before the one for kd::Error, which would otherwise catch
        // QuoteTaken as well.
        return refused(takenRefusal());
    } catch (const kd::Error &e) {
        return refused(Refusal{dialogs::Icon::Critical, QStringLiteral("Erro"), e.text()});
    }
    out.billed = true;
    out.saleCode = m_saleCode;
    out.invoiceCode = m_invoiceCode;
    out.invoiceNumber = m_number;
    // Called last, with the outcome already marked as billed, so that it can only add a message.
    afterCommit(out);
    return out;
}

} // namespace

QuoteSale::QuoteSale(BillingContext context)
    : m_context(std::move(context))
{
}

// A new Run for each call, so nothing from an earlier quote remains in the sums, codes or cheques.
// The other bill methods do the same.
BillingOutcome QuoteSale::bill(const QString &quote)
{
    return Run(m_context, Road::Sale).bill(quote);
}

QuoteSaleWithInvoice::QuoteSaleWithInvoice(BillingContext context)
    : m_context(std::move(context))
{
}

// The only road that opens the invoice-number dialog; if the user cancels it, nothing is written.
BillingOutcome QuoteSaleWithInvoice::bill(const QString &quote)
{
    return Run(m_context, Road::SaleInvoice).bill(quote);
}

QuoteNfeInvoice::QuoteNfeInvoice(BillingContext context)
    : m_context(std::move(context))
{
}

// Takes the proposed number without asking and refuses quotes with service items.
BillingOutcome QuoteNfeInvoice::bill(const QString &quote)
{
    return Run(m_context, Road::Nfe).bill(quote);
}

QuoteReturnInvoice::QuoteReturnInvoice(BillingContext context)
    : m_context(std::move(context))
{
}

// A blank number means the proposal is used. The remarks go into the invoice draft as given.
BillingOutcome QuoteReturnInvoice::bill(const QString &quote, const QString &number,
                                        const QStringList &remarks)
{
    return Run(m_context, Road::Return).bill(quote, number, remarks);
}

// Gives three entries in either case, so a caller can fill three fields without checking the
// length. They are blank when none of the quote's items matches a product, for instance when it
// holds services alone.
QStringList QuoteReturnInvoice::offeredRemarks(db::Connection &connection, const QString &quote)
{
    const QVariant products = db::scalar(
        connection,
        QStringLiteral("select count(*) from c000057 i join c000025 p on p.CODIGO = i.CODPRODUTO "
                       "where i.CODORCAMENTO = ?"),
        {quote});
    if (products.toInt() == 0)
        return {QString(), QString(), QString()};
    return {QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP"),
            QStringLiteral("OPTANTE PELO SIMPLES NACIOMAL"),
            QStringLiteral("NAO GERA DIREITO A CREDITO FISCAL DE ICMS , DE ISS E DE IPI")};
}

QuoteCouponSale::QuoteCouponSale(BillingContext context)
    : m_context(std::move(context))
{
}

// The road that keeps serials and grid codes and writes service lines; it uses the user's own
// register when the configuration says so.
BillingOutcome QuoteCouponSale::bill(const QString &quote)
{
    return Run(m_context, Road::Coupon).bill(quote);
}

} // namespace kd::quotes::billing
