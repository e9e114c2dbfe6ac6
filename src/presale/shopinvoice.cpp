/*
 * Turns the items of a closed pre-sale into one or two shop invoices, stores them and lays them
 * out for continuous forms. shopInvoices works in memory only and leaves code and number open.
 * ShopInvoiceWriter::write then draws both, inserts header and items, and puts the results back
 * into the same objects. shopInvoiceDocument reads them from there, so it has to come after write
 * for a numbered printout. The header travels as a map keyed by column name, which the tax,
 * storage and print steps all share.
 */
#include "presale/shopinvoice.h"

#include "invoicing/printing/continuousform.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/text/money.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::presale {

namespace {

using invoicing::printing::PageSettings;

// Pads with zeros and never cuts: 123 gives "000123", while 1234567 stays as it is.
QString sixDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The sign is -1 for goods coming back, so that their invoice shows positive figures: a quantity
// of -2 with a total of -30 becomes 2 and 30. The unit price is worked out from the line's total
// instead of copied, here 30 / 2 = 15, so that price and total agree.
ShopInvoiceItem invoiceItem(const PreSaleItem &item, double sign)
{
    ShopInvoiceItem i;
    i.codproduto = item.codproduto;
    i.produto = item.produto;
    // The product register's unit goes first; the unit stored with the item is used only when the
    // register has none.
    i.unidade = item.unidadeProduto.isEmpty() ? item.unidade : item.unidadeProduto;
    i.cst = item.cst;
    i.qtde = item.qtde * sign;
    i.total = item.total * sign;
    // A quantity of 0 has no unit price to divide out.
    i.unitario = i.qtde != 0 ? i.total / i.qtde : 0.0;
    i.icms = item.aliquota;
    return i;
}

// Holds what every invoice of the sale has in common. Callers still have to add CFOP, the totals,
// DESCONTO, MOVIMENTO and the tax columns.
QVariantMap baseHeader(const ShopSaleValues &sale, const ShopRegime &regime)
{
    QVariantMap h;
    h[QStringLiteral("CODFILIAL")] = ShopBranch::code();
    h[QStringLiteral("DATA")] = sale.data;
    h[QStringLiteral("DATA_SAIDA")] = sale.data;
    h[QStringLiteral("HORA")] = sale.hora;
    h[QStringLiteral("CODCLIENTE")] = sale.codcliente;
    h[QStringLiteral("SITUACAO")] = 1;
    // Only a capital S switches a regime on. ShopBranch::read delivers the flags in upper case; a
    // regime filled in elsewhere must do the same.
    const bool simples = regime.simples.trimmed() == QLatin1String("S");
    const bool ssimples = regime.ssimples.trimmed() == QLatin1String("S");
    // The small-business remarks only where the branch is in one of those regimes.
    if (simples || ssimples) {
        h[QStringLiteral("INF1")] = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP");
        // When both flags are set, the remark of the second regime wins.
        h[QStringLiteral("INF2")] = ssimples ? QStringLiteral("OPTANTE PELO SUPER SIMPLES")
                                             : QStringLiteral("OPTANTE PELO SIMPLES NACIONAL");
        h[QStringLiteral("INF3")] = QStringLiteral(
            "NAO GERA DIREITO A CREDITO FISCAL DE ICMS E DE ISS");
    }
    h[QStringLiteral("SITUACAO_A")] = QStringLiteral("A");
    h[QStringLiteral("MODELO_NF")] = QStringLiteral("01");
    h[QStringLiteral("SERIE_NF")] = QString();
    h[QStringLiteral("SIT")] = QStringLiteral("N");
    // The column takes no null: a sale at the counter is made in person.
    h[QStringLiteral("INDPRES")] = 1;
    return h;
}

// BASE_CALCULO and VALOR_ICMS over the items of a positive rate.
void taxes(QVariantMap &h, const QList<ShopInvoiceItem> &items)
{
    // 200.00 at 18 adds 200.00 to the base and 36.00 to the tax, while a line at rate 0 adds to
    // neither. A returned item on a single invoice still has its negative total and so lowers both
    // sums.
    double base = 0, icms = 0;
    for (const ShopInvoiceItem &i : items) {
        if (i.icms > 0) {
            base += i.total;
            icms += i.total * i.icms / 100.0;
        }
    }
    h[QStringLiteral("BASE_CALCULO")] = base;
    h[QStringLiteral("VALOR_ICMS")] = icms;
}

} // namespace

// None gives an empty list and Single one invoice with all items. Any other model splits by the
// sign of the quantity: returned goods go on an entry invoice, sold goods on an exit invoice, and
// a side without items gets no invoice. An item of quantity 0 is therefore on neither of the two,
// though Single keeps it.
QList<ShopInvoice> shopInvoices(ShopInvoiceModel model, const QVector<PreSaleItem> &items,
                                const ShopSaleValues &sale, const ShopRegime &regime)
{
    QList<ShopInvoice> out;
    if (model == ShopInvoiceModel::None)
        return out;
    if (model == ShopInvoiceModel::Single) {
        ShopInvoice nf;
        nf.header = baseHeader(sale, regime);
        nf.header[QStringLiteral("CFOP")] = QStringLiteral("5102");
        // The single invoice takes its totals from the sale as it was closed, not from a sum over
        // the items.
        nf.header[QStringLiteral("VALOR_PRODUTOS")] = sale.subtotal;
        nf.header[QStringLiteral("TOTAL_NOTA")] = sale.total;
        nf.header[QStringLiteral("DESCONTO")] = sale.desconto;
        nf.header[QStringLiteral("MOVIMENTO")] = QStringLiteral("S");
        for (const PreSaleItem &item : items)
            nf.items << invoiceItem(item, 1);
        taxes(nf.header, nf.items);
        out << nf;
        return out;
    }
    ShopInvoice entry;
    entry.entrada = true;
    text::Money entryTotal;
    for (const PreSaleItem &item : items) {
        if (item.qtde < 0) {
            ShopInvoiceItem i = invoiceItem(item, -1);
            // The entry invoice carries no tax: the rate is cleared on each line and the header's
            // base and tax are set to 0 below instead of going through taxes().
            i.icms = 0;
            entryTotal += text::Money(i.total);
            entry.items << i;
        }
    }
    if (!entry.items.isEmpty()) {
        entry.header = baseHeader(sale, regime);
        entry.header[QStringLiteral("CFOP")] = QStringLiteral("1202");
        entry.header[QStringLiteral("VALOR_PRODUTOS")] = entryTotal.toDouble();
        entry.header[QStringLiteral("TOTAL_NOTA")] = entryTotal.toDouble();
        entry.header[QStringLiteral("DESCONTO")] = 0.0;
        entry.header[QStringLiteral("BASE_CALCULO")] = 0.0;
        entry.header[QStringLiteral("VALOR_ICMS")] = 0.0;
        entry.header[QStringLiteral("MOVIMENTO")] = QStringLiteral("E");
        out << entry;
    }
    ShopInvoice exit;
    text::Money exitTotal;
    for (const PreSaleItem &item : items) {
        if (item.qtde > 0) {
            exit.items << invoiceItem(item, 1);
            exitTotal += text::Money(item.total);
        }
    }
    // Appended after the entry invoice, so with both present the entry is numbered first. Items of
    // 100.00 and 50.00 with a discount of 10.00 give VALOR_PRODUTOS 150.00 and TOTAL_NOTA 140.00.
    if (!exit.items.isEmpty()) {
        exit.header = baseHeader(sale, regime);
        exit.header[QStringLiteral("CFOP")] = QStringLiteral("5102");
        exit.header[QStringLiteral("VALOR_PRODUTOS")] = exitTotal.toDouble();
        // The discount the invoice shows comes off its total.
        exit.header[QStringLiteral("TOTAL_NOTA")]
            = (exitTotal - text::Money(sale.desconto)).toDouble();
        exit.header[QStringLiteral("DESCONTO")] = sale.desconto;
        exit.header[QStringLiteral("MOVIMENTO")] = QStringLiteral("S");
        taxes(exit.header, exit.items);
        out << exit;
    }
    return out;
}

// Returns the defaults of ShopBranch when the branch has no row. The code is compared with the
// column in upper case, so it matches only if it is upper case itself.
ShopBranch ShopBranch::read(db::Connection &connection)
{
    ShopBranch b;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("select NOTAFISCAL, ECF, OPTANTE_SIMPLES, "
                                          "OPTANTE_SUPER_SIMPLES from c000004 "
                                          "where upper(CODIGO) = ?"),
                           {code()});
    if (!q.next())
        return b;
    // Text that is not a number converts to 0 and comes out as "000000".
    b.notafiscal = sixDigits(q.value(0).toString().trimmed().toLongLong());
    // Only an explicit N turns this off; a null or blank column counts as yes.
    b.ecf = q.value(1).toString().trimmed().toUpper() != QLatin1String("N");
    b.regime.simples = q.value(2).toString().trimmed().toUpper();
    b.regime.ssimples = q.value(3).toString().trimmed().toUpper();
    return b;
}

// An empty result means the settings can be used. Equal values pass; 25 items with a skip of 20
// are refused.
QString pageSettingsFault(const PageSettings &settings)
{
    if (settings.saltoPagina < settings.itensPagina)
        return QStringLiteral("Configuração da Nota Fiscal inválida: NF_SALTO_PAGINA menor que "
                              "NF_ITENS_PAGINA!");
    return {};
}

// Gives the number back when an invoice already has it and an empty string when it is free. Model,
// blank series and SITUACAO 1 are the values baseHeader writes, so a change there has to be made
// here too. The number is compared as passed, without padding. The answer holds only for the
// moment of the query; write settles the number under the counter's lock.
QString numberHeld(db::Connection &connection, const QString &numero)
{
    const QVariant held = db::scalar(
        connection,
        QStringLiteral("select count(*) from c000061 where CODFILIAL = ? and MODELO_NF = '01' "
                       "and coalesce(SERIE_NF, '') = '' and NUMERO = ? and SITUACAO = 1"),
        {ShopBranch::code(), numero});
    return held.toInt() > 0 ? numero : QString();
}

ShopInvoiceWriter::ShopInvoiceWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Code and number are written back into the caller's list. The method itself neither begins nor
// commits a transaction, so the rollback after a failure halfway through is left to the caller.
void ShopInvoiceWriter::write(QList<ShopInvoice> &invoices, const QString &saleCode,
                              const std::function<void(int)> &afterInvoice)
{
    const QString branch = ShopBranch::code();
    invoicing::InvoiceStore store(m_connection, m_codes);
    invoicing::InvoiceNumbering numbering(m_connection);
    QString last;
    for (int n = 0; n < invoices.size(); ++n) {
        ShopInvoice &nf = invoices[n];
        // The one invoice counter of the branch: under its lock, a proposal still standing
        // takes the counter as it is now, a typed number is kept unless a valid invoice holds
        // it, and the counter never comes back to a number handed out.
        nf.codigo = m_codes(QStringLiteral("000061"));
        // A blank typed number falls back to the proposal. The code is drawn before this call
        // because it is one of the values passed in.
        nf.numero = numbering.take(
            {branch, nf.proposed, nf.typed.trimmed().isEmpty() ? nf.proposed : nf.typed,
             nf.header.value(QStringLiteral("MODELO_NF")).toString(),
             nf.header.value(QStringLiteral("SERIE_NF")).toString(), nf.codigo, true});
        // A copy, so that the invoice's own map stays without CODIGO and NUMERO;
        // shopInvoiceDocument adds them itself.
        QVariantMap header = nf.header;
        header[QStringLiteral("CODIGO")] = nf.codigo;
        header[QStringLiteral("NUMERO")] = nf.numero;
        store.insertHeader(header);
        const QString cfop = nf.header.value(QStringLiteral("CFOP")).toString();
        // The header's CFOP is repeated on every line, and the code ties the lines to their
        // header.
        for (const ShopInvoiceItem &i : nf.items)
            db::exec(m_connection,
                     QStringLiteral("insert into c000062 (CODNOTA, CODPRODUTO, QTDE, UNITARIO, "
                                    "TOTAL, CFOP, CST, ICMS, CODLANCAMENTO) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, 'XXXXXX')"),
                     {nf.codigo, i.codproduto, i.qtde, i.unitario, i.total, cfop, i.cst, i.icms});
        last = nf.numero;
        // The callback is optional and gets the zero-based position, once the header and all lines
        // of that invoice are inserted.
        if (afterInvoice)
            afterInvoice(n);
    }
    // The sale's row keeps a single number, that of the last invoice: with an entry and an exit
    // invoice it is the exit's. An empty list leaves the row untouched.
    if (!last.isEmpty())
        db::exec(m_connection,
                 QStringLiteral("update c000048 set NUMERO_CUPOM_FISCAL = ? where CODIGO = ?"),
                 {last, saleCode});
}

// Copies the items into the invoicing module's print form, with the header's CFOP on each line,
// and lets its layout break them into lines by the page settings. Only the unit price mask is
// changed from the defaults. The discount is passed along with the items.
report::RowSet shopInvoiceLines(const ShopInvoice &invoice, const PageSettings &settings)
{
    QList<invoicing::printing::PrintItem> items;
    for (const ShopInvoiceItem &i : invoice.items) {
        invoicing::printing::PrintItem p;
        p.codproduto = i.codproduto;
        p.produto = i.produto;
        p.cst = i.cst;
        p.unidade = i.unidade;
        p.cfop = invoice.header.value(QStringLiteral("CFOP")).toString();
        p.qtde = i.qtde;
        p.unitario = i.unitario;
        p.total = i.total;
        p.icms = i.icms;
        items << p;
    }
    invoicing::printing::NumberMasks masks;
    masks.unitario = invoicing::printing::InvoicePrintLines::kMoneyMask;
    return invoicing::printing::InvoicePrintLines(settings, masks)
        .layout(items, invoice.header.value(QStringLiteral("DESCONTO")).toDouble());
}

// Before write has run, code and number are still empty here and the form would carry none. The
// customer's columns and the text for "natureza" come from the caller.
textprint::TextDocument shopInvoiceDocument(const ShopInvoice &invoice,
                                            const QVariantMap &customer, const QString &natureza,
                                            const PageSettings &settings, const ShopRegime &regime)
{
    invoicing::printing::ContinuousForm form;
    form.header = invoice.header;
    form.header[QStringLiteral("CODIGO")] = invoice.codigo;
    form.header[QStringLiteral("NUMERO")] = invoice.numero;
    form.header[QStringLiteral("natureza")] = natureza;
    form.customer = customer;
    form.hora = invoice.header.value(QStringLiteral("HORA")).toString();
    invoicing::printing::ContinuousFormOptions options;
    // The amounts are printed only on an explicit N; a blank flag leaves them off. This is not the
    // reverse of the test in baseHeader, where a blank flag means no remarks.
    options.icmsAmounts = regime.ssimples.trimmed().toUpper() == QLatin1String("N");
    options.totalsEndWithBlank = true;
    return invoicing::printing::continuousFormDocument(form, shopInvoiceLines(invoice, settings),
                                                       options);
}

} // namespace kd::presale
