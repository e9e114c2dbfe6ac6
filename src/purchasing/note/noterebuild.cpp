/*
 * Writes item rows for a stored note from its stock movements when it has no item with a product.
 * The check, the reading and the inserts share one transaction inside a retried block, so the
 * outcome is either all items or none. The note itself is only read.
 */
#include "purchasing/note/noterebuild.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/retryonconflict.h"

#include <QSqlQuery>

namespace kd::purchasing {

// codes is called once for each inserted item to supply its CODIGO, again on a repeated attempt.
int rebuildItemsFromMovements(db::Connection &connection,
                              const std::function<QString(const QString &)> &codes,
                              const PurchaseNote &note)
{
    if (note.isNew)
        return 0;
    int written = 0;
    stock::retryOnConflict(connection, [&] {
        // A repeated attempt must start from zero. If the first one failed after two items, the
        // next would otherwise number its first item 3 and return a count that is too high.
        written = 0;
        db::Transaction tx(connection);
        // Checked inside the transaction, so a second call finds the items of the first and adds
        // no duplicates. Rows without a product do not count as items. Returning here leaves
        // written at 0.
        if (db::scalar(connection,
                       QStringLiteral("select count(*) from C000088 where CODNOTA = ? and "
                                      "CODPRODUTO is not null"),
                       {note.codigo()})
                .toInt()
            > 0)
            return;
        const QDate issued = note.header.date(QStringLiteral("DATA_EMISSAO"));
        // Movements carry no note CODIGO in this search; number, supplier, model and issue day
        // together identify them. The day is a half-open range, so a time stored in DATA does not
        // exclude a row.
        QSqlQuery q = db::exec(
            connection,
            QStringLiteral("select CODIGO, CODPRODUTO, QTDE, UNITARIO, DESCONTO, TOTAL, ALIQUOTA,"
                           " UNIDADE, CST from C000032 where NUMERONOTA = ? and CODCLIENTE = ? "
                           "and CUPOM_MODELO = ? and DATA >= ? and DATA < ? order by CODIGO"),
            {note.numero(), note.fornecedor(), note.header.text(QStringLiteral("MODELO")),
             issued.startOfDay(), issued.addDays(1).startOfDay()});
        // All rows are copied and the query finished before the first insert, so no read is open
        // on the connection while writing.
        QList<QVariantList> movements;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i);
            movements << row;
        }
        q.finish();
        const QString retido = note.header.number(QStringLiteral("CONF_ICMSRETIDO")) > 0
                                   ? QStringLiteral("S")
                                   : QStringLiteral("N");
        for (const QVariantList &m : std::as_const(movements)) {
            const QString cst = m.at(8).toString().trimmed();
            // The movement query brings just the ICMS rate and CST of the tax data, so the
            // remaining tax amounts start at 0. SUBTOTAL is the movement's total less its
            // discount: 100.00 with 5.00 gives 95.00.
            db::exec(connection,
                     QStringLiteral(
                         "insert into C000088 (CODIGO, CODLANCAMENTO, DATA, CODNOTA, NOTAFISCAL,"
                         " CODFORNECEDOR, CFOP, ICMS_RETIDO, ITEM, CODPRODUTO, QTDE, UNITARIO,"
                         " DESCONTO, TOTAL, SUBTOTAL, ICMS_ALIQUOTA, UN_COMPRA, CST, IPI_TIPO,"
                         " CLASSIFICACAO_FISCAL, ICMS_ISENTO, ICMS_NAOTRIBUTADO, "
                         "ICMS_VALORRETIDO, ICMS_REDUCAO, ICMS_BASE, ICMS_VALOR, SUB_VALOR, "
                         "SUB_MARGEM, SUB_BASE, SUB_PRODUTOS, IPI_BASE, IPI_VALOR, IPI_ALIQUOTA)"
                         " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', "
                         "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                     {codes(QStringLiteral("000032")), m.at(0),
                      note.header.date(QStringLiteral("DATA_LANCAMENTO")).startOfDay(),
                      note.codigo(), note.numero(), note.fornecedor(),
                      note.header.text(QStringLiteral("CFOP")), retido,
                      frame::zerarcodigo(QString::number(written + 1), 3), m.at(1), m.at(2),
                      m.at(3), m.at(4), m.at(5), m.at(5).toDouble() - m.at(4).toDouble(), m.at(6),
                      m.at(7), cst.isEmpty() ? QStringLiteral("000") : cst,
                      QStringLiteral("0.Não Tem IPI")});
            // Serves as both the result and the source of the next ITEM number, so it rises only
            // after a successful insert.
            ++written;
        }
        tx.commit();
    });
    return written;
}

} // namespace kd::purchasing
