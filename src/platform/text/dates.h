#pragma once

#include "platform/error/error.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the system writes and reads them: dd/mm/yyyy, whatever the machine's locale.
namespace kd::text {

QString formatDate(const QDate &date);           // "31/12/2025"; empty for an invalid date
QString formatDateTime(const QDateTime &moment); // "31/12/2025 23:59:58"

// Reads "d/m/yyyy" (one or two digits for day and month); an invalid date when the
// text is no such date ("31/02/2025" included).
QDate parseDate(const QString &text);
// A typed date that is no date ("31/02/2025", "abc"); its text names the field.
class DateError : public Error
{
public:
    DateError(const QString &field, const QString &typed);
};

// The date typed into the box named `field`: a null date for a blank one (a mask's "  /  /    "
// included), else parseDate's reading. Throws DateError for anything else: an impossible day
// is refused, never cut to the month's last.
QDate readDate(const QString &text, const QString &field);

// Reads "d/m/yyyy hh:mm" or "d/m/yyyy hh:mm:ss"; a date alone gives midnight.
QDateTime parseDateTime(const QString &text);

// The last day of the month of `Mdt`, same time of day.
QDateTime UltimoDiaMes(const QDateTime &Mdt);
QDate UltimoDiaMes(const QDate &Mdt);

// "SAO PAULO/SP, sábado, 5 de março de 2022": the city, then the date with fixed
// Portuguese names whatever the machine's locale.
QString placeAndDate(const QString &cidade, const QDate &date);

} // namespace kd::text
