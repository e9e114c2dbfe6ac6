/*
 * Writes dates as day/month/year text and reads such text back, with no use of the locale.
 * parseDate is the shared reader: readDate puts a blank test before it and an exception after it,
 * while parseDateTime passes it the date part and adds the time. Of the readers only readDate
 * throws; the other two answer bad text with an invalid value that the caller has to test.
 */
#include "platform/text/dates.h"

#include <QRegularExpression>

namespace kd::text {

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatDateTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QDate parseDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// The two-argument arg fills both places in one pass, so a "%2" inside the field name stays as it
// is.
DateError::DateError(const QString &field, const QString &typed)
    : Error(QStringLiteral("A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                .arg(field, typed.trimmed()))
{
}

QDate readDate(const QString &text, const QString &field)
{
    // The copy without slashes serves the blank test only; parseDate still needs them and gets the
    // text as typed.
    QString bare = text;
    bare.remove(QLatin1Char('/'));
    if (bare.trimmed().isEmpty())
        return QDate();
    const QDate date = parseDate(text);
    if (!date.isValid())
        throw DateError(field, text);
    return date;
}

QDateTime parseDateTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\S+)(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date = parseDate(m.captured(1));
    if (!date.isValid())
        return QDateTime();
    // Absent parts are empty captures and toInt makes them 0: no time gives midnight, "8:05" gets
    // second 0. Hour 24 gives an invalid time.
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QDate UltimoDiaMes(const QDate &Mdt)
{
    if (!Mdt.isValid())
        return QDate();
    return QDate(Mdt.year(), Mdt.month(), Mdt.daysInMonth());
}

QDateTime UltimoDiaMes(const QDateTime &Mdt)
{
    if (!Mdt.isValid())
        return QDateTime();
    return QDateTime(UltimoDiaMes(Mdt.date()), Mdt.time(), Mdt.timeSpec());
}

QString placeAndDate(const QString &cidade, const QDate &date)
{
    static const char16_t *const weekdays[7] = {u"segunda-feira", u"terça-feira", u"quarta-feira",
                                                u"quinta-feira",  u"sexta-feira", u"sábado",
                                                u"domingo"};
    static const char16_t *const months[12] = {
        u"janeiro", u"fevereiro", u"março",    u"abril",   u"maio",     u"junho",
        u"julho",   u"agosto",    u"setembro", u"outubro", u"novembro", u"dezembro"};
    // Must precede the lookups: an invalid date has weekday and month 0, which would index at -1.
    // Qt counts Monday as 1, so a Saturday is 6 and reads weekdays[5].
    if (!date.isValid())
        return cidade;
    return cidade + QStringLiteral(", ") + QString::fromUtf16(weekdays[date.dayOfWeek() - 1])
           + QStringLiteral(", ") + QString::number(date.day()) + QStringLiteral(" de ")
           + QString::fromUtf16(months[date.month() - 1]) + QStringLiteral(" de ")
           + QString::number(date.year());
}

} // namespace kd::text
