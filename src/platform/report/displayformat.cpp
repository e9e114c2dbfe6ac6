/*
 * Turns values into the text a report shows. text() is the general way in: it sorts the value by
 * kind, checks with isDateMask() whether the mask suits that kind, and passes it to number() or
 * dateTime(), or else to a plain form. dateTime() walks the mask once from left to right, writing
 * one piece for each run of equal letters. No state is kept between calls.
 */
#include "platform/report/displayformat.h"

#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace kd::report {

namespace {

// Whole values below 1e15 are written in full, without an exponent, and fit a qint64. The rest get
// at most 15 significant digits, which hides binary rounding: 0.1 + 0.2 gives "0,3".
QString plainNumber(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    s.replace('.', ',');
    return s;
}

// Day, month, year or time letters outside quotes make a date mask.
bool isDateMask(const QString &mask)
{
    // Holds the mark that opened the quoted part, null outside one. In "0 'dias'" the d is quoted,
    // so the mask stays numeric.
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (QStringLiteral("dmyhnsz").contains(c.toLower())) {
            return true;
        }
    }
    return false;
}

// value with at least digits digits, zeros in front; formatting a long list calls this for
// every date, so it stays clear of printf.
void appendNumber(QString &out, int value, int digits)
{
    // The remainders taken below would be negative here and give no digit characters.
    if (value < 0) {
        out += QString::asprintf("%0*d", digits, value);
        return;
    }
    char buffer[16];
    int n = 0;
    // Digits come out lowest first and are written back in reverse: 7 with two digits gives one
    // zero, then "7". The body runs once even for 0, which yields "0".
    do {
        buffer[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < int(sizeof buffer));
    for (int i = n; i < digits; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buffer[--n]);
}

} // namespace

// Bool is left out, so text() writes it as True or False and ignores a number mask.
bool DisplayFormat::isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool DisplayFormat::isTemporal(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

QString DisplayFormat::number(const QString &mask, double value)
{
    return kd::text::formatFloat(mask, value);
}

QString DisplayFormat::dateTime(const QString &mask, const QDateTime &value)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Lets "m" mean minutes after an hour. In "hh:mm" the colon carries the flag over to "mm"; in
    // "dd/mm" it is false, so "mm" is the month. Any other letter or sign clears it.
    bool lastWasHour = false;
    int i = 0;
    auto run = [&mask, &i](QChar c) {
        int n = 0;
        while (i + n < mask.size() && mask[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < mask.size()) {
        const QChar c = mask[i].toLower();
        if (c == '\'' || c == '"') {
            // Text runs to the next mark of the same kind, or to the end of the mask when there is
            // none. The continue leaves lastWasHour alone, so "hh'h'mm" still ends in minutes.
            const int end = int(mask.indexOf(mask[i], i + 1));
            const int stop = end < 0 ? int(mask.size()) : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's'
                       || c == 'z')
                          ? run(c)
                          : 1;
        bool hour = false;
        if (c == 'd') {
            if (n >= 4)
                out += brazil.dayName(d.dayOfWeek());
            else if (n == 3)
                out += brazil.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                appendNumber(out, d.day(), n == 2 ? 2 : 1);
        } else if (c == 'm' && lastWasHour && n <= 2) {
            appendNumber(out, t.minute(), n == 2 ? 2 : 1);
        } else if (c == 'm') {
            if (n >= 4)
                out += brazil.monthName(d.month());
            else if (n == 3)
                out += brazil.monthName(d.month(), QLocale::ShortFormat);
            else
                appendNumber(out, d.month(), n == 2 ? 2 : 1);
        } else if (c == 'y') {
            // One or two letters give two digits, 2005 as "05"; three or more give the full year.
            if (n <= 2)
                appendNumber(out, d.year() % 100, 2);
            else
                appendNumber(out, d.year(), 4);
        } else if (c == 'h') {
            appendNumber(out, t.hour(), n >= 2 ? 2 : 1);
            hour = true;
        } else if (c == 'n') {
            appendNumber(out, t.minute(), n >= 2 ? 2 : 1);
        } else if (c == 's') {
            appendNumber(out, t.second(), n >= 2 ? 2 : 1);
        } else if (c == 'z') {
            appendNumber(out, t.msec(), n >= 3 ? 3 : 1);
        } else {
            out += mask[i];
            if (c == ':' || c == ' ')
                hour = lastWasHour;
        }
        lastWasHour = hour;
        i += n;
    }
    return out;
}

QString DisplayFormat::text(const QVariant &value, const QString &mask)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const bool dateMask = isDateMask(mask);
    if (isNumeric(value)) {
        // A date mask on a number is passed over and the plain form below is used.
        if (!mask.isEmpty() && !dateMask)
            return number(mask, value.toDouble());
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return plainNumber(value.toDouble());
        return value.toString();
    }
    if (isTemporal(value)) {
        QDateTime dt;
        // dateTime() needs a date as well. This one is filler and shows only if the mask has date
        // letters.
        if (value.typeId() == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else
            dt = value.toDateTime();
        if (dateMask)
            return dateTime(mask, dt);
        if (value.typeId() == QMetaType::QDate)
            return dt.date().toString("dd/MM/yyyy");
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString("hh:mm:ss");
        // A date with time at midnight is shown as a date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString("dd/MM/yyyy");
        return dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace kd::report
