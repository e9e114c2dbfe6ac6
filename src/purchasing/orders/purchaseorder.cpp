/*
 * Creates, loads and totals the in-memory order. load() reads the header, then the items, then the
 * grid rows, and hangs each grid row on its item by the item's code. Totals go in two steps:
 * computeTotal() sets an item's TOTAL, and recount() adds up those stored totals, so it has to run
 * after the items are up to date.
 */
#include "purchasing/orders/purchaseorder.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::purchasing::orders {

// For example, 1.234 x 3.00 = 3.702 is stored as 3.70. The header is left alone until recount()
// runs.
void OrderItem::computeTotal()
{
    set(QStringLiteral("TOTAL"), text::roundToCents(qtde() * unitario()));
}

// Built once on the first call, so the returned reference stays valid. OrderReport also takes the
// column order of its header row from this list.
const QStringList &orderColumns()
{
    static const QStringList columns = {
        QStringLiteral("CODIGO"),   QStringLiteral("NUMERO"),        QStringLiteral("CFOP"),
        QStringLiteral("DATA"),     QStringLiteral("CODFORNECEDOR"), QStringLiteral("TOTAL_NOTA"),
        QStringLiteral("ITENS"),    QStringLiteral("SITUACAO"),      QStringLiteral("PREVISAO"),
        QStringLiteral("CONDPGTO"), QStringLiteral("OBS1"),          QStringLiteral("OBS2"),
        QStringLiteral("OBS3"),     QStringLiteral("OBS4")};
    return columns;
}

// CODBARRA, PRODUTO and UNIDADE are left out on purpose: load() puts them in the item from the
// product table, and they are not columns of the item's own row.
const QStringList &orderItemColumns()
{
    static const QStringList columns = {QStringLiteral("CODIGO"),     QStringLiteral("CODNOTA"),
                                        QStringLiteral("CODPRODUTO"), QStringLiteral("QTDE"),
                                        QStringLiteral("UNITARIO"),   QStringLiteral("TOTAL"),
                                        QStringLiteral("RECEBIDO")};
    return columns;
}

QString stateText(int situacao)
{
    switch (situacao) {
    case Aberto:
        return QStringLiteral("Aberto");
    case Recebido:
        return QStringLiteral("Recebido");
    case Cancelado:
        return QStringLiteral("Cancelado");
    // Also reached by 0, which PurchaseOrderReads::state() returns for an order that is not
    // stored.
    default:
        return QStringLiteral("---");
    }
}

// isNew keeps its default of true, which tells this order from one made by load().
PurchaseOrder PurchaseOrder::fresh(const QString &codigo)
{
    PurchaseOrder order;
    order.header.set(QStringLiteral("CODIGO"), codigo);
    order.header.set(QStringLiteral("NUMERO"), codigo);
    order.header.set(QStringLiteral("SITUACAO"), int(Aberto));
    order.header.set(QStringLiteral("ITENS"), 0);
    order.header.set(QStringLiteral("TOTAL_NOTA"), 0.0);
    return order;
}

PurchaseOrder PurchaseOrder::load(db::Connection &connection, const QString &codigo)
{
    PurchaseOrder order;
    order.isNew = false;
    {
        QSqlQuery q = db::exec(connection,
                               QStringLiteral("select * from C000037 where CODIGO = ?"), {codigo});
        if (!q.next())
            throw OrderRefused(QStringLiteral("Este pedido foi excluído em outro terminal!"),
                               QStringLiteral("Erro!"));
        const QSqlRecord r = q.record();
        // Every column of the row is kept, including those outside orderColumns(). Names are put
        // in upper case because the accessors ask for them that way, whatever case the driver
        // reports.
        for (int i = 0; i < r.count(); ++i)
            order.header.set(r.fieldName(i).toUpper(), q.value(i));
    }
    {
        // The left join keeps an item whose product is gone from C000025; its three product texts
        // are then null.
        QSqlQuery q = db::exec(
            connection,
            QStringLiteral("select i.CODIGO, i.CODNOTA, i.CODPRODUTO, i.QTDE, i.UNITARIO, i.TOTAL,"
                           " i.RECEBIDO, p.CODBARRA, p.PRODUTO, p.UNIDADE from C000038 i"
                           " left join C000025 p on p.CODIGO = i.CODPRODUTO"
                           " where i.CODNOTA = ? order by i.CODIGO"),
            {codigo});
        while (q.next()) {
            OrderItem item;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                item.set(r.fieldName(i).toUpper(), q.value(i));
            order.items.append(item);
        }
    }
    {
        QSqlQuery q = db::exec(connection,
                               QStringLiteral("select g.CODITEM, g.CODIGO, g.CODGRADE, g.QTDE,"
                                              " g.QTDE_REC, c.NUMERACAO from C000039 g"
                                              " left join C000021 c on c.CODIGO = g.CODGRADE"
                                              " where g.CODNOTA = ? order by g.CODIGO"),
                               {codigo});
        while (q.next()) {
            // The items must already be loaded, since the grid row finds its owner among them. A
            // row whose item is not in the order is skipped.
            const int index = order.itemIndex(q.value(0).toString());
            if (index < 0)
                continue;
            OrderGridRow row;
            row.codigo = q.value(1).toString();
            row.codgrade = q.value(2).toString();
            row.qtde = q.value(3).toDouble();
            row.qtdeRec = q.value(4).toDouble();
            row.numeracao = q.value(5).toString();
            order.items[index].grid.append(row);
        }
    }
    return order;
}

// Codes are compared as text. The result is a position from 0, or -1 when no item has the code, so
// check it before indexing.
int PurchaseOrder::itemIndex(const QString &codigo) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).codigo() == codigo)
            return i;
    return -1;
}

// ITENS counts item lines, not quantities: lines of 10.50 and 4.25 give ITENS 2 and TOTAL_NOTA
// 14.75. The final rounding removes the tiny remainders of adding doubles. Without items both
// become 0.
void PurchaseOrder::recount()
{
    double total = 0;
    for (const OrderItem &item : items)
        total += item.total();
    header.set(QStringLiteral("ITENS"), int(items.size()));
    header.set(QStringLiteral("TOTAL_NOTA"), text::roundToCents(total));
}

} // namespace kd::purchasing::orders
