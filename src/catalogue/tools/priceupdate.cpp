/*
 * Computes and stores new sale prices for a selection of products. bulk() and quick() read the
 * codes, costs and prices into memory with readPrices(), then write them one by one through
 * ProductRepository; the Fixed mode of quick() needs no old price and updates with a single
 * condition. The transaction opens before the read and commits after the last write.
 * historyPercent() supplies the figure for the history rows of the other two quick modes.
 */
#include "catalogue/tools/priceupdate.h"

#include "catalogue/product/productregister.h"
#include "catalogue/product/productrepository.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QVector>

#include <cmath>

namespace kd::catalogue::priceupdate {

namespace {

struct PricedProduct
{
    QString codigo;
    double custo = 0;
    double venda = 0;
};

// Columns are taken by position: code, cost, sale price. A NULL price reads as 0. The whole list
// is read before any update begins.
QVector<PricedProduct> readPrices(db::Connection &connection, const QString &sql,
                                  const QVariantMap &params)
{
    QVector<PricedProduct> products;
    QSqlQuery q = db::execNamed(connection, sql, params);
    while (q.next())
        products.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    return products;
}

QString bulkWhere(Selection selection)
{
    switch (selection) {
    case Selection::CodeRange:
        return QStringLiteral("CODIGO >= :KEY and CODIGO <= :TO");
    case Selection::Group:
        return QStringLiteral("CODGRUPO = :KEY");
    case Selection::Subgroup:
        return QStringLiteral("CODSUBGRUPO = :KEY");
    case Selection::Supplier:
        return QStringLiteral("CODFORNECEDOR = :KEY");
    case Selection::Brand:
        return QStringLiteral("CODMARCA = :KEY");
    }
    return {};
}

} // namespace

int bulk(db::Connection &connection, Selection selection, const QString &key, const QString &to,
         double percent, double value, const Progress &progress)
{
    QVariantMap params{{QStringLiteral("KEY"), key}};
    // Only the code range has :TO in its condition, so only then is it bound.
    if (selection == Selection::CodeRange)
        params.insert(QStringLiteral("TO"), to);
    db::Transaction work(connection);
    const QVector<PricedProduct> products = readPrices(
        connection,
        QStringLiteral("select CODIGO, PRECOCUSTO, PRECOVENDA from C000025 where ")
            + bulkWhere(selection) + QStringLiteral(" order by CODIGO"),
        params);
    if (products.isEmpty())
        return 0;
    // The range and the group are priced from the cost; the others raise the price shown.
    const bool fromCost = selection == Selection::CodeRange || selection == Selection::Group;
    ProductRepository repository(connection);
    int done = 0;
    for (const PricedProduct &p : products) {
        // Stays empty when the product is to be left alone, as with percent 0, or a negative
        // percent without a positive value. Such products still count in the progress and the
        // result.
        std::optional<double> price;
        if (percent > 0) {
            const double base = fromCost ? p.custo : p.venda;
            // With percent 10, cost 50 and price 80, a range or group gives 55, and a supplier
            // gives 88.
            price = base * percent / 100 + base;
        } else if (percent < 0 && value > 0) {
            price = value;
        }
        if (price)
            repository.setSalePrice(p.codigo, *price);
        // Called before the commit, so an exception from the callback abandons the whole run.
        if (progress)
            progress(++done, int(products.size()));
    }
    work.commit();
    return int(products.size());
}

QString quickWhere(QuickSelection selection, const QString &key, const QStringList &codes,
                   QVariantMap *params)
{
    switch (selection) {
    case QuickSelection::Group:
        params->insert(QStringLiteral("COD"), key);
        return QStringLiteral("CODGRUPO = :COD");
    case QuickSelection::Subgroup:
        params->insert(QStringLiteral("COD"), key);
        return QStringLiteral("CODSUBGRUPO = :COD");
    case QuickSelection::Products:
        break;
    }
    // An empty list has no valid IN form, so a condition that is false for every row stands in for
    // it.
    if (codes.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList marks;
    // Two codes give CODIGO in (:C0,:C1), with each value bound under its own name.
    for (int i = 0; i < codes.size(); ++i) {
        const QString name = QStringLiteral("C%1").arg(i);
        marks << QLatin1Char(':') + name;
        params->insert(name, codes.at(i));
    }
    return QStringLiteral("CODIGO in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

int quick(db::Connection &connection, ProductRegister &history, QuickSelection selection,
          const QString &key, const QStringList &codes, QuickMode mode, double v,
          const QDateTime &now)
{
    QVariantMap params;
    const QString where = quickWhere(selection, key, codes, &params);
    db::Transaction work(connection);
    ProductRepository repository(connection);
    if (mode == QuickMode::Fixed) {
        // Shares the map with the selection's values, so this name must differ from COD and the
        // numbered C names.
        params.insert(QStringLiteral("PRECO"), v);
        const int changed = repository.setSalePriceWhere(where, params);
        work.commit();
        return changed;
    }
    const QVector<PricedProduct> products = readPrices(
        connection,
        QStringLiteral("select CODIGO, PRECOCUSTO, PRECOVENDA from C000025 where ") + where
            + QStringLiteral(" order by CODIGO"),
        params);
    for (const PricedProduct &p : products) {
        // From a price of 80 and v 10, Percent gives 88 and Amount gives 90.
        const double price = mode == QuickMode::Percent ? p.venda + v / 100 * p.venda
                                                        : p.venda + v;
        repository.setSalePrice(p.codigo, price);
        history.writeHistory(p.codigo, p.custo, price, historyPercent(price, p.custo), now);
    }
    work.commit();
    return int(products.size());
}

std::optional<int> historyPercent(double price, double cost)
{
    if (cost == 0)
        return std::nullopt;
    // Price 88 over cost 50 gives 76; price 45.30 gives -9.4, cut to -9.
    const double percent = std::trunc(price * 100 / cost - 100);
    // The bound lies within the range of a 32-bit int, so the cast below cannot overflow.
    if (!std::isfinite(percent) || std::abs(percent) > 2e9)
        return std::nullopt;
    return int(percent);
}

} // namespace kd::catalogue::priceupdate
