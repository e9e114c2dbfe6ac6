/*
 * Adds a start and an end date box to a report window and sets both to one day. addPeriodRow() has
 * to come first, because proposeGeneralCashDay() writes through the pointers it returns without
 * testing them; the window owns the boxes.
 */
#include "treasury/cash/reportperiod.h"

#include "treasury/cash/currentregister.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kd::cash {

PeriodBoxes addPeriodRow(QWidget &window)
{
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Início:"), &window));
    PeriodBoxes period;
    period.start = new QDateEdit(&window);
    period.start->setObjectName(QStringLiteral("datai"));
    dates->addWidget(period.start);
    dates->addWidget(new QLabel(QStringLiteral("Fim:"), &window));
    period.end = new QDateEdit(&window);
    period.end->setObjectName(QStringLiteral("dataf"));
    dates->addWidget(period.end);
    for (QDateEdit *d : {period.start, period.end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    dates->addStretch(1);
    // The cast gives null for another kind of layout or none, and the row is then not inserted:
    // the window needs its QVBoxLayout before this call.
    if (auto *box = qobject_cast<QVBoxLayout *>(window.layout()))
        box->insertLayout(1, dates);
    return period;
}

void proposeGeneralCashDay(db::Connection &connection, const PeriodBoxes &period)
{
    QDate day = readRegister(connection, kGeneralCash).date;
    if (!day.isValid())
        day = QDate::currentDate();
    period.start->setDate(day);
    period.end->setDate(day);
}

} // namespace kd::cash
