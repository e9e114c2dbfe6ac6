/*
 * Moves an NF-e between its stored rows and the NfeEntry the form edits, and holds the rules that
 * change its items. loadNfeEntry builds an entry from the header row, the items and the
 * references, and adds the states of the branch and the customer, which the CFOP rules compare.
 * headerColumns goes the other way: it works the totals out of the items afresh and maps list
 * indexes and flags to stored codes. A mapping changed in one of these two must be changed in the
 * other. The spreads write cent-rounded shares straight into the items, so totals() shows them at
 * its next call.
 */
#include "invoicing/entry/nfeentry.h"

#include "invoicing/tables/invoicestore.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlRecord>

namespace kd::invoicing {

namespace {

using text::Money;

// Equal shares of value over n parts: Money's, so they sum to the value and none is negative
// (1,00 over 150: shares of 0,00 and 0,01).
QList<double> shares(double value, int n)
{
    // Equal weights of 1.0 make equal shares, and n is the length of the weight list, so the
    // callers pass the number of items that take part and read the result by the same index.
    QList<double> list;
    for (Money share : Money::shareByWeight(Money::fromDouble(value), QList<double>(n, 1.0),
                                            Money::Rest::Spread))
        list << share.toDouble();
    return list;
}

// Replaces the item's discount, it does not add to it, then works forward from the subtotal: the
// total first, the ICMS base from the total, the ICMS value from the base. Subtotal 100,00 less
// 10,00 gives a total of 90,00; with a reduction of 20 the base is 90 * 80 / 100 = 72,00, and at
// 18% the ICMS is 12,96.
void applyDiscount(InvoiceItem &item, double discount)
{
    item.desconto = discount;
    item.total = text::roundToCents(item.subtotal - discount);
    // An item without an ICMS base (substitution, exempt) keeps it at 0.
    if (item.baseCalculo > 0 || item.valorIcms > 0) {
        // The order matters: the base needs the new total, and the ICMS value needs the new,
        // already rounded base.
        item.baseCalculo = text::roundToCents(item.total * (100.0 - item.icmsReduzido) / 100.0);
        item.valorIcms = text::roundToCents(item.icms / 100.0 * item.baseCalculo);
    }
}

} // namespace

// An unknown code gives the default BranchInfo, with found false and empty texts, so a caller can
// copy its fields without a check of its own.
BranchInfo readBranch(db::Connection &connection, const QString &codigo)
{
    BranchInfo b;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("select CODIGO, FILIAL, UF, NOTAFISCAL, CONHECIMENTO, "
                                          "OPTANTE_SIMPLES, SUBSTITUTO_TRIBUTARIO, PIS, COFINS "
                                          "from c000004 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return b;
    b.found = true;
    b.codigo = q.value(0).toString().trimmed();
    b.nome = q.value(1).toString().trimmed();
    b.uf = q.value(2).toString().trimmed();
    b.notafiscal = q.value(3).toString().trimmed();
    b.serie = q.value(4).toString().trimmed();
    const QString simples = q.value(5).toString().trimmed().toUpper();
    // The two flags differ on a blank or unexpected value: anything but "N" sets simples, while
    // simplesS needs an exact "S". A blank column therefore gives simples true and simplesS false.
    b.simples = simples != QLatin1String("N");
    b.simplesS = simples == QLatin1String("S");
    b.substitute = q.value(6).toString().trimmed().toUpper() == QLatin1String("S");
    b.pis = q.value(7).toDouble();
    b.cofins = q.value(8).toDouble();
    return b;
}

InvoiceTotals NfeEntry::totals() const
{
    return invoiceTotals(items, header.frete, header.seguro);
}

// Works on a list of item indexes, and no item is written until the loop has settled, which is why
// a false result leaves the entry as it was. A discount of 30,00 over subtotals of 5, 50 and 100
// first gives shares of 10,00; the 5 cannot take that and drops out, the next pass gives 15,00 to
// each of the other two, and both can take it.
bool NfeEntry::spreadDiscount(double value)
{
    value = text::roundToCents(value);
    if (items.isEmpty() || value < 0)
        return false;
    // Items too small for their share drop out and the others share it, until all left can
    // take theirs.
    QList<int> taking;
    for (int i = 0; i < items.size(); ++i)
        taking << i;
    QList<double> parts;
    for (;;) {
        if (taking.isEmpty())
            return false;
        parts = shares(value, int(taking.size()));
        QList<int> next;
        for (int k = 0; k < taking.size(); ++k) {
            // The comparison is strict, so a discount never brings an item's total down to zero: a
            // subtotal of 10,00 refuses a share of 10,00.
            if (items[taking[k]].subtotal > parts[k])
                next << taking[k];
        }
        // An unchanged count means that nobody dropped out, so parts fits taking index by index.
        // Otherwise taking has become shorter, so the loop must end, at the latest with an empty
        // list.
        if (next.size() == taking.size())
            break;
        taking = next;
    }
    for (int k = 0; k < taking.size(); ++k)
        applyDiscount(items[taking[k]], parts[k]);
    return true;
}

// Each share replaces the item's earlier other costs, so spreading a second value does not pile up
// on the first, and a value of 0 clears them. Without items there is nobody to carry the value and
// nothing happens.
void NfeEntry::spreadSurcharge(double value)
{
    if (items.isEmpty())
        return;
    const QList<double> parts = shares(text::roundToCents(value), int(items.size()));
    for (int k = 0; k < items.size(); ++k)
        items[k].outras = parts[k];
}

void NfeEntry::renumber()
{
    for (int k = 0; k < items.size(); ++k)
        items[k].item = k + 1;
}

// The states are compared as plain text: SP with SP is inside and gives 5102, SP with RJ gives
// 6102. The purpose is the list index, not the number shown in the list, so 3 is the entry "4 -
// Devolução/Retorno". Indexes 1 and 2 give an empty text.
QString NfeEntry::purposeCfop() const
{
    const bool inside = header.filialUf == header.clienteUf;
    if (header.finalidade == 0)
        return inside ? QStringLiteral("5102") : QStringLiteral("6102");
    if (header.finalidade == 3)
        return inside ? QStringLiteral("5202") : QStringLiteral("6202");
    return {};
}

void NfeEntry::setCfopOnItems(const QString &cfop)
{
    for (InvoiceItem &item : items)
        item.cfop = cfop;
}

// Indexes 0 to 5 are their own codes; only the last list entry, index 6, stands for code 9.
int presenceCode(int index)
{
    return index >= 6 ? 9 : index;
}

// A stored code the list does not have, such as 7, selects the first entry instead of leaving the
// list without a selection.
int presenceIndex(int code)
{
    return code == 9 ? 6 : (code >= 0 && code < 6 ? code : 0);
}

namespace {

// A total as its column holds it.
QVariant column(const text::Money &amount)
{
    return amount.toDouble();
}

QVariant column(const text::Decimal4 &amount)
{
    return amount.toDouble();
}

} // namespace

// Totals are worked out here from the items and are not taken from what the form shows. Texts are
// cut to fixed lengths, so a natureza of 30 characters is stored as its first 20. FAT_TIPO runs
// against the list index: "Prazo" (1) is stored as 0, the other operations as 1. CODIGO is left
// out, because only an insert needs it and the writer adds it there.
QVariantMap NfeEntry::headerColumns(const BranchInfo &branch) const
{
    const InvoiceTotals t = totals();
    QVariantMap c{
        {QStringLiteral("FAT_TIPO"), header.operacao == 1 ? 0 : 1},
        {QStringLiteral("NUMERO"), header.numero},
        {QStringLiteral("CFOP"), header.cfop},
        {QStringLiteral("NATUREZA"), header.natureza.left(20)},
        {QStringLiteral("DATA"), header.emissao.startOfDay()},
        {QStringLiteral("CODCLIENTE"), header.cliente},
        {QStringLiteral("VALOR_PRODUTOS"), column(t.produtos)},
        {QStringLiteral("TOTAL_NOTA"), column(t.totalNota)},
        {QStringLiteral("VALOR_ICMS"), column(t.valorIcms)},
        {QStringLiteral("ICMS_SUB"), column(t.icmsSub)},
        {QStringLiteral("FRETE"), column(t.frete)},
        {QStringLiteral("SEGURO"), column(t.seguro)},
        {QStringLiteral("OUTRAS_DESPESAS"), column(t.outras)},
        {QStringLiteral("VALOR_TOTAL_IPI"), column(t.ipi)},
        {QStringLiteral("ITENS"), t.itens},
        {QStringLiteral("DESCONTO"), column(t.desconto)},
        {QStringLiteral("DESCONTO_ITEM"), column(t.desconto)},
        {QStringLiteral("BASE_CALCULO"), column(t.baseIcms)},
        {QStringLiteral("BASE_SUB"), column(t.baseSub)},
        {QStringLiteral("CODTRANSPORTADOR"), header.transportador},
        {QStringLiteral("FRETE_CONTA"), header.freteConta},
        {QStringLiteral("PLACA"), header.placa.left(10)},
        {QStringLiteral("PLACA_UF"), header.placaUf.left(2)},
        {QStringLiteral("VOL_QTDE"), text::roundToCents(header.volQtde)},
        {QStringLiteral("VOL_ESPECIE"), header.volEspecie.left(20)},
        {QStringLiteral("VOL_MARCA"), header.volMarca.left(20)},
        {QStringLiteral("VOL_NUMERO"), header.volNumero.left(20)},
        {QStringLiteral("PESO_LIQUIDO"), t.pesoLiquido},
        {QStringLiteral("PESO_BRUTO"), t.pesoBruto},
        {QStringLiteral("SITUACAO"), 1},
        {QStringLiteral("CODFILIAL"), header.filial},
        {QStringLiteral("DATA_SAIDA"), header.saida.startOfDay()},
        {QStringLiteral("HORA"), header.hora.left(20)},
        {QStringLiteral("MODELO_NF"), header.modelo.left(2)},
        {QStringLiteral("SERIE_NF"), header.serie.left(3)},
        {QStringLiteral("VALOR_ISENTO_ICMS"), column(t.isento)},
        {QStringLiteral("SIT"), QStringLiteral("N")},
        {QStringLiteral("MOVIMENTO"),
         header.movimento == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S")},
        {QStringLiteral("BAIXA_ESTOQUE"),
         header.baixaEstoque ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("CUSTO_VENDA"),
         header.precoCusto ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("PIS"), column(text::Money::fromDecimal4(t.pis))},
        {QStringLiteral("COFINS"), column(text::Money::fromDecimal4(t.cofins))},
        {QStringLiteral("INTEGRACAO"), 0},
        {QStringLiteral("CODVENDEDOR"), QStringLiteral("S/VEND")},
        {QStringLiteral("NFE_SITUACAO"), 3},
        {QStringLiteral("TIPO_FINALIDADE"), header.finalidade},
        {QStringLiteral("INDPRES"), presenceCode(header.presenca)},
        {QStringLiteral("VALOR_TOTAL_IPI_DEV"), column(t.ipiDevolvido)},
        {QStringLiteral("OBS1"), header.observacoes.left(80)},
        {QStringLiteral("INF5"), header.informacoes.left(512)},
    };
    // Only a branch with an exact "S" gets these notes; for the others the map has no INF1 to INF3
    // keys at all.
    if (branch.simplesS) {
        c.insert(QStringLiteral("INF1"),
                 QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL"));
        c.insert(QStringLiteral("INF2"),
                 QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI"));
        c.insert(QStringLiteral("INF3"), QString());
    }
    return c;
}

NfeEntry loadNfeEntry(db::Connection &connection, const QString &codigo)
{
    NfeEntry e;
    // The store gets no code source here, since loading only reads and takes no new codes.
    InvoiceStore store(connection, {});
    const QVariantMap h = store.header(codigo);
    // The entry goes back before its codigo is set, and that empty codigo is how the caller sees
    // that the invoice is missing.
    if (h.isEmpty())
        return e;
    const auto s = [&h](const char *name) {
        return h.value(QString::fromLatin1(name)).toString().trimmed();
    };
    NfeEntryHeader &x = e.header;
    x.codigo = codigo;
    x.numero = s("NUMERO");
    // The stored number is also the proposed one, so the writer sees a difference only when the
    // user has typed another number.
    x.proposedNumero = x.numero;
    x.filial = s("CODFILIAL");
    x.cliente = s("CODCLIENTE");
    x.cfop = s("CFOP");
    x.natureza = s("NATUREZA");
    x.movimento = s("MOVIMENTO") == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S");
    x.emissao = h.value(QStringLiteral("DATA")).toDate();
    x.saida = h.value(QStringLiteral("DATA_SAIDA")).toDate();
    x.hora = s("HORA");
    x.modelo = s("MODELO_NF");
    x.serie = s("SERIE_NF");
    // The reverse of the FAT_TIPO mapping in headerColumns: 0 becomes "Prazo" (1), another value
    // "Vista" (0).
    x.operacao = h.value(QStringLiteral("FAT_TIPO")).toInt() == 0 ? 1 : 0;
    x.finalidade = h.value(QStringLiteral("TIPO_FINALIDADE")).toInt();
    x.presenca = presenceIndex(h.value(QStringLiteral("INDPRES")).toInt());
    x.baixaEstoque = s("BAIXA_ESTOQUE") == QLatin1String("S");
    x.precoCusto = isCostPrice(s("CUSTO_VENDA"));
    x.transportador = s("CODTRANSPORTADOR");
    x.freteConta = h.value(QStringLiteral("FRETE_CONTA")).toInt();
    x.placa = s("PLACA");
    x.placaUf = s("PLACA_UF");
    x.volQtde = h.value(QStringLiteral("VOL_QTDE")).toDouble();
    x.volEspecie = s("VOL_ESPECIE");
    x.volMarca = s("VOL_MARCA");
    x.volNumero = s("VOL_NUMERO");
    x.frete = h.value(QStringLiteral("FRETE")).toDouble();
    x.seguro = h.value(QStringLiteral("SEGURO")).toDouble();
    x.observacoes = s("OBS1");
    x.informacoes = s("INF5");
    e.items = store.items(codigo);
    e.references = store.references(codigo);
    // The states come from the branch and customer rows as they are now, not from the invoice
    // header. purposeCfop and the form's CFOP check compare them.
    const BranchInfo branch = readBranch(connection, x.filial);
    x.filialUf = branch.uf;
    x.clienteUf = db::scalar(connection, QStringLiteral("select UF from c000007 where CODIGO = ?"),
                             {x.cliente})
                      .toString()
                      .trimmed();
    return e;
}

} // namespace kd::invoicing
