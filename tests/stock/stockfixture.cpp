#include "stockfixture.h"

#include "platform/db/query.h"

namespace kd::testing {

void StockFixture::addProduct(const QString &code, const QString &name, double price,
                              double balance, const QString &recipe)
{
    sql(QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, PRECOCUSTO,"
                       " ESTOQUE, CODRECEITA, CODBARRA, INVERTE_PRECO_QTD)"
                       " values (?, ?, 'UN', ?, ?, ?, ?, ?, 0)"),
        {code, name, price, price / 2, balance < 0 ? 0.0 : balance,
         recipe.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(recipe),
         QStringLiteral("789") + code});
    // The fixture's own balance row in place of the one the product got when inserted.
    sql(QStringLiteral("delete from c000100 where CODPRODUTO = ?"), {code});
    if (balance >= 0) {
        sql(QStringLiteral("insert into c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS,"
                           " ESTOQUE_ATUAL) values (?, ?, 0, 0, ?)"),
            {code, balance, balance});
    }
}

double StockFixture::balance(const QString &product)
{
    return value(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where CODPRODUTO = ?"),
                 {product})
        .toDouble();
}

int StockFixture::movements(const QString &where)
{
    return value(QStringLiteral("select count(*) from c000032 where ") + where).toInt();
}

} // namespace kd::testing
