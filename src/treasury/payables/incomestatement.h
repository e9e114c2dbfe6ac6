#pragma once

// A simple income statement of a period ("DRE"): expenses are the payables by due date and
// the active employee payments, revenues the sales of the period and the receivables that no
// sale gave rise to (a sale on credit counts once, as a sale).

#include "platform/report/rowset.h"

#include <QDate>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::payables {

struct IncomeFigures
{
    double payables = 0;
    double vouchers = 0;
    double receivables = 0;
    double sales = 0;

    double despesas() const { return payables + vouchers; }
    double receitas() const { return receivables + sales; }
    double lucro() const { return receitas() - despesas(); }
    // Over the expenses; nothing without expenses.
    std::optional<double> lucroPercent() const;
};

// Both ends of the period included. Throws kd::db::Error.
IncomeFigures incomeFigures(db::Connection &connection, const QDate &start, const QDate &end);

// The same sources day by day: columns DATA and TOTAL, in date order.
struct IncomeByDay
{
    report::RowSet payables;
    report::RowSet vouchers;
    report::RowSet receivables;
    report::RowSet sales;
};
IncomeByDay incomeByDay(db::Connection &connection, const QDate &start, const QDate &end);

// The one row of "fx_DRE": Despesas, Receitas, Lucro, Lucro% and the percentage as printed
// (LUCRO_PERCENTUAL, "75 %" or empty).
report::RowSet incomeRow(const IncomeFigures &figures);

} // namespace kd::payables
