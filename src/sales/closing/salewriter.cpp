/*
 * Writes a closed sale into the database in one transaction and hands back what its printouts
 * need. write() saves the cheques, then follows one of two roads: writeExchange for the exchange
 * variants, or writeSale, which obeys a SaleRules table picked by variant. Cash rows come first,
 * then receivables, the sale row and the stock movements, because the sale row reads
 * m_financeCode, which writeFinance sets while the cash rows are written. The transaction body can
 * run again after a stock conflict, so each try starts from a fresh copy of the descriptor. The
 * print data is gathered after the commit.
 */
#include "sales/closing/salewriter.h"
#include "catalogue/product/productrepository.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "sales/counter/reservations.h"
#include "salesdocs/printing/saleprintdata.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"
#include "treasury/bank/chequeportfolio.h"
#include "treasury/cards/cardreceivables.h"
#include "treasury/cash/cashmovementwriter.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace kd::sales {

namespace {

// Used by printContext, where a read that fails after the commit is logged instead of thrown.
Q_LOGGING_CATEGORY(saleWriterLog, "kardomir.sales.writer")

bool nonZero(double value)
{
    // Goes through Money, so what counts as zero is decided as it is for the payment amounts and
    // not by comparing a raw double.
    return !text::Money(value).isZero();
}

// Shortens text to the width its column is given here, such as 10 for a coupon number or 50 for
// the observation. Shorter text comes back unchanged.
QString cut(const QString &text, int width)
{
    return text.left(width);
}

// For these variants writeSaleRow stores the fiscal number in place of the coupon and leaves
// RETIRADO null. A new quote variant has to be added here as well as in rulesOf.
bool isQuote(SaleVariant variant)
{
    return variant == SaleVariant::QuoteSale || variant == SaleVariant::QuoteInvoice
           || variant == SaleVariant::QuoteNfe || variant == SaleVariant::QuoteReturn
           || variant == SaleVariant::QuoteCoupon;
}

// These variants take the writeExchange road in write(), and writeMovements drops the sign of
// their quantities and totals.
bool isExchange(SaleVariant variant)
{
    return variant == SaleVariant::ExchangeZero || variant == SaleVariant::ExchangeCredit
           || variant == SaleVariant::ExchangeRefund;
}

// Builds the text of a cash row. For sale 000123 a plain sale gives "Venda No. 000123 - " and then
// the customer name. The name stands last, so when the caller cuts the text to the history length,
// the name is what gets shortened first.
QString historyOf(SaleRules::History history, const SaleDescriptor &sale)
{
    const QString tail = QStringLiteral("No. ") + sale.header.saleCode + QStringLiteral(" - ")
                         + sale.header.customerName;
    switch (history) {
    case SaleRules::History::Sale:
        return QStringLiteral("Venda ") + tail;
    case SaleRules::History::Credit:
        return QStringLiteral("Venda Crediario ") + tail;
    case SaleRules::History::Agreement:
        return QStringLiteral("Venda Convenio ") + tail;
    case SaleRules::History::Finance:
        return QStringLiteral("Venda Financeira ") + sale.finance.nome + u' ' + tail;
    // The finance company's name goes before the sale number, so a long one leaves less room for
    // the customer name after the cut.
    case SaleRules::History::Order:
        return QStringLiteral("O.S. ") + tail;
    case SaleRules::History::Slip:
        return QStringLiteral("Venda BOLETO ") + tail;
    }
    return tail;
}

} // namespace

// Gives the stock movement code of a line that brings none of its own. Goods going out give 2 and
// goods coming in give 7; for the remaining types the sale's mode decides between 24, 22 and the
// plain 2. writeMovements tests for 22 and 24 afterwards, so a change to these codes has to be
// made there too.
int movementOf(int tipo, const QString &mode)
{
    switch (tipo) {
    case Plain:
    case SerialSale:
    case GridSale:
    case ReservedSale:
    case SerialExchangeOut:
    case GridExchangeOut:
        return 2;
    case NegativeQuantity:
    case Returned:
    case SerialExchangeIn:
    case GridExchangeIn:
        return 7;
    default:
        // The supplier lines of a return to the supplier or a warranty shipment.
        if (mode == QLatin1String("garantia"))
            return 24;
        if (mode == QLatin1String("devolucao"))
            return 22;
        return 2;
    }
}

// Delegates to the constructor below, then takes the issuer's data and the number masks for the
// printouts. The code source keeps a reference to the module, so the module must outlive this
// writer.
SaleWriter::SaleWriter(frame::Tfrmmodulo &modulo)
    : SaleWriter(modulo.Conexao, cash::CurrentRegister(modulo),
                 [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
    m_issuer.nome = modulo.emitente_nome;
    m_issuer.fantasia = modulo.emitente_fantasia;
    m_issuer.endereco = modulo.emitente_endereco;
    m_issuer.cidade = modulo.emitente_cidade;
    m_issuer.cep = modulo.emitente_cep;
    m_issuer.telefone = modulo.emitente_telefone;
    m_issuer.cnpj = modulo.emitente_cnpj;
    m_issuer.ie = modulo.emitente_ie;
    m_mascaraValor = modulo.mascara_valor;
    m_mascaraQtde = modulo.mascara_qtde;
}

// Built this way, the writer has no issuer data and no masks. printContext then leaves the masks
// of the print context at their defaults.
SaleWriter::SaleWriter(db::Connection &connection, const cash::CurrentRegister &current,
                       CodeSource codes)
    : m_connection(connection)
    , m_current(current)
    , m_codes(std::move(codes))
{
}

// Tells the hook, when there is one, which stage has been reached. It is called inside the open
// transaction, so the same step can be reported again on a later try, and an exception from the
// hook ends the try before the commit.
void SaleWriter::step(Step s)
{
    if (m_hook)
        m_hook(s);
}

// Runs the whole closing as one unit: either everything up to the commit is kept or the exception
// reaches the caller.
salesdocs::SalePrintContext SaleWriter::write(const SaleDescriptor &input)
{
    // The instalments are rounded to cents once, before anything is written, so the receivables
    // and the printouts work from the same amounts.
    SaleDescriptor sale = input;
    for (receivables::PlanRow &row : sale.instalments)
        row.valor = text::roundToCents(row.valor);

    db::Connection &connection = m_connection;
    // Set to zero first because the assignment below happens only if the retry loop returns. When
    // it throws, the count stays at 0.
    m_conflicts = 0;
    // Lives outside the lambda because the printouts need the descriptor as the last try left it.
    SaleDescriptor written = sale;
    m_conflicts = stock::retryOnConflict(connection, [&] {
        // A finance code drawn by an earlier try belongs to a row that was not committed, so it
        // must not reach the next try.
        m_financeCode.clear();
        // Opened inside the lambda, so each try has a transaction of its own.
        db::Transaction tx(connection);
        // Starts again from the rounded input, so changes that m_first makes to the descriptor on
        // one try do not pile up on the next.
        written = sale;
        if (m_first)
            m_first(tx, written);
        // Comes before the choice of road, so cheques are saved for exchanges as well as for
        // sales.
        writeCheques(tx, written);
        if (isExchange(written.variant))
            writeExchange(tx, written);
        else
            writeSale(tx, written, rulesOf(written.variant));
        // Runs when the rows are written but not yet committed, so what it writes through this
        // transaction stands or falls with the sale.
        if (m_inside)
            m_inside(tx);
        tx.commit();
    });
    // Reached only after a commit. It takes the written copy, not the input, so the printouts
    // agree with the rows.
    return printContext(written);
}

// Returns the fixed table that steers writeSale and writeMovements for a variant. The tables are
// function statics, built once on the first call, so the reference stays valid after the return.
// The order of cashKinds is the order in which the cash rows are written.
const SaleRules &rulesOf(SaleVariant variant)
{
    using H = SaleRules::History;
    // The counter sale leaves the receivables setting at the SaleRules default and switches on the
    // card and delivery rows.
    static const SaleRules counter = [] {
        SaleRules r;
        r.cashKinds = {{3, &PaymentSplit::dinheiro, H::Sale},
                       {5, &PaymentSplit::chequeav, H::Sale},
                       {6, &PaymentSplit::chequeap, H::Sale},
                       {7, &PaymentSplit::cartaocred, H::Sale},
                       {8, &PaymentSplit::cartaodeb, H::Sale},
                       {4, &PaymentSplit::crediario, H::Credit},
                       {40, &PaymentSplit::convenio, H::Agreement},
                       {42, &PaymentSplit::financeira, H::Finance}};
        r.couponModel = QStringLiteral("2D");
        r.pisCofins = true;
        r.cardsAndDeliveries = true;
        return r;
    }();
    // Only writeMovements reads this table. writeExchange writes its own cash row and sale row, so
    // no cash kinds are listed here.
    static const SaleRules exchange = [] {
        SaleRules r;
        r.movementNumber = SaleRules::MovementNumber::SaleCode;
        return r;
    }();
    // Store credit and agreements get the plain "Venda" history here, unlike at the counter. The
    // receivables wait until the cash rows are done and are numbered afresh from 1.
    static const SaleRules presale = [] {
        SaleRules r;
        r.cashKinds = {
            {3, &PaymentSplit::dinheiro, H::Sale},       {5, &PaymentSplit::chequeav, H::Sale},
            {6, &PaymentSplit::chequeap, H::Sale},       {7, &PaymentSplit::cartaocred, H::Sale},
            {8, &PaymentSplit::cartaodeb, H::Sale},      {40, &PaymentSplit::convenio, H::Sale},
            {42, &PaymentSplit::financeira, H::Finance}, {4, &PaymentSplit::crediario, H::Sale}};
        r.receivables = SaleRules::Receivables::AfterCashRows;
        r.renumberInstalments = true;
        r.movementNumber = SaleRules::MovementNumber::SaleCode;
        r.couponModel = QStringLiteral("2D");
        r.lastDate = SaleRules::LastDate::ProductSale;
        return r;
    }();
    // Has no cash kind for agreements or finance, so those amounts give no cash row and no finance
    // row. It draws stock from grid cells, and fiscalSale marks the sale as fiscal even when the
    // coupon is empty.
    static const SaleRules presaleShop = [] {
        SaleRules r;
        r.cashKinds = {
            {3, &PaymentSplit::dinheiro, H::Sale},  {5, &PaymentSplit::chequeav, H::Sale},
            {6, &PaymentSplit::chequeap, H::Sale},  {7, &PaymentSplit::cartaocred, H::Sale},
            {8, &PaymentSplit::cartaodeb, H::Sale}, {4, &PaymentSplit::crediario, H::Sale}};
        r.receivables = SaleRules::Receivables::AfterCashRows;
        r.renumberInstalments = true;
        r.movementNumber = SaleRules::MovementNumber::SaleCode;
        r.couponModel = QStringLiteral("2D");
        r.lastDate = SaleRules::LastDate::None;
        r.fiscalSale = true;
        r.gridCells = true;
        return r;
    }();
    // A service order has cash kinds of its own, 18 to 23, and switches off the sale row, the
    // stock movements and the last date. What it mainly leaves behind is cash rows and
    // receivables.
    static const SaleRules order = [] {
        SaleRules r;
        r.cashKinds = {
            {18, &PaymentSplit::dinheiro, H::Order},  {20, &PaymentSplit::chequeav, H::Order},
            {21, &PaymentSplit::chequeap, H::Order},  {22, &PaymentSplit::cartaocred, H::Order},
            {23, &PaymentSplit::cartaodeb, H::Order}, {19, &PaymentSplit::crediario, H::Order}};
        r.receivables = SaleRules::Receivables::ServiceOrder;
        r.saleRow = false;
        r.stockMovements = false;
        r.lastDate = SaleRules::LastDate::None;
        return r;
    }();
    // The quote roads: the kinds in the quote's order, bank slips apart from store credit.
    static const auto quote = [](const QString &creditPrefix, const QString &couponModel) {
        SaleRules r;
        // Kind 4 is listed twice, for store credit and for bank slips. A quote paid with both gets
        // two cash rows of that kind, told apart by their history, "Venda" and "Venda BOLETO".
        r.cashKinds = {
            {3, &PaymentSplit::dinheiro, H::Sale},   {5, &PaymentSplit::chequeav, H::Sale},
            {6, &PaymentSplit::chequeap, H::Sale},   {8, &PaymentSplit::cartaodeb, H::Sale},
            {7, &PaymentSplit::cartaocred, H::Sale}, {4, &PaymentSplit::crediario, H::Sale},
            {4, &PaymentSplit::boleto, H::Slip}};
        r.receivables = SaleRules::Receivables::Quote;
        r.quoteReceivables.creditPrefix = creditPrefix;
        r.movementNumber = SaleRules::MovementNumber::Quote;
        r.couponModel = couponModel;
        r.pisCofins = true;
        r.saleNumber = SaleRules::SaleNumber::SaleCode;
        r.cfop = QStringLiteral("5403");
        r.lots = true;
        return r;
    };
    // The first argument is put before the codes of store credit instalments: sale 000123 gets
    // "CR000123/01" here and "000123/01" for the quote invoice below.
    static const SaleRules quoteSale = quote(QStringLiteral("CR"), {});
    static const SaleRules quoteInvoice = quote({}, QStringLiteral("NF"));
    // Store credit and bank slips share one running number here, where the other quote roads count
    // them apart.
    static const SaleRules quoteNfe = [&] {
        SaleRules r = quote(QStringLiteral("CR"), {});
        r.quoteReceivables.sharedNumber = true;
        r.quoteReceivables.emailDown = r.quoteReceivables.emailInstalment = 0;
        r.productName = true;
        r.lots = false;
        return r;
    }();
    // With no cash kinds, the loop in writeSale does nothing, and AfterTheirKind writes
    // receivables only from inside that loop. A return therefore leaves neither cash rows nor
    // receivables, while the sale row and the movements are still written.
    static const SaleRules quoteReturn = [&] {
        SaleRules r = quote(QStringLiteral("CR"), QStringLiteral("NF"));
        r.cashKinds.clear();
        r.receivables = SaleRules::Receivables::AfterTheirKind;
        r.lastDate = SaleRules::LastDate::None;
        r.lots = false;
        return r;
    }();
    // NRVENDA takes the quote's number here, where the other quote roads put the sale code.
    static const SaleRules quoteCoupon = [&] {
        SaleRules r = quote(QStringLiteral("CR"), {});
        r.quoteReceivables.emailDown = 1;
        r.quoteReceivables.emailInstalment = 0;
        r.saleNumber = SaleRules::SaleNumber::Quote;
        r.productName = true;
        r.lots = false;
        return r;
    }();
    switch (variant) {
    case SaleVariant::QuoteSale:
        return quoteSale;
    case SaleVariant::QuoteInvoice:
        return quoteInvoice;
    case SaleVariant::QuoteNfe:
        return quoteNfe;
    case SaleVariant::QuoteReturn:
        return quoteReturn;
    case SaleVariant::QuoteCoupon:
        return quoteCoupon;
    case SaleVariant::Counter:
        return counter;
    case SaleVariant::ServiceOrder:
        return order;
    case SaleVariant::PreSale:
        return presale;
    case SaleVariant::PreSaleShop:
        return presaleShop;
    // The three exchange variants fall through to the shared table returned at the end.
    case SaleVariant::ExchangeZero:
    case SaleVariant::ExchangeCredit:
    case SaleVariant::ExchangeRefund:
        break;
    }
    return exchange;
}

// Saves each cheque within the caller's transaction, so a later failure in the closing takes the
// cheques back too. A sale without cheques writes nothing here.
void SaleWriter::writeCheques(db::Transaction &tx, const SaleDescriptor &sale)
{
    bank::ChequePortfolio portfolio(m_connection, m_codes);
    for (const bank::Cheque &cheque : sale.cheques)
        portfolio.save(tx, cheque);
}

// Works through the stages in a fixed order and reports each one through step(). The rules decide
// what a stage writes, but the steps are reported even when a stage had nothing to do.
void SaleWriter::writeSale(db::Transaction &tx, const SaleDescriptor &sale, const SaleRules &rules)
{
    const PaymentSplit &p = sale.payments;
    const QString code = sale.header.saleCode;
    cash::CashMovementWriter cashRows(m_current, m_codes);
    // Looks only at store credit and agreements. A plan on a sale without either of them writes no
    // receivables under AfterCashRows.
    const bool planned = !p.crediario.isZero() || !p.convenio.isZero();
    for (const SaleRules::CashKind &kind : rules.cashKinds) {
        // The rule holds a pointer to a member of PaymentSplit, so one loop can read whichever
        // amount belongs to the kind.
        const text::Money amount = p.*kind.amount;
        // Skipping here also skips what hangs on the kind below: the receivables under
        // AfterTheirKind and the finance row. Receivables written after the loop do not depend on
        // sale.cashRows.
        if (amount.isZero() || !sale.cashRows)
            continue;
        cash::CashMovement row;
        row.kind = kind.movimento;
        row.amount = amount.toDouble();
        row.history = cut(historyOf(kind.history, sale), cash::CashMovementWriter::kHistoryLength);
        cashRows.write(tx, row);
        // Under this setting the receivables follow the cash row of store credit (4) or of an
        // agreement (40) at once, before the next kind.
        if (rules.receivables == SaleRules::Receivables::AfterTheirKind
            && (kind.movimento == 4 || kind.movimento == 40))
            writeReceivables(tx, sale, rules);
        else if (kind.movimento == 42)
            writeFinance(sale);
    }
    if (rules.receivables == SaleRules::Receivables::AfterCashRows && planned)
        writeReceivables(tx, sale, rules);
    // Cash alone does not bring a service order here. Only with store credit is its down payment
    // recorded among the receivables.
    if (rules.receivables == SaleRules::Receivables::ServiceOrder && !p.crediario.isZero())
        writeOrderReceivables(tx, sale);
    // Needs no test of the amounts: the method itself skips a zero down payment and writes nothing
    // for an empty plan.
    if (rules.receivables == SaleRules::Receivables::Quote)
        writeQuoteReceivables(tx, sale, rules);
    step(Step::CashRows);

    // Must come after the cash loop, because writeFinance sets the code this row stores for a
    // financed sale.
    if (rules.saleRow)
        writeSaleRow(sale);
    step(Step::SaleRow);

    if (rules.cardsAndDeliveries) {
        cards::CardReceivables cardRows(
            m_connection, [this](const QString &counter) { return m_codes(counter); });
        if (sale.registerCards) {
            // Asks for more than zero, not just other than zero, so a negative card amount
            // registers no receivable.
            if (p.cartaocred > text::Money())
                cardRows.writeSale(tx, {code, sale.header.customer, sale.header.saleDate,
                                        p.cartaocred.toDouble(), sale.credit.parts,
                                        sale.credit.card, cards::CardKind::Credito});
            if (p.cartaodeb > text::Money())
                cardRows.writeSale(tx, {code, sale.header.customer, sale.header.saleDate,
                                        p.cartaodeb.toDouble(), sale.debit.parts, sale.debit.card,
                                        cards::CardKind::Debito});
        }
        // Depends on its own switch, so deliveries are recorded even when the cards are not to be
        // registered.
        if (sale.recordDeliveries)
            salesdocs::recordDeliveries(m_connection, tx,
                                        {code, sale.header.customer, sale.header.saleDate},
                                        sale.deliveries);
    }

    if (rules.stockMovements)
        writeMovements(sale, rules);
    if (rules.lots)
        writeLots(sale);
    step(Step::Movements);

    // Comes after the last step is reported but still before the commit.
    writeLastDate(sale, rules);
}

// Writes the receivables of a quote: a paid row for the cash, then an open row for each instalment
// of a known kind. The codes are built here from prefix, sale code and number.
void SaleWriter::writeQuoteReceivables(db::Transaction &tx, const SaleDescriptor &sale,
                                       const SaleRules &rules)
{
    const QString code = sale.header.saleCode;
    const SaleRules::QuoteReceivables &q = rules.quoteReceivables;
    // Holds the fields shared by the rows. Each row starts as a copy of it, so a value set on one
    // does not reach the next.
    receivables::Instalment base;
    base.codvenda = code;
    base.codcliente = sale.header.customer;
    base.codvendedor = sale.header.seller;
    base.codcaixa = sale.header.saleCash;
    base.dataEmissao = sale.header.receivablesDate;
    base.numeroCupom = sale.header.fiscalNumber;
    receivables::InstalmentRepository repository(m_connection);
    // The down payment is stored as already received: with 50.00 in cash, valorOriginal and
    // valorPago are 50.00 and valorAtual is 0. Its code is the bare sale code, without prefix or
    // number.
    if (!sale.payments.dinheiro.isZero()) {
        receivables::Instalment down = base;
        down.codigo = code;
        down.documento = QStringLiteral("ENTRADA");
        down.dataVencimento = sale.downPaymentDue;
        down.valorOriginal = down.valorPago = sale.payments.dinheiro.toDouble();
        down.valorAtual = 0;
        down.tipo = sale.downPaymentKind;
        down.situacao = receivables::Recebida;
        down.emailEnviado = q.emailDown;
        repository.insert(tx, down);
    }
    // The plan's kinds are compared with these two texts exactly, accent included. An instalment
    // of another kind gets no row.
    const QString credit = QStringLiteral("CARTEIRA");
    const QString slip = QStringLiteral("BOLETO BANCÁRIO");
    // Pads the number to two digits, so prefix CR, sale 000123 and number 3 give "CR000123/03". A
    // number above 99 is not cut: 100 gives "/100".
    auto writeRow = [&](const receivables::PlanRow &plan, const QString &prefix, int n) {
        receivables::Instalment row = base;
        row.codigo = prefix + code + QLatin1Char('/') + QString::number(n).rightJustified(2, u'0');
        row.documento = row.codigo;
        row.dataVencimento = plan.vencimento;
        // An open instalment still owes its full value, so the current value starts equal to the
        // original one.
        row.valorOriginal = row.valorAtual = plan.valor;
        row.tipo = plan.tipo;
        row.situacao = receivables::Aberta;
        row.emailEnviado = q.emailInstalment;
        repository.insert(tx, row);
    };
    // One count runs through both kinds in plan order. Credit, slip, credit get 01, 02 and 03,
    // each with the prefix of its kind. Instalments that match neither kind do not use up a
    // number.
    if (q.sharedNumber) {
        int n = 0;
        for (const receivables::PlanRow &plan : sale.instalments) {
            if (plan.tipo == credit)
                writeRow(plan, q.creditPrefix, ++n);
            else if (plan.tipo == slip)
                writeRow(plan, q.slipPrefix, ++n);
        }
        return;
    }
    // Each kind is counted from 1, store credit first. Credit, slip, credit become credit 01 and
    // 02, then slip 01, so the prefixes are what keeps the codes of the two kinds apart.
    for (const auto &[kind, prefix] : {std::pair{credit, q.creditPrefix}, {slip, q.slipPrefix}}) {
        int n = 0;
        for (const receivables::PlanRow &plan : sale.instalments) {
            if (plan.tipo == kind)
                writeRow(plan, prefix, ++n);
        }
    }
}

// Records which lot each line came from and takes the quantity off that lot's stock. An empty
// stock counts as zero, so selling 2 from it leaves -2. If no row matches both product and lot,
// the update changes nothing.
void SaleWriter::writeLots(const SaleDescriptor &sale)
{
    for (const SaleLine &line : sale.items) {
        if (!line.usaLote)
            continue;
        db::exec(m_connection,
                 QStringLiteral("insert into c000130 (CODIGO, CODPRODUTO, LOTE, CODORCAMENTO, "
                                "QTDE, CODNOTA, CODVENDA) values (?, ?, ?, ?, ?, ?, ?)"),
                 {m_codes(QStringLiteral("000130")), line.codproduto, line.lote, sale.header.quote,
                  line.qtde, sale.header.fiscalNumber, sale.header.saleCode});
        // The lot's own row, whatever order the table comes in; quantities as typed.
        db::exec(m_connection,
                 QStringLiteral("update c000131 set ESTOQUE = coalesce(ESTOQUE, 0) - ? "
                                "where CODPRODUTO = ? and LOTE = ?"),
                 {line.qtde, line.codproduto, line.lote});
    }
}

// The service order's counterpart of writeQuoteReceivables. The origin and the row codes come from
// the receivables helpers, which take the order's code, so they are not put together here.
void SaleWriter::writeOrderReceivables(db::Transaction &tx, const SaleDescriptor &sale)
{
    const QString code = sale.header.saleCode;
    receivables::Instalment base;
    base.codvenda = receivables::serviceOrderOrigin(code);
    base.codcliente = sale.header.customer;
    base.codvendedor = sale.header.seller;
    base.codcaixa = sale.header.saleCash;
    base.dataEmissao = sale.header.saleDate;
    receivables::InstalmentRepository repository(m_connection);
    if (!sale.payments.dinheiro.isZero()) {
        receivables::Instalment down = base;
        // Number 0 belongs to the down payment, which is stored as received with nothing left to
        // pay.
        down.codigo = receivables::serviceOrderInstalmentCode(code, 0);
        down.dataVencimento = sale.header.saleDate;
        down.valorOriginal = down.valorPago = sale.payments.dinheiro.toDouble();
        down.valorAtual = 0;
        down.documento = QStringLiteral("ENTRADA");
        down.tipo = sale.downPaymentKind;
        down.situacao = receivables::Recebida;
        repository.insert(tx, down);
    }
    for (const receivables::PlanRow &planRow : sale.instalments) {
        receivables::Instalment row = base;
        // Uses the plan's own instalment number as it stands, without counting again.
        row.codigo = receivables::serviceOrderInstalmentCode(code, planRow.prestacao);
        row.dataVencimento = planRow.vencimento;
        row.valorOriginal = row.valorAtual = planRow.valor;
        row.documento = planRow.documento;
        row.tipo = planRow.tipo;
        row.situacao = receivables::Aberta;
        repository.insert(tx, row);
    }
}

// Records the day of the sale either on the customer or on the products sold, as the rules say.
// The time is dropped: the value stored is the start of the sale's day.
void SaleWriter::writeLastDate(const SaleDescriptor &sale, const SaleRules &rules)
{
    const QDateTime day = sale.header.saleDate.startOfDay();
    if (rules.lastDate == SaleRules::LastDate::None)
        return;
    if (rules.lastDate == SaleRules::LastDate::CustomerPurchase) {
        db::exec(m_connection,
                 QStringLiteral("update c000007 set data_ultimacompra = ? where codigo = ?"),
                 {day, sale.header.customer});
        return;
    }
    // Remembers the products already handled, so lines A, B, A record the sale once for A and once
    // for B.
    QStringList done;
    catalogue::ProductRepository products(m_connection);
    for (const SaleLine &line : sale.items) {
        if (done.contains(line.codproduto))
            continue;
        done << line.codproduto;
        products.recordSale(line.codproduto, day);
    }
}

// Collects the sale into one SaleReceivables value and lets the repository write its rows. It
// serves the roads whose receivables go with the cash kinds; quotes and service orders have
// methods of their own.
void SaleWriter::writeReceivables(db::Transaction &tx, const SaleDescriptor &sale,
                                  const SaleRules &rules)
{
    receivables::SaleReceivables rows;
    rows.saleCode = sale.header.saleCode;
    rows.customer = sale.header.customer;
    rows.region = sale.header.region;
    rows.seller = sale.header.seller;
    rows.cashRegister = sale.header.saleCash;
    rows.saleDate = sale.header.saleDate;
    rows.couponNumber = sale.header.coupon;
    rows.downPayment = sale.payments.dinheiro.toDouble();
    rows.downPaymentKind = sale.downPaymentKind;
    rows.p3 = sale.p3;
    rows.p5 = sale.p5;
    for (const receivables::PlanRow &row : sale.instalments) {
        // The condition's own down payment is the cash already booked as "/00".
        if (row.prestacao == 0 && nonZero(rows.downPayment))
            continue;
        // Renumbering uses the list's size after the row is added, so the first row kept gets 1.
        // With cash paid down, a plan of 0, 1, 2 loses its row 0 and becomes 1, 2; without cash,
        // the three rows become 1, 2, 3.
        rows.plan << row;
        if (rules.renumberInstalments)
            rows.plan.last().prestacao = int(rows.plan.size());
    }
    receivables::InstalmentRepository repository(m_connection);
    // Has to run before clearCommission, which addresses the down payment's row by its code with
    // number 0.
    repository.writeSale(tx, rows);
    // The commission shares go on the instalments only, not on the cash paid down.
    if (sale.p5 && nonZero(rows.downPayment))
        repository.clearCommission(tx, receivables::saleInstalmentCode(sale.header.saleCode, 0));
}

// Adds the finance company's row for the sale, with nothing paid yet. The payment date is stored
// as null when the descriptor has no valid one.
void SaleWriter::writeFinance(const SaleDescriptor &sale)
{
    // Kept in a member because writeSaleRow later stores the same code in COD_FINANCEIRA_LANCTO,
    // linking the two rows.
    m_financeCode = m_codes(QStringLiteral("000123"));
    db::exec(m_connection,
             QStringLiteral("insert into c000123 (CODIGO, CODBANCO, DATA, CODCLIENTE, VALOR, "
                            "SITUACAO, DATA_PGTO, VALOR_PAGO, BORDERO, PROPOSTA, OBS, CODVENDA) "
                            "values (?, ?, ?, ?, ?, 1, ?, 0, ?, ?, '', ?)"),
             {m_financeCode, sale.finance.codbanco, sale.header.moment, sale.header.customer,
              sale.payments.financeira.toDouble(),
              sale.finance.dataPgto.isValid() ? QVariant(sale.finance.dataPgto.startOfDay())
                                              : QVariant(),
              cut(sale.finance.bordero, 10), cut(sale.finance.proposta, 20),
              sale.header.saleCode});
}

// Inserts the main row of the sale. The optional columns are left out of the statement altogether
// when they have no value, so the statement and the list of values must grow together.
void SaleWriter::writeSaleRow(const SaleDescriptor &sale)
{
    const PaymentSplit &p = sale.payments;
    const bool financed = !p.financeira.isZero();
    const SaleRules &rules = rulesOf(sale.variant);
    const bool quote = isQuote(sale.variant);
    // Stays empty when the rules ask for no number or when the quote's number is itself empty, and
    // NRVENDA is then not named in the insert.
    const QString nrvenda = rules.saleNumber == SaleRules::SaleNumber::SaleCode
                                ? sale.header.saleCode
                            : rules.saleNumber == SaleRules::SaleNumber::Quote ? sale.header.quote
                                                                               : QString();
    // Markers 1 and 4 add column names, 3 and 5 add their placeholders. With both options present
    // the columns end in HORA, NRVENDA, P5, P3, and four placeholders close the list. Only fixed
    // text is put in through the markers; the sale's own values are bound.
    const QString statement
        = QStringLiteral(
              "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, "
              "SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, "
              "MEIO_CARTAODEB, MEIO_CREDIARIO, MEIO_CONVENIO, MEIO_FINANCEIRA, DESCONTO, "
              "ACRESCIMO, OBS, NUMERO_CUPOM_FISCAL, CUPOM_FISCAL, RETIRADO, COD_FINANCEIRA, "
              "COD_FINANCEIRA_LANCTO, SAT, SIT_NFE, SITUACAO, HORA%1%4) values (?, ?, ?, ?, ?, ?, "
              "?, "
              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %2, ?, ?, 0, 0, 1, ?%3%5)")
              .arg(nrvenda.isEmpty() ? QString() : QStringLiteral(", NRVENDA"),
                   quote ? QStringLiteral("null") : QStringLiteral("''"),
                   nrvenda.isEmpty() ? QString() : QStringLiteral(", ?"),
                   sale.p5 ? QStringLiteral(", P5, P3") : QString(),
                   sale.p5 ? QStringLiteral(", ?, ?") : QString());
    // Follows the order of the columns. RETIRADO, SAT, SIT_NFE and SITUACAO are written into the
    // statement and have no entry here. Bank slips have no column of their own and are added to
    // store credit: 100.00 and 50.00 are stored as 150.00.
    QVariantList values{sale.header.saleCode,
                        sale.header.moment,
                        sale.header.customer,
                        sale.header.seller,
                        sale.header.saleCash,
                        p.total.toDouble(),
                        p.subtotal.toDouble(),
                        p.dinheiro.toDouble(),
                        p.chequeav.toDouble(),
                        p.chequeap.toDouble(),
                        p.cartaocred.toDouble(),
                        p.cartaodeb.toDouble(),
                        (p.crediario + p.boleto).toDouble(),
                        p.convenio.toDouble(),
                        p.financeira.toDouble(),
                        p.desconto.toDouble(),
                        p.acrescimo.toDouble(),
                        cut(sale.header.observation, 50),
                        cut(quote ? sale.header.fiscalNumber : sale.header.coupon, 10),
                        rules.fiscalSale || !sale.header.coupon.isEmpty() ? 1 : 0,
                        financed ? cut(sale.finance.codbanco, 10) : QString(),
                        financed ? m_financeCode : QString(),
                        sale.header.moment};
    // Appended in the order of the optional columns: first NRVENDA, then P5 and P3. Swapping the
    // two blocks would bind values to the wrong columns.
    if (!nrvenda.isEmpty())
        values << nrvenda;
    // P5 decides for both columns. A missing P3 is stored as 0, and a P3 without P5 is not
    // written.
    if (sale.p5)
        values << *sale.p5 << sale.p3.value_or(0.0);
    db::exec(m_connection, statement, values);
}

// Turns each sale line into a stock movement and passes them to the ledger together. Both roads
// use it, and the rules and the line's type fill in what differs.
void SaleWriter::writeMovements(const SaleDescriptor &sale, const SaleRules &rules)
{
    const bool exchange = isExchange(sale.variant);
    QList<stock::MovementRow> rows;
    for (const SaleLine &line : sale.items) {
        stock::MovementRow row;
        // Takes at most the first six characters of the sale code, while numeronota below can hold
        // the whole code.
        row.codnota = sale.header.saleCode.left(6);
        row.numeronota = rules.movementNumber == SaleRules::MovementNumber::SaleCode
                             ? sale.header.saleCode
                         : rules.movementNumber == SaleRules::MovementNumber::Quote
                             ? sale.header.quote
                             : QStringLiteral("000000");
        row.codproduto = line.codproduto;
        // An exchange line loses its sign, so a returned -2 is stored as 2, and the movement code
        // then tells goods coming in (7) from goods going out (2).
        row.qtde = exchange ? std::abs(line.qtde) : line.qtde;
        row.unitario = line.unitario;
        row.total = text::roundToCents(exchange ? std::abs(line.total) : line.total);
        row.desconto = line.desconto;
        row.acrescimo = line.acrescimo;
        row.unidade = line.numeracao;
        row.aliquota = line.aliquota;
        row.cst = line.cst;
        // The item number is padded to three digits: "7" becomes "007".
        row.cupomItem = line.item.rightJustified(3, u'0');
        // Follows the numbering rule, not the variant: a movement numbered by its quote carries
        // the fiscal number, the others the coupon.
        row.cupomNumero = rules.movementNumber == SaleRules::MovementNumber::Quote
                              ? sale.header.fiscalNumber
                              : sale.header.coupon;
        row.cupomModelo = rules.couponModel;
        if (rules.productName)
            row.produto = line.produto;
        if (rules.lots)
            row.loteFabricacao = line.lote;
        row.cfop = rules.cfop;
        row.codcliente = sale.header.customer;
        row.codvendedor = sale.header.seller;
        // A movement code set on the line wins; 0 means that none was given and the type and mode
        // decide.
        row.movimento = line.movimento != 0 ? line.movimento
                                            : movementOf(line.tipo, sale.header.mode);
        // Goods sent back to the supplier or out under warranty carry their stock effect
        // explicitly: a quantity of 3 gives -3.
        if (row.movimento == 22 || row.movimento == 24)
            row.movimentoEstoque = -row.qtde;
        row.serial.clear();
        // A returned line can bring back a serial number or a grid cell, so its type alone does
        // not tell and its unit is asked as well.
        const bool serialLine = line.tipo == SerialSale || line.tipo == SerialExchangeIn
                                || line.tipo == SerialExchangeOut
                                || (line.tipo == Returned && line.unit == ReservedUnit::Serial);
        const bool cellLine = line.tipo == GridSale || line.tipo == GridExchangeIn
                              || line.tipo == GridExchangeOut
                              || (line.tipo == Returned && line.unit == ReservedUnit::Cell);
        if (serialLine)
            row.serial = line.serial;
        if (cellLine)
            row.codgrade = line.codgrade;
        // Here the cell code on the line decides, whatever the line's type, and the quantity is
        // taken from the cell before the movements are inserted.
        if (rules.gridCells && !line.codgrade.trimmed().isEmpty()) {
            try {
                Reservations(m_connection).takeFromCell(line.codgrade, line.qtde);
                row.codgrade = line.codgrade;
            } catch (const ReservationLost &) {
                // No such cell: the movement goes without it.
            }
        }
        row.data = sale.header.saleDate.startOfDay();
        // The rates are percentages of the rounded line total, and each result is rounded by
        // itself: a total of 200.00 at a rate of 2 gives 4.00. A mark of " s " counts as "S".
        if (rules.pisCofins && line.piscofins.trimmed().toUpper() == QLatin1String("S")) {
            row.pis = text::roundToCents(row.total * sale.pis / 100.0);
            row.cofins = text::roundToCents(row.total * sale.cofins / 100.0);
        }
        row.codsubgrupo = line.codsubgrupo;
        row.codbarra = line.codbarras;
        rows << row;
    }
    // Inserts the rows in one call, after the loop has finished, with movement codes drawn from
    // the same source as the writer's other codes.
    stock::Ledger(m_connection, [this](const QString &counter) {
        return m_codes(counter);
    }).insert(rows);
}

// Writes an exchange in which the customer gets credit, money back or neither. Credit and refund
// enter the cash and the sale row as negative amounts; the zero variant writes no cash row.
void SaleWriter::writeExchange(db::Transaction &tx, const SaleDescriptor &sale)
{
    const text::Money credit = sale.exchangeCredit;
    // The total is negative when the customer has value to get back. With a total of -50.00, a
    // credit of 50.00 passes, while 0 or 50.01 stops the exchange before its first row is written.
    if (sale.variant != SaleVariant::ExchangeZero
        && (credit <= text::Money() || credit > -sale.payments.total))
        throw db::Error(
            QStringLiteral("O valor do crédito não pode ser maior que o total da troca!"));
    const QString code = sale.header.saleCode;
    const QString name = sale.header.customerName;

    if (sale.variant != SaleVariant::ExchangeZero) {
        cash::CashMovement row;
        row.accountSetting = QStringLiteral("PLANO_OUTRAS_ENTRADAS");
        // The credit is held as a positive amount and booked as a negative one: 30.00 becomes
        // -30.00.
        row.amount = (-credit).toDouble();
        if (sale.variant == SaleVariant::ExchangeCredit) {
            row.kind = 4;
            row.history = QStringLiteral("Crédito Troca - Venda No. ") + code
                          + QStringLiteral(" - ") + name;
        } else {
            row.kind = 3;
            row.history = QStringLiteral("Devol. Valor Troca - Venda No. ") + code
                          + QStringLiteral(" - ") + name;
        }
        row.history = cut(row.history, cash::CashMovementWriter::kHistoryLength);
        cash::CashMovementWriter(m_current, m_codes).write(tx, row);
        // Only store credit leaves something for the customer to use later, so only it gets a
        // receivable. The amount passed here is positive, unlike the one in the cash row.
        if (sale.variant == SaleVariant::ExchangeCredit) {
            receivables::SaleReceivables rows;
            rows.saleCode = code;
            rows.customer = sale.header.customer;
            rows.region = sale.header.region;
            rows.seller = sale.header.seller;
            rows.cashRegister = sale.header.saleCash;
            rows.saleDate = sale.header.saleDate;
            rows.exchangeCredit = credit.toDouble();
            receivables::InstalmentRepository(m_connection).writeSale(tx, rows);
        }
    }
    step(Step::CashRows);

    // The zero variant stores a total of 0 whatever the descriptor's own total says.
    const double total = sale.variant == SaleVariant::ExchangeZero ? 0.0 : (-credit).toDouble();
    const QString obs = sale.variant == SaleVariant::ExchangeZero     ? zeroedText()
                        : sale.variant == SaleVariant::ExchangeCredit ? creditText()
                                                                      : refundText();
    // The negative amount goes under cash for a refund and under store credit for a credit, with 0
    // in the other column.
    db::exec(
        m_connection,
        QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, "
                       "TOTAL, SUBTOTAL, OBS, MEIO_DINHEIRO, MEIO_CREDIARIO, SITUACAO, HORA) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
        {code, sale.header.saleDate.startOfDay(), sale.header.customer, sale.header.seller,
         sale.header.saleCash, total, total, obs,
         sale.variant == SaleVariant::ExchangeRefund ? (-credit).toDouble() : 0.0,
         sale.variant == SaleVariant::ExchangeCredit ? (-credit).toDouble() : 0.0,
         sale.header.moment});
    step(Step::SaleRow);

    // Done for the zero variant too, since the goods change hands even when no money does.
    writeMovements(sale, rulesOf(sale.variant));
    step(Step::Movements);
}

// Gathers the data for the printouts. The first part comes from the descriptor alone, so it is
// there even if the database reads at the end fail.
salesdocs::SalePrintContext SaleWriter::printContext(const SaleDescriptor &sale)
{
    salesdocs::SalePrintContext c;
    c.vendaCodigo = sale.header.saleCode;
    c.vendaData = sale.header.saleDate.toString(QStringLiteral("dd/MM/yyyy"));
    c.vendedorNome = sale.header.sellerName;
    c.clienteCodigo = sale.header.customer;
    c.clienteNome = sale.header.customerName;
    c.retirado = sale.header.retirado;
    for (const SaleLine &line : sale.items) {
        salesdocs::SaleItem item;
        item.item = line.item;
        item.codproduto = line.codproduto;
        item.produto = line.produto;
        item.serial = line.serial;
        item.qtde = line.qtde;
        item.numeracao = line.numeracao;
        item.unitario = line.unitario;
        item.total = line.total;
        item.codgrade = line.codgrade;
        item.codbarras = line.codbarras;
        item.desconto = line.desconto;
        item.tipo = QString::number(line.tipo);
        // Adds the unrounded line totals and rounds once after the loop, which also removes the
        // small binary errors of adding doubles, such as 0.1 + 0.2.
        c.itensTotal += line.total;
        c.itens << item;
    }
    c.itensTotal = text::roundToCents(c.itensTotal);
    for (const receivables::PlanRow &row : sale.instalments)
        c.prestacoes << salesdocs::SaleInstalment{row.prestacao, row.vencimento, row.valor,
                                                  row.documento, row.tipo};
    const PaymentSplit &p = sale.payments;
    // Filled by position, so the order has to match the fields of the target. Agreement, finance
    // and bank slip amounts are not passed on here.
    c.fechamento = {p.dinheiro.toDouble(),   p.chequeav.toDouble(),  p.chequeap.toDouble(),
                    p.cartaocred.toDouble(), p.cartaodeb.toDouble(), p.crediario.toDouble(),
                    p.desconto.toDouble(),   p.acrescimo.toDouble(), p.total.toDouble()};
    c.emitente = m_issuer;
    // An empty mask leaves the default of the print context in place.
    if (!m_mascaraValor.isEmpty())
        c.mascaraValor = m_mascaraValor;
    if (!m_mascaraQtde.isEmpty())
        c.mascaraQtde = m_mascaraQtde;
    c.observacao = sale.header.observation;

    // Read after the commit: a failure here leaves the printouts with less, never the sale.
    try {
        QSqlQuery customer = db::exec(m_connection,
                                      QStringLiteral("select * from c000007 where codigo = ?"),
                                      {sale.header.customer});
        // A customer without a row is no error: the customer fields stay as they were, and the
        // sale's own records are still loaded below.
        if (customer.next()) {
            // By position: a value read by name describes the query again, and on Firebird
            // each description asks the catalogue once per decimal column.
            const QSqlRecord record = m_connection.describe(customer);
            // Gives empty text for a column the table does not have, so a database without it
            // still prints.
            auto text = [&](const char *name) {
                const int i = record.indexOf(QLatin1String(name));
                return i < 0 ? QString() : customer.value(i).toString();
            };
            c.cliente.codigo = text("CODIGO");
            c.cliente.nome = text("NOME");
            c.cliente.endereco = text("ENDERECO");
            c.cliente.bairro = text("BAIRRO");
            c.cliente.cidade = text("CIDADE");
            c.cliente.uf = text("UF");
            c.cliente.cep = text("CEP");
            c.cliente.telefone1 = text("TELEFONE1");
            c.cliente.telefone2 = text("TELEFONE2");
            c.cliente.celular = text("CELULAR");
            c.cliente.complemento = text("COMPLEMENTO");
            c.cliente.rg = text("RG");
            c.cliente.cpf = text("CPF");
            // Keeps every column of the customer's row as well, under its name in capitals, so
            // lookups there have to use capitals.
            for (int i = 0; i < record.count(); ++i)
                c.cliente.outros.insert(record.fieldName(i).toUpper(), customer.value(i));
        }
        // Follows the customer query in the same try block, so a database error there skips both
        // loads, and an error in this one skips the receivables.
        c.venda = salesdocs::loadSaleRecord(m_connection, sale.header.saleCode);
        c.contasReceber = salesdocs::loadSaleReceivables(m_connection, sale.header.saleCode);
    } catch (const db::Error &e) {
        // The sale stands; its printouts show what was read, and the fault is kept in the log.
        qCWarning(saleWriterLog).noquote() << "venda gravada, impressão incompleta:" << e.text();
    }
    return c;
}

} // namespace kd::sales
