/*
 * Takes the yearly stock inventory: items() reads the active products with their stock, and
 * write() stores such a list as the rows of one year. The two are separate so that the caller
 * holds the list and its size before anything is written. taken() tells whether a year already has
 * rows; write() does not ask it, so the caller must.
 */
#include "frame/yearlyinventory.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::frame {

YearlyInventory::YearlyInventory(db::Connection &conexao)
    : m_conexao(conexao)
{
}

bool YearlyInventory::taken(int year) const
{
    QSqlQuery existing = db::execNamed(
        m_conexao, QStringLiteral("select * from INVENTARIO where ano = :vinventario_ano"),
        {{QStringLiteral("vinventario_ano"), year}});
    // One row is enough to count the year as taken.
    return existing.next();
}

QList<InventoryItem> YearlyInventory::items() const
{
    QList<InventoryItem> items;
    // The join keeps only products that have a stock row; a product with several would appear once
    // for each.
    QSqlQuery products = db::exec(m_conexao, QStringLiteral("select prod.*, est.*\n"
                                                            "from c000025 prod, c000100 est\n"
                                                            "where prod.codigo = est.codproduto\n"
                                                            "and situacao = 0\n"
                                                            "order by prod.produto"));
    // The columns are looked up by name once, before the loop. Both tables are selected whole, and
    // indexOf gives the first match, so a name found in both means the product's column.
    const QSqlRecord record = products.record();
    const int codigo = record.indexOf(QStringLiteral("codigo"));
    const int produto = record.indexOf(QStringLiteral("produto"));
    const int tipo = record.indexOf(QStringLiteral("tipo"));
    const int unidade = record.indexOf(QStringLiteral("unidade"));
    const int cst = record.indexOf(QStringLiteral("cst"));
    const int aliquota = record.indexOf(QStringLiteral("aliquota"));
    const int estoque = record.indexOf(QStringLiteral("estoque_atual"));
    const int custo = record.indexOf(QStringLiteral("precocusto"));
    const int venda = record.indexOf(QStringLiteral("precovenda"));
    while (products.next()) {
        items << InventoryItem{
            products.value(codigo),  products.value(produto), products.value(tipo),
            products.value(unidade), products.value(cst),     products.value(aliquota),
            products.value(estoque), products.value(custo),   products.value(venda)};
    }
    return items;
}

void YearlyInventory::write(
    int year, const QList<InventoryItem> &items,
    const std::function<void(int written, const InventoryItem &)> &progress) const
{
    // For 2023 the rows carry 2023-12-31 as "data" and 2024-01-01 as "data_posterior"; the month
    // is fixed at 12 in the statement.
    const QDateTime date(QDate(year, 12, 31), QTime(0, 0));
    const QDateTime after(QDate(year + 1, 1, 1), QTime(0, 0));
    db::Transaction work(m_conexao);
    QSqlQuery insert = db::prepare(
        m_conexao, QStringLiteral("insert into inventario (data, data_posterior, ano, mes, "
                                  "tipo, codproduto, produto, unidade, cst, aliquota, "
                                  "estoque, custo, venda, total) values "
                                  "(?, ?, ?, 12, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int written = 0;
    for (const InventoryItem &item : items) {
        // A null stock or cost counts as 0 in the total, while its own column still receives the
        // value as read. A stock of 3 at a cost of 2.5 gives 7.5, with no rounding here.
        const double total = item.estoque.toDouble() * item.custo.toDouble();
        db::bindAndExec(insert,
                        {date, after, year, item.tipo, item.codigo, item.produto, item.unidade,
                         item.cst, item.aliquota, item.estoque, item.custo, item.venda, total});
        // The callback may be empty. The count it gets starts at 1, and the row it reports is not
        // yet committed; an exception thrown from it leaves before the commit.
        if (progress)
            progress(++written, item);
    }
    work.commit();
}

} // namespace kd::frame
