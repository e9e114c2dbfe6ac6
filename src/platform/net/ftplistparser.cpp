/*
 * Turns the text of an FTP folder listing into FtpEntry values. Both parsers cut the listing with
 * lines(), fill one entry for a line they understand and hand it to appendIfSafe(), which drops
 * names that isSafeName() refuses. A line that fits no known form is passed over without an error,
 * so an unreadable listing and an empty folder both give an empty list. A time that cannot be read
 * leaves `modified` invalid but keeps the entry.
 */
#include "platform/net/ftplistparser.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kd::net {

namespace {

QList<QByteArray> lines(const QByteArray &listing)
{
    QList<QByteArray> out;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the test uses the trimmed text. The line keeps its blanks, because in MLSD a
        // leading or trailing blank can belong to the name.
        if (!line.trimmed().isEmpty())
            out.append(line);
    }
    return out;
}

int monthNumber(const QByteArray &name)
{
    static const char *months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == months[i])
            return i + 1;
    }
    // Month 0 makes the QDate in parseList() invalid, so an entry with an unknown month name stays
    // in the list without a time.
    return 0;
}

void appendIfSafe(QList<FtpEntry> *entries, FtpEntry entry)
{
    if (FtpListParser::isSafeName(entry.name))
        entries->append(std::move(entry));
}

} // namespace

bool FtpListParser::isSafeName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('/')
            || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QDateTime FtpListParser::parseFactTime(const QByteArray &text)
{
    // Cuts off a fraction: "20240131120000.123" becomes "20240131120000". Anything shorter than 14
    // characters gives an invalid time.
    const QByteArray digits = text.trimmed().left(14);
    if (digits.size() != 14)
        return {};
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(digits),
                                             QStringLiteral("yyyyMMddHHmmss"));
    if (!moment.isValid())
        return {};
    // Changes the zone and keeps the clock reading, where toUTC() would shift it by the local
    // offset.
    moment.setTimeZone(QTimeZone::utc());
    return moment;
}

QList<FtpEntry> FtpListParser::parseMlsd(const QByteArray &listing)
{
    QList<FtpEntry> entries;
    for (const QByteArray &line : lines(listing)) {
        // Facts end at the first blank; the name is all that follows it.
        const qsizetype blank = line.indexOf(' ');
        // Without a blank there is no name to take. A blank at position 0 is accepted: the facts
        // are empty, so the size stays -1 and the time invalid.
        if (blank < 0)
            continue;
        FtpEntry entry;
        entry.name = QString::fromUtf8(line.mid(blank + 1));
        bool skip = false;
        for (const QByteArray &fact : line.left(blank).split(';')) {
            // Cuts at the first '=', so "type=OS.unix=slink:/x" gives the key "type" and the value
            // "OS.unix=slink:/x", which the link test below relies on.
            const qsizetype equals = fact.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (key == "type") {
                const QByteArray type = value.toLower();
                // These two mark the listed folder itself and its parent. Their names need not be
                // "." or "..", so the name test alone would let them through.
                skip = type == "cdir" || type == "pdir";
                entry.isDirectory = type == "dir" || type.startsWith("os.unix=slink");
            } else if (key == "size" || key == "sizd") {
                bool ok = false;
                const qint64 size = value.toLongLong(&ok);
                // A value that is not a number leaves -1 for unknown; the 0 from toLongLong()
                // would look like an empty file.
                if (ok)
                    entry.size = size;
            } else if (key == "modify") {
                entry.modified = parseFactTime(value);
            }
        }
        if (!skip)
            appendIfSafe(&entries, std::move(entry));
    }
    return entries;
}

QList<FtpEntry> FtpListParser::parseList(const QByteArray &listing, const QDateTime &now)
{
    // Groups: 1 type letter, 2 size, 3 month, 4 day, 5 year or time, 6 name. The optional column
    // admits servers that leave out the group: "-rw-r--r-- 1 owner 1234 Jan 31 12:00 a.txt" still
    // gives size 1234.
    static const QRegularExpression unixLine(QStringLiteral(
        "^([-dlcbps])\\S*\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+([A-Za-z]{3})\\s+(\\d{1,2})"
        "\\s+(\\d{4}|\\d{1,2}:\\d{2})\\s+(.+)$"));
    // Groups: 1 month, 2 day, 3 year, 4 hour, 5 minute, 6 AM or PM if present, 7 "<DIR>" or size,
    // 8 name.
    static const QRegularExpression dosLine(
        QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?\\s+"
                       "(<DIR>|\\d+)\\s+(.+)$"));
    QList<FtpEntry> entries;
    for (const QByteArray &raw : lines(listing)) {
        const QString line = QString::fromUtf8(raw);
        if (const auto m = unixLine.match(line); m.hasMatch()) {
            FtpEntry entry;
            entry.isDirectory = m.captured(1) == QLatin1String("d");
            entry.size = m.captured(2).toLongLong();
            QString name = m.captured(6);
            if (m.captured(1) == QLatin1String("l")) {
                const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
                // Drops the link's target: "a -> b" becomes "a". An arrow at position 0 is left
                // alone, as cutting there would empty the name.
                if (arrow > 0)
                    name = name.left(arrow);
            }
            entry.name = name;
            const int month = monthNumber(m.captured(3).toLatin1());
            const int day = m.captured(4).toInt();
            const QString yearOrTime = m.captured(5);
            QDate date;
            QTime time(0, 0);
            if (yearOrTime.contains(QLatin1Char(':'))) {
                time = QTime::fromString(yearOrTime, QStringLiteral("H:mm"));
                // Without a year the date lies within the last twelve months.
                date = QDate(now.date().year(), month, day);
                // With now at 2024-01-10, "Dec 31 12:00" first becomes 2024-12-31, which lies
                // ahead, and then 2023-12-31. The day of tolerance keeps a fresh file from a
                // server whose clock is ahead of UTC in the current year.
                if (date.isValid() && QDateTime(date, time, QTimeZone::utc()) > now.addDays(1))
                    date = date.addYears(-1);
            } else {
                date = QDate(yearOrTime.toInt(), month, day);
            }
            if (date.isValid() && time.isValid())
                entry.modified = QDateTime(date, time, QTimeZone::utc());
            appendIfSafe(&entries, std::move(entry));
        } else if (const auto d = dosLine.match(line); d.hasMatch()) {
            FtpEntry entry;
            int year = d.captured(3).toInt();
            // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
            if (year < 100)
                year += year < 70 ? 2000 : 1900;
            int hour = d.captured(4).toInt();
            const QString half = d.captured(6).toUpper();
            // 01 PM becomes 13, 12 PM stays 12 and 12 AM becomes 0. Without AM or PM the hour is
            // taken as it stands, on a 24-hour clock.
            if (half == QLatin1String("PM") && hour < 12)
                hour += 12;
            if (half == QLatin1String("AM") && hour == 12)
                hour = 0;
            const QDate date(year, d.captured(1).toInt(), d.captured(2).toInt());
            const QTime time(hour, d.captured(5).toInt());
            if (date.isValid() && time.isValid())
                entry.modified = QDateTime(date, time, QTimeZone::utc());
            entry.isDirectory = d.captured(7) == QLatin1String("<DIR>");
            // A folder has no size in this layout and keeps -1.
            if (!entry.isDirectory)
                entry.size = d.captured(7).toLongLong();
            entry.name = d.captured(8);
            appendIfSafe(&entries, std::move(entry));
        }
    }
    return entries;
}

} // namespace kd::net
