/*
 * Formats texts, numbers, dates and state abbreviations as field texts, and joins finished fields
 * into one record. No function changes shared state. line() does not clean what it joins, so free
 * text must go through field() or text60() first.
 */
#include "invoicing/exchange/txtvalues.h"

#include "platform/text/numberformat.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace kd::invoicing::txt {

QString field(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('|'))
            continue;
        out.append(c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QLatin1Char(' ') : c);
    }
    return out;
}

QString text60(const QString &value)
{
    // Cleaning comes before the cut, so removed pipes do not use up any of the 60 characters.
    return field(value).left(60);
}

QString digits(const QString &value)
{
    QString out;
    for (const QChar c : value)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString decZero(double value, int decimals)
{
    const double rounded = text::Arredondar(decimals, value);
    // -0.00 would read as a negative amount.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString dec(double value, int decimals)
{
    // The test is on the rounded value: 0.004 at two decimals counts as zero and gives an empty
    // field.
    if (text::Arredondar(decimals, value) <= 0)
        return {};
    return decZero(value, decimals);
}

QString date(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString stateCode(const QString &uf)
{
    static const QHash<QString, QString> codes = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
        {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
        {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
        {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
        {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
    };
    return codes.value(uf.trimmed().toUpper());
}

QString numberText(double value)
{
    // Fifteen significant digits hide binary residue: 0.1 + 0.2 gives "0,3".
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString line(const QString &tag, const QStringList &fields)
{
    // Empty fields keep their separator: tag "A" with "x", "", "y" gives "A|x||y".
    QString out = tag;
    for (const QString &f : fields) {
        out += QLatin1Char('|');
        out += f;
    }
    return out;
}

} // namespace kd::invoicing::txt
