#pragma once

// The period of a treasury report: its start and end boxes in a row of their own under the
// window's lists, proposed on the general register's business date.

class QDateEdit;
class QWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::cash {

struct PeriodBoxes
{
    QDateEdit *start = nullptr;
    QDateEdit *end = nullptr;
};

// "Início:" datai, "Fim:" dataf, dd/MM/yyyy with the calendar, in the row after the window's
// first one.
PeriodBoxes addPeriodRow(QWidget &window);

// Both boxes on the general register's business date; today when it has none.
void proposeGeneralCashDay(db::Connection &connection, const PeriodBoxes &period);

} // namespace kd::cash
