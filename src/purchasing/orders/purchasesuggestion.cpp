#include "purchasing/orders/purchasesuggestion.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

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
    const QString active = query.onlyActive ? QStringLiteral(" and p.SITUACAO = 0") : QString();
    const QVariantList params = {query.inicio.startOfDay(), query.fim.addDays(1).startOfDay(),
                                 query.fornecedor, query.filial, query.fornecedor};
    // The sales are summed once for the supplier's products of the period (index on DATA),
    // not once per product.
    const QString sql
        = QStringLiteral(
              "select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.PRECOCUSTO, p.USA_GRADE,"
              " e.ESTOQUE_ATUAL, v.VENDAS from C000025 p"
              " left join (select m.CODPRODUTO, sum(m.QTDE) VENDAS from C000032 m"
              " join C000025 mp on mp.CODIGO = m.CODPRODUTO"
              " where m.MOVIMENTO = 2 and m.DATA >= ? and m.DATA < ? and mp.CODFORNECEDOR = ?"
              " group by m.CODPRODUTO) v on v.CODPRODUTO = p.CODIGO"
              " left join C000100 e on e.CODPRODUTO = p.CODIGO"
              " and e.CODFILIAL is not distinct from ?"
              " where p.CODFORNECEDOR = ?%1 order by p.CODFORNECEDOR, p.PRODUTO")
              .arg(active);
    QSqlQuery q = db::exec(connection, sql, params);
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
        row.vendas = q.value(7).toDouble();
        row.sugestao = suggestionOf(row.vendas, row.estoque);
        rows.append(row);
    }
    if (progress) {
        // The rows are counted as they are read; the total is known only at the end.
        for (int i = 1; i <= rows.size(); ++i)
            progress(i, int(rows.size()));
    }
    return rows;
}

} // namespace kd::purchasing::orders
