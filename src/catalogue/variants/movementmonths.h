#pragma once

// Twelve months of a product's movements for the pharmacy register's charts: the current
// month and the eleven before it, oldest first, each month the window [its first day, the
// first day of the next).

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

struct MovementMonths
{
    // "MM/YYYY", oldest first.
    QStringList labels;
    std::array<double, 12> quantities{};
};

// The month labels ending with today's month.
QStringList monthLabels(const QDate &today);

// Sums of QTDE over c000032 for the product, one per month, of the sales (codes 2 and 9)
// or the purchases (code 1). Throws kd::db::Error.
MovementMonths movementMonths(db::Connection &connection, const QString &product, bool sales,
                              const QDate &today);

} // namespace kd::catalogue
