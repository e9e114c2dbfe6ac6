#pragma once

#include <QString>
#include <QVariant>

namespace kd::report {

// How template values become text: numbers with a FormatFloat mask ("#,##0.00",
// Brazilian separators), dates with a day/month/year mask ("dd/mm/yyyy hh:nn"),
// and the plain forms used when no mask is given.
class DisplayFormat
{
public:
    // A mask that does not fit the value's kind is ignored.
    static QString text(const QVariant &value, const QString &mask = QString());
    static QString number(const QString &mask, double value);
    static QString dateTime(const QString &mask, const QDateTime &value);
    static bool isNumeric(const QVariant &value);
    static bool isTemporal(const QVariant &value);
};

} // namespace kd::report
