#include "purchasing/orders/purchasesuggestion.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QHash>
#include <QSqlQuery>

namespace kd::purchasing::orders {

double suggestionOf(double vendas, double estoque)
{
    const double s = vendas - estoque;
    return s > 0 ? s : 0.0;
}

QList<SuggestionRow> loadSuggestions(db::Connection &connection, const SuggestionQuery &query,
                                     const std::function<void(int, int)> &progress)
{
    // The sales of the period, summed in one pass over the period's movements (index on
    // DATA) and picked for the supplier's products below: joining each movement to its product
    // to test the supplier, or summing per product, costs several times as much.
    QHash<QString, double> vendas;
    {
        QSqlQuery q = db::exec(connection,
                               QStringLiteral("select CODPRODUTO, sum(QTDE) from C000032"
                                              " where MOVIMENTO = 2 and DATA >= ? and DATA < ?"
                                              " group by CODPRODUTO"),
                               {query.inicio.startOfDay(), query.fim.addDays(1).startOfDay()});
        while (q.next())
            vendas.insert(q.value(0).toString(), q.value(1).toDouble());
    }
    const QString active = query.onlyActive ? QStringLiteral(" and p.SITUACAO = 0") : QString();
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.PRECOCUSTO,"
                       " p.USA_GRADE, e.ESTOQUE_ATUAL from C000025 p"
                       " left join C000100 e on e.CODPRODUTO = p.CODIGO"
                       " and %1"
                       " where p.CODFORNECEDOR = ?%2 order by p.CODFORNECEDOR, p.PRODUTO")
            .arg(db::Dialect(connection).same("e.CODFILIAL", "?"), active),
        {query.filial, query.fornecedor});
    QList<SuggestionRow> rows;
    while (q.next()) {
        SuggestionRow row;
        row.codigo = q.value(0).toString();
        row.codbarra = q.value(1).toString();
        row.produto = q.value(2).toString();
        row.unidade = q.value(3).toString();
        row.precocusto = q.value(4).toDouble();
        row.usaGrade = q.value(5).toInt() == 1;
        row.estoque = q.value(6).toDouble();
        row.vendas = vendas.value(row.codigo);
        row.sugestao = suggestionOf(row.vendas, row.estoque);
        rows.append(row);
    }
    if (progress) {
        // The rows are counted once read: a forward-only result does not know its size.
        for (int i = 1; i <= rows.size(); ++i)
            progress(i, int(rows.size()));
    }
    return rows;
}

} // namespace kd::purchasing::orders
