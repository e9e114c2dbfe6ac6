#include "stockfixture.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "support/rows.h"

namespace kd::testing {

void StockFixture::addProduct(const QString &code, const QString &name, double price,
                              double balance, const QString &recipe)
{
    Row row = product(code, name)
                  .set(QStringLiteral("PRECOVENDA"), price)
                  .set(QStringLiteral("PRECOCUSTO"), price / 2)
                  .set(QStringLiteral("ESTOQUE"), balance < 0 ? 0.0 : balance)
                  .set(QStringLiteral("CODBARRA"), QStringLiteral("789") + code);
    if (recipe.isEmpty())
        row.nullText(QStringLiteral("CODRECEITA"));
    else
        row.set(QStringLiteral("CODRECEITA"), recipe);
    row.insert(m_modulo->Conexao);
    // The fixture's own balance row in place of the one the product got when inserted; a
    // negative balance stands for a product with no balance row at all.
    if (balance >= 0)
        setBalance(m_modulo->Conexao, code, balance);
    else
        sql(QStringLiteral("delete from c000100 where CODPRODUTO = ?"), {code});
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
