#pragma once

// The filter of the sales list: a period of days, a sale number, a customer and a state. The
// conditions are bound values only; the period runs from the first day's start to the start
// of the day after the last, so a sale closed in the last minute of a day is listed.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::sales {

enum class SaleState { All = 0, Active = 1, Cancelled = 2 }; // combo_situacao's order

struct SalesFilter
{
    QDate from, to;
    QString number;   // ENUMERO; "000000" or empty: any number
    QString customer; // ecliente ("code name"); its first six characters
    SaleState state = SaleState::Active;

    QDateTime start() const { return from.startOfDay(); }
    // Exclusive end: the start of the day after the last one.
    QDateTime end() const { return to.addDays(1).startOfDay(); }
};

// The conditions over c000048 aliased "s" ("s.data >= :inicio and ..."), with their values.
struct SalesCondition
{
    QString where;
    QVariantMap params;
};
SalesCondition salesCondition(const SalesFilter &filter);

// The list's statement: every sale column, the customer's code and name (CODIGO_1, NOME) and
// the seller's name (NOME_1) by left joins, so a sale without seller or whose customer was
// deleted is still listed; ordered by CODIGO.
QString salesListSql(const SalesCondition &condition);

struct SalesTotals
{
    int count = 0;
    double total = 0.0;
};
// Count and sum of TOTAL of the sales of the filter. Throws kd::db::Error.
SalesTotals salesTotals(db::Connection &connection, const SalesCondition &condition);

// A code typed as "123" is the sale "000123"; an empty text stays empty.
QString zeroFilledCode(const QString &text);

} // namespace kd::sales
