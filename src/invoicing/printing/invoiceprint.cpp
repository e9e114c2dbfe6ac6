/*
 * Loads a stored invoice and turns it into the data its print window needs. The header is read
 * first, because its customer and carrier codes lead to the other rows and its absence stops the
 * work. The items are then sorted and copied into print items, which feed both the page layout and
 * the summary of the report header. Nothing is written to the database here.
 */
#include "invoicing/printing/invoiceprint.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <algorithm>

namespace kd::invoicing::printing {

// The table name is put into the text because SQL cannot bind identifiers, while the code is
// bound. Only the first match is read.
QVariantMap rowByCode(db::Connection &connection, const QString &table, const QString &codigo)
{
    // The table is one of the callers' fixed names, never typed text.
    QSqlQuery q = db::exec(
        connection, QStringLiteral("select * from %1 where CODIGO = ?").arg(table), {codigo});
    return q.next() ? db::rowMap(q) : QVariantMap();
}

// Left joins keep the invoice even when its customer or carrier row is gone; those texts are then
// null. The subselect is limited to one row because several rows of C000030 may share a CFOP, and
// a scalar subselect must not return more than one.
QVariantMap invoiceHeader(db::Connection &connection, const QString &codigo)
{
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral(
            "select n.*, c.NOME as LK_CLIENTE, c.ENDERECO as LK_ENDERECO, c.CPF as LK_CPF,"
            " c.RG as LK_RG, t.NOME as LK_TRANSPORTADOR, t.ENDERECO as LK_TRANSP_ENDERECO,"
            " t.CIDADE as LK_TRANSP_CIDADE, t.UF as LK_TRANSP_UF, t.CPF as LK_TRANSP_CPF,"
            " t.RG as LK_TRANSP_RG,"
            " (%1) as LK_NATUREZA"
            " from C000061 n left join C000007 c on c.CODIGO = n.CODCLIENTE"
            " left join C000010 t on t.CODIGO = n.CODTRANSPORTADOR where n.CODIGO = ?")
            .arg(db::Dialect(connection)
                     .firstRows(
                         QStringLiteral("select f.NATUREZA from C000030 f where f.CFOP = n.CFOP"),
                         1)),
        {codigo});
    // An empty result has to leave before the renaming below, which would insert eleven null
    // entries and make a missing invoice look found to callers that test isEmpty().
    QVariantMap row = q.next() ? db::rowMap(q) : QVariantMap();
    if (row.isEmpty())
        return row;
    const std::pair<const char *, const char *> lookups[] = {
        {"LK_CLIENTE", "cliente"},
        {"LK_ENDERECO", "endereco"},
        {"LK_CPF", "cpf"},
        {"LK_RG", "rg"},
        {"LK_TRANSPORTADOR", "TRANSPORTADOR"},
        {"LK_TRANSP_ENDERECO", "transp_endereco"},
        {"LK_TRANSP_CIDADE", "transp_cidade"},
        {"LK_TRANSP_UF", "transp_uf"},
        {"LK_TRANSP_CPF", "transp_cpf"},
        {"LK_TRANSP_RG", "transp_rg"},
        {"LK_NATUREZA", "natureza"}};
    // The LK_ aliases keep the joined texts apart from the columns of n.* in the query. Moving
    // each to its final name removes the alias and replaces an entry already stored under that
    // exact name.
    for (const auto &[from, to] : lookups)
        row.insert(QString::fromLatin1(to), row.take(QString::fromLatin1(from)));
    return row;
}

std::unique_ptr<InvoicePrint> prepareInvoicePrint(frame::Tfrmmodulo &modulo, const QString &codigo)
{
    db::Connection &db = modulo.Conexao;
    auto print = std::make_unique<InvoicePrint>();
    print->header = invoiceHeader(db, codigo);
    if (print->header.isEmpty())
        throw kd::Error(QStringLiteral("Nota fiscal %1 não encontrada!").arg(codigo));
    const QVariantMap &h = print->header;
    print->customer = rowByCode(db, QStringLiteral("C000007"),
                                h.value(QStringLiteral("CODCLIENTE")).toString());
    print->carrier = rowByCode(db, QStringLiteral("C000010"),
                               h.value(QStringLiteral("CODTRANSPORTADOR")).toString());

    QList<InvoiceItem> stored = InvoiceStore(db, {}).items(codigo);
    // The sort is stable, so items with the same item number keep the order in which the store
    // returned them.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const InvoiceItem &a, const InvoiceItem &b) { return a.item < b.item; });
    for (const InvoiceItem &i : stored) {
        PrintItem p;
        p.codproduto = i.codproduto;
        // Both blanks are added even when serial and grade are empty, so "PARAFUSO" becomes the
        // same word followed by two blanks.
        p.produto = i.produto + QLatin1Char(' ') + i.serial + QLatin1Char(' ') + i.grade;
        p.classificacaoFiscal = i.ncm;
        p.cst = i.cst;
        p.unidade = i.unidade;
        p.cfop = i.cfop;
        p.codgrade = i.codgrade;
        p.qtde = i.qtde;
        p.unitario = i.unitario;
        p.total = i.total;
        p.icms = i.icms;
        p.ipi = i.ipi;
        p.complemento = i.complemento;
        print->items << p;
        print->qtde_total_item += i.qtde;
    }

    // The workstation's masks replace the defaults only for configuration value 1; unit price and
    // total then share one mask.
    NumberMasks masks;
    if (modulo.config_cod_nfi == 1) {
        masks.qtde = modulo.mascara_qtde;
        masks.unitario = masks.total = modulo.mascara_valor;
    }
    InvoicePrintLines paginator(PageSettings::fromConfiguration(db), masks);
    print->lines = paginator.layout(print->items);

    // The invoice's costs beyond its items, shared out over the CFOP groups.
    double extra = 0;
    // Null or absent columns count as 0. With FRETE 10, SEGURO 5 and ICMS_SUB 2.5 and the rest
    // empty, the extra cost is 17.5.
    for (const char *column :
         {"OS_TOTAL1", "OS_TOTAL2", "OS_TOTAL3", "OS_TOTAL4", "OS_TOTAL5", "OS_TOTAL6", "FRETE",
          "SEGURO", "OUTRAS_DESPESAS", "ICMS_SUB", "VALOR_TOTAL_IPI", "VALOR_TOTAL_IPI_DEV"})
        extra += h.value(QString::fromLatin1(column)).toDouble();
    // The two discounts are alternatives and are never added: 5 and 12 give 5, while 0 and 12 give
    // 12. A negative DESCONTO also falls back to DESCONTO_ITEM.
    const double desconto = h.value(QStringLiteral("DESCONTO")).toDouble() > 0
                                ? h.value(QStringLiteral("DESCONTO")).toDouble()
                                : h.value(QStringLiteral("DESCONTO_ITEM")).toDouble();
    print->reportHeader.clear();
    InvoicePrintLines::writeInvoiceSummary(print->reportHeader, print->items, desconto, extra);
    return print;
}

} // namespace kd::invoicing::printing
