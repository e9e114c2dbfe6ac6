/*
 * Gathers an export memorandum and the invoice it refers to into one printable set. The memorandum
 * row comes first and supplies the sender code and the number, model and series used to search for
 * the invoice. The invoice's own code then leads to its header and items. Layout and summary run
 * at the end in either case, so a memorandum without a matching invoice still yields a complete
 * object.
 */
#include "invoicing/printing/memorandumprint.h"

#include "frame/datamodule.h"
#include "invoicing/printing/invoiceprint.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/error/error.h"

#include <QSqlQuery>

namespace kd::invoicing::printing {

std::unique_ptr<MemorandumPrint> prepareMemorandumPrint(frame::Tfrmmodulo &modulo,
                                                        const QString &codigo)
{
    db::Connection &db = modulo.Conexao;
    auto print = std::make_unique<MemorandumPrint>();
    print->memorandum = rowByCode(db, QStringLiteral("C000094"), codigo);
    if (print->memorandum.isEmpty())
        throw kd::Error(QStringLiteral("Memorando %1 não encontrado!").arg(codigo));
    const QVariantMap &m = print->memorandum;
    const QString sender = m.value(QStringLiteral("CODFORNECEDOR")).toString();
    // Without a sender code the query is skipped and the customer block stays blank.
    if (!sender.isEmpty())
        print->sender = rowByCode(db, QStringLiteral("C000007"), sender);
    // The export invoice: the exit invoice of that number, with the model and series the
    // memorandum keeps, of the working branch (numbers repeat across branches).
    QString sql = QStringLiteral("select CODIGO from C000061 where NUMERO = ? and "
                                 "coalesce(MOVIMENTO, 'S') <> 'E'");
    // Placeholders are bound by position, so each condition added to the text must append its
    // value in the same step. With a model but no series, the values are number, model and, if
    // known, branch.
    QVariantList params = {m.value(QStringLiteral("NOTAFISCAL"))};
    const QString modelo = m.value(QStringLiteral("NOTAFISCAL_MODELO")).toString().trimmed();
    const QString serie = m.value(QStringLiteral("NOTAFISCAL_SERIE")).toString().trimmed();
    if (!modelo.isEmpty()) {
        sql += QStringLiteral(" and MODELO_NF = ?");
        params << modelo;
    }
    if (!serie.isEmpty()) {
        sql += QStringLiteral(" and SERIE_NF = ?");
        params << serie;
    }
    // Without an open branch row the search covers all branches.
    if (db::Dataset *filial = modulo.qrFilial; filial && filial->isOpen() && !filial->isEmpty()) {
        sql += QStringLiteral(" and CODFILIAL = ?");
        params << filial->field(QStringLiteral("CODIGO")).asString();
    }
    // If several invoices still match, the first in CODIGO order is taken, which makes the choice
    // repeatable.
    QSqlQuery q = db::exec(
        db, db::Dialect(db).firstRows(sql + QStringLiteral(" order by CODIGO"), 1), params);
    // The C000095 row is read only when an invoice was found; otherwise `entrada`, `header` and
    // `items` stay empty.
    if (q.next()) {
        const QString nota = q.value(0).toString();
        print->header = invoiceHeader(db, nota);
        QSqlQuery entrada = db::exec(
            db, QStringLiteral("select * from C000095 where MEMORANDO = ?"), {codigo});
        print->entrada = entrada.next() ? db::rowMap(entrada) : QVariantMap();
        // The left join keeps items whose product no longer exists, with blank name and unit.
        // CODIGO settles the order of equal item numbers.
        QSqlQuery items = db::exec(
            db,
            QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.CLASSIFICACAO_FISCAL,"
                           " i.CST, i.CFOP, i.CODGRADE, i.QTDE, i.UNITARIO, i.TOTAL, i.ICMS,"
                           " i.IPI from C000062 i left join C000025 p on p.CODIGO = i.CODPRODUTO"
                           " where i.CODNOTA = ? order by i.ITEM, i.CODIGO"),
            {nota});
        while (items.next()) {
            // The values are read by position in the select list above, so inserting a column
            // there shifts every index after it.
            PrintItem p;
            p.codproduto = items.value(0).toString();
            p.produto = items.value(1).toString();
            p.unidade = items.value(2).toString();
            p.classificacaoFiscal = items.value(3).toString();
            p.cst = items.value(4).toString();
            p.cfop = items.value(5).toString();
            p.codgrade = items.value(6).toString();
            p.qtde = items.value(7).toDouble();
            p.unitario = items.value(8).toDouble();
            p.total = items.value(9).toDouble();
            p.icms = items.value(10).toDouble();
            p.ipi = items.value(11).toDouble();
            print->items << p;
        }
    }
    // The memorandum's own masks: the form's defaults whatever the workstation shows.
    print->lines = InvoicePrintLines(PageSettings::fromConfiguration(db)).layout(print->items);
    print->reportHeader.clear();
    // An empty header gives a discount of 0. Unlike prepareInvoicePrint, DESCONTO is passed as it
    // is, with no fallback to DESCONTO_ITEM.
    InvoicePrintLines::writeMemorandumSummary(
        print->reportHeader, print->items,
        print->header.value(QStringLiteral("DESCONTO")).toDouble());
    return print;
}

} // namespace kd::invoicing::printing
