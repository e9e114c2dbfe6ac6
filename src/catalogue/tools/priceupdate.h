#pragma once

// The price changes of many products at once: the bulk update by code range, group,
// subgroup, supplier or brand, and the quick change of a group, a subgroup or a hand-made
// list of products with its price history. Each run is one unit of work on the connection:
// any database failure rolls the whole run back (no product keeps a price of an unfinished
// run) and reaches the caller as kd::db::Error. Prices are stored as computed, unrounded.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class ProductRegister;

namespace priceupdate {

enum class Selection { CodeRange, Group, Subgroup, Supplier, Brand };

// Called after each product with the number done and the number selected.
using Progress = std::function<void(int done, int total)>;

// The bulk update. percent > 0: by code range or group the price is rebuilt from the cost
// (cost + cost × percent / 100), by subgroup, supplier or brand the current price is raised;
// percent < 0: every product takes value when value > 0, else nothing changes. key is the
// first code of a range (to its last) or the group, subgroup, supplier or brand code.
// Answers the number of products selected (0: none found, nothing written).
int bulk(db::Connection &connection, Selection selection, const QString &key, const QString &to,
         double percent, double value, const Progress &progress = {});

enum class QuickSelection { Group, Subgroup, Products };
enum class QuickMode { Percent, Amount, Fixed };

// The statement's WHERE of a quick-change selection, with its bound values (the product
// list as one placeholder per code, never as statement text).
QString quickWhere(QuickSelection selection, const QString &key, const QStringList &codes,
                   QVariantMap *params);

// The quick change: "%" adds v percent, "R$" adds v, "R$T" sets v for the whole selection.
// "%" and "R$" write one history row per product (c000142) through history; "R$T" none.
// Answers the number of products changed.
int quick(db::Connection &connection, ProductRegister &history, QuickSelection selection,
          const QString &key, const QStringList &codes, QuickMode mode, double v,
          const QDateTime &now);

// The history percentage of a new price over the cost, truncated toward zero; none when
// the cost is 0 (or the figure has no finite value).
std::optional<int> historyPercent(double price, double cost);

} // namespace priceupdate
} // namespace kd::catalogue
