/*
 * Converts invoice items to and from database columns, adds them up into the invoice's totals, and
 * derives a few codes from text. Rounding happens on the way out: itemColumns rounds each amount
 * to its column's places, and itemFromColumns takes the values as they are. The totals are
 * computed from the items in memory, so they do not depend on the rounded columns. The functions
 * keep no state and touch no database.
 */
#include "invoicing/tables/invoicerecords.h"

#include "platform/text/numberformat.h"

namespace kd::invoicing {

namespace {

// Arredondar takes the number of places first and the value second; the r helpers fix the places
// so that the column list below stays readable.
double r2(double v)
{
    return text::Arredondar(2, v);
}
double r3(double v)
{
    return text::Arredondar(3, v);
}
// A sum kept at three places, rounded as Arredondar does (on the double, not over four
// places first: 1,23449 is 1,234).
text::Decimal4 threePlaces(double v)
{
    return text::Decimal4(r3(v));
}
double r4(double v)
{
    return text::Arredondar(4, v);
}

} // namespace

// The map does not contain CODIGO, although itemFromColumns reads it: the row's key is not part of
// what this function supplies.
QVariantMap itemColumns(const InvoiceItem &i)
{
    // Quantity, unit price and total keep four places, most tax amounts two, and PIS, COFINS,
    // returned IPI and weights three. CODBARRA takes the first 13 characters and CBARRA the whole
    // code, so a code of 14 is complete only in CBARRA. SERIAL is cut at 25 characters. An empty
    // CODLANCAMENTO is written as "XXXXXX" and reads back as that text, not as empty.
    QVariantMap c{
        {QStringLiteral("ITEM"), i.item},
        {QStringLiteral("CODPRODUTO"), i.codproduto},
        {QStringLiteral("CODBARRA"), i.codbarra.left(13)},
        {QStringLiteral("CBARRA"), i.codbarra},
        {QStringLiteral("QTDE"), r4(i.qtde)},
        {QStringLiteral("UNITARIO"), r4(i.unitario)},
        {QStringLiteral("SUBTOTAL"), r2(i.subtotal)},
        {QStringLiteral("DESCONTO"), r2(i.desconto)},
        {QStringLiteral("TOTAL"), r4(i.total)},
        {QStringLiteral("CFOP"), i.cfop},
        {QStringLiteral("CST"), i.cst},
        {QStringLiteral("CSOSN"), i.csosn},
        {QStringLiteral("ORIGEM"), i.origem},
        {QStringLiteral("CLASSIFICACAO_FISCAL"), i.ncm},
        {QStringLiteral("CEST"), i.cest},
        {QStringLiteral("ICMS"), r2(i.icms)},
        {QStringLiteral("ICMS_REDUZIDO"), r2(i.icmsReduzido)},
        {QStringLiteral("BASE_CALCULO"), r2(i.baseCalculo)},
        {QStringLiteral("VALOR_ICMS"), r2(i.valorIcms)},
        {QStringLiteral("ISENTO"), r2(i.isento)},
        {QStringLiteral("MARGEM_AGREGADA"), r2(i.margemAgregada)},
        {QStringLiteral("BASE_SUB"), r2(i.baseSub)},
        {QStringLiteral("ICMS_SUB"), r2(i.icmsSub)},
        {QStringLiteral("IPI"), r2(i.ipi)},
        {QStringLiteral("VALOR_IPI"), r2(i.valorIpi)},
        {QStringLiteral("IPI_CST"), i.ipiCst},
        {QStringLiteral("IPI_CENQ"), i.ipiCenq},
        {QStringLiteral("IPI_DEV_QTD"), r3(i.ipiDevQtd)},
        {QStringLiteral("IPI_DEV_VLR"), r3(i.ipiDevVlr)},
        {QStringLiteral("PIS_ALIQUOTA"), r3(i.pisAliquota)},
        {QStringLiteral("PIS_BASE"), r3(i.pisBase)},
        {QStringLiteral("PIS_VALOR"), r3(i.pisValor)},
        {QStringLiteral("COFINS_ALIQUOTA"), r3(i.cofinsAliquota)},
        {QStringLiteral("COFINS_BASE"), r3(i.cofinsBase)},
        {QStringLiteral("COFINS_VALOR"), r3(i.cofinsValor)},
        {QStringLiteral("OUTRAS"), r2(i.outras)},
        {QStringLiteral("PESO_BRUTO"), r3(i.pesoBruto)},
        {QStringLiteral("PESO_LIQUIDO"), r3(i.pesoLiquido)},
        {QStringLiteral("CODGRADE"), i.codgrade},
        {QStringLiteral("GRADE"), i.grade},
        {QStringLiteral("SERIAL"), i.serial.left(25)},
        {QStringLiteral("COMPLEMENTO"), i.complemento},
        {QStringLiteral("CODLANCAMENTO"),
         i.codlancamento.isEmpty() ? QStringLiteral("XXXXXX") : i.codlancamento},
    };
    // The description decides for both columns: without it neither is in the map, even if
    // combCodAnp holds a number.
    if (!i.combDescAnp.isEmpty()) {
        c.insert(QStringLiteral("COMB_DESC_ANP"), i.combDescAnp);
        c.insert(QStringLiteral("COMB_COD_ANP"), i.combCodAnp);
    }
    return c;
}

// A column missing from the row does not fail: texts become empty and numbers 0, with IPI_CST as
// the exception. A partial row therefore gives a usable item, but its gaps look like real zeros.
InvoiceItem itemFromColumns(const QVariantMap &row)
{
    // Trimmed, so that blanks padding a column do not spoil later comparisons and emptiness tests.
    const auto s = [&row](const char *name) {
        return row.value(QString::fromLatin1(name)).toString().trimmed();
    };
    const auto d = [&row](const char *name) {
        return row.value(QString::fromLatin1(name)).toDouble();
    };
    InvoiceItem i;
    i.codigo = s("CODIGO");
    i.item = row.value(QStringLiteral("ITEM")).toInt();
    i.codproduto = s("CODPRODUTO");
    // The full code wins; the column limited to 13 characters serves only rows where CBARRA is
    // empty.
    i.codbarra = s("CBARRA").isEmpty() ? s("CODBARRA") : s("CBARRA");
    i.cfop = s("CFOP");
    i.cst = s("CST");
    i.csosn = s("CSOSN");
    i.origem = row.value(QStringLiteral("ORIGEM")).toInt();
    i.ncm = s("CLASSIFICACAO_FISCAL");
    i.cest = s("CEST");
    i.codgrade = s("CODGRADE");
    i.grade = s("GRADE");
    i.serial = s("SERIAL");
    i.complemento = s("COMPLEMENTO");
    i.codlancamento = s("CODLANCAMENTO");
    i.combDescAnp = s("COMB_DESC_ANP");
    i.combCodAnp = row.value(QStringLiteral("COMB_COD_ANP")).toInt();
    const QVariant ipiCst = row.value(QStringLiteral("IPI_CST"));
    // Null or missing becomes -1, because toInt would give 0 and make an absent code look like a
    // code 0.
    i.ipiCst = ipiCst.isNull() ? -1 : ipiCst.toInt();
    i.ipiCenq = s("IPI_CENQ");
    i.qtde = d("QTDE");
    i.unitario = d("UNITARIO");
    i.subtotal = d("SUBTOTAL");
    i.desconto = d("DESCONTO");
    i.total = d("TOTAL");
    i.icms = d("ICMS");
    i.icmsReduzido = d("ICMS_REDUZIDO");
    i.baseCalculo = d("BASE_CALCULO");
    i.valorIcms = d("VALOR_ICMS");
    i.isento = d("ISENTO");
    i.margemAgregada = d("MARGEM_AGREGADA");
    i.baseSub = d("BASE_SUB");
    i.icmsSub = d("ICMS_SUB");
    i.ipi = d("IPI");
    i.valorIpi = d("VALOR_IPI");
    i.ipiDevQtd = d("IPI_DEV_QTD");
    i.ipiDevVlr = d("IPI_DEV_VLR");
    i.pisAliquota = d("PIS_ALIQUOTA");
    i.pisBase = d("PIS_BASE");
    i.pisValor = d("PIS_VALOR");
    i.cofinsAliquota = d("COFINS_ALIQUOTA");
    i.cofinsBase = d("COFINS_BASE");
    i.cofinsValor = d("COFINS_VALOR");
    i.outras = d("OUTRAS");
    i.pesoBruto = d("PESO_BRUTO");
    i.pesoLiquido = d("PESO_LIQUIDO");
    return i;
}

// Adds the items up as plain doubles and rounds each sum once at the end. Freight and insurance
// belong to the whole invoice and come in as arguments; with no items the total is just these two.
InvoiceTotals invoiceTotals(const QList<InvoiceItem> &items, double frete, double seguro)
{
    double produtos = 0, desconto = 0, itensTotal = 0, baseIcms = 0, valorIcms = 0, baseSub = 0;
    double icmsSub = 0, outras = 0, ipi = 0, ipiDevolvido = 0, pis = 0, cofins = 0, isento = 0;
    double pesoBruto = 0, pesoLiquido = 0;
    for (const InvoiceItem &i : items) {
        produtos += i.subtotal;
        desconto += i.desconto;
        itensTotal += i.total;
        baseIcms += i.baseCalculo;
        valorIcms += i.valorIcms;
        baseSub += i.baseSub;
        icmsSub += i.icmsSub;
        outras += i.outras;
        ipi += i.valorIpi;
        ipiDevolvido += i.ipiDevVlr;
        pis += i.pisValor;
        cofins += i.cofinsValor;
        isento += i.isento;
        pesoBruto += i.pesoBruto;
        pesoLiquido += i.pesoLiquido;
    }
    // Summed as the items hold them, then rounded: items of fractions of a cent add up.
    InvoiceTotals t;
    // Three subtotals of 0.004 add up to 0.012 and give 0.01, whereas rounding each item first
    // would give 0.00.
    t.produtos = text::Money(produtos);
    t.desconto = text::Money(desconto);
    t.itensTotal = text::Money(itensTotal);
    t.baseIcms = text::Money(baseIcms);
    t.valorIcms = text::Money(valorIcms);
    t.baseSub = text::Money(baseSub);
    t.icmsSub = text::Money(icmsSub);
    t.outras = text::Money(outras);
    t.ipi = text::Money(ipi);
    t.isento = text::Money(isento);
    // Returned IPI, PIS and COFINS keep three places, as their item columns do; as Money they
    // would lose the third.
    t.ipiDevolvido = threePlaces(ipiDevolvido);
    t.pis = threePlaces(pis);
    t.cofins = threePlaces(cofins);
    t.pesoBruto = r3(pesoBruto);
    t.pesoLiquido = r3(pesoLiquido);
    t.itens = int(items.size());
    t.frete = text::Money(frete);
    t.seguro = text::Money(seguro);
    // Built from the separate sums, not from itensTotal. ICMS, PIS and COFINS are totalled above
    // but do not enter here. Products 100, discount 10, ICMS substitution 5, freight 20 and IPI 8
    // give 123.00.
    const text::Money cents = t.produtos - t.desconto + t.icmsSub + t.frete + t.seguro + t.outras
                              + t.ipi;
    // The returned IPI is added at four places before going back to cents: 123.00 plus 1.234 is
    // 124.234 and ends as 124.23. Reduced to cents earlier, its third place could not influence
    // the result.
    t.totalNota = text::Money::fromDecimal4(cents.toDecimal4() + t.ipiDevolvido);
    return t;
}

// Looks for key words anywhere in the text, regardless of case, and the first match in this order
// wins: "Cheque e Dinheiro" goes to FORMA_DINHEIRO. An empty or unknown text goes to FORMA_OUTROS.
QString paymentColumn(const QString &forma)
{
    const QString f = forma.toLower();
    // The words are decoded as UTF-8 because some contain accented letters; read as Latin-1,
    // "cartão" would never match.
    const auto has = [&f](const char *word) { return f.contains(QString::fromUtf8(word)); };
    if (has("dinheiro"))
        return QStringLiteral("FORMA_DINHEIRO");
    if (has("cheque"))
        return QStringLiteral("FORMA_CHEQUE");
    // Needs the whole phrase, since credit and debit have different columns; "cartão" alone falls
    // through to FORMA_OUTROS.
    if (has("cartao de credito") || has("cartão de crédito"))
        return QStringLiteral("FORMA_CARTAO_CRED");
    if (has("cartao de debito") || has("cartão de débito"))
        return QStringLiteral("FORMA_CARTAO_DEB");
    if (has("convenio") || has("convênio"))
        return QStringLiteral("FORMA_CONVENIO");
    if (has("crediario") || has("crediário"))
        return QStringLiteral("FORMA_CREDIARIO");
    return QStringLiteral("FORMA_OUTROS");
}

// Surrounding blanks and case do not matter: " s" counts as S. Any other text, the empty one
// included, gives false.
bool isCostPrice(const QString &custoVenda)
{
    const QString v = custoVenda.trimmed().toUpper();
    return v == QLatin1String("S") || v == QLatin1String("C");
}

// Puts "NF" before the code as it stands, without trimming or padding: "000123" becomes
// "NF000123". Code that searches for the sale by this key has to build it the same way.
QString receivableSaleCode(const QString &invoiceCode)
{
    return QStringLiteral("NF") + invoiceCode;
}

} // namespace kd::invoicing
