/*
 * Turns column values into the fixed-width fields of a line and reads them back. When writing,
 * buildLine() takes each value through columnText(), the accent mapping and justify(), so every
 * field starts at its layout offset. When reading, isOlderWriter() judges the bytes of a file,
 * splitLines() cuts them into lines, decodeLine() makes text of a line, and fieldText() with
 * readField() makes values of it. The readers give three answers that must stay apart: a value, an
 * invalid QVariant for null, and nullopt for text that does not fit its kind.
 */
#include "exchange/catalogue/exchangetext.h"

#include "platform/text/codepage.h"
#include "platform/text/text.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace kd::exchange::catalogue {

// Both branches return exactly `width` characters, which keeps the fields after this one at their
// offsets. With width 5, "123" gives "00123" for RightZeros and "12300" for LeftZeros, while
// "123456" gives "12345" for every align.
QString justify(const QString &value, int width, Align align)
{
    if (value.size() >= width)
        return value.left(width);
    const QChar fill = (align == Align::RightZeros || align == Align::LeftZeros)
                           ? QLatin1Char('0')
                           : QLatin1Char(' ');
    const QString padding(width - value.size(), fill);
    return (align == Align::RightZeros || align == Align::RightSpaces) ? padding + value
                                                                       : value + padding;
}

QString generalNumber(double value)
{
    // Negative zero also compares equal to 0, so "-0" is not written, and no "nan" or "inf"
    // reaches a file, where readNumber() would refuse it.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    QString out = QString::number(value, 'g', 15);
    const qsizetype e = out.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e-05 as "1E-5", 1.25e+20 as "1,25E20".
        QString mantissa = out.left(e);
        // toInt() reads "+20" as 20 and "-05" as -5. That drops the plus sign, which the form in
        // readNumber() does not take, and the padding zero.
        const int exponent = out.mid(e + 1).toInt();
        mantissa.replace(QLatin1Char('.'), QLatin1Char(','));
        return mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    out.replace(QLatin1Char('.'), QLatin1Char(','));
    return out;
}

QString columnText(const QVariant &value, Kind kind)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case Kind::Text: {
        // A line break typed into a text would split the record in two.
        QString text = value.toString();
        // Characters are replaced one for one, so the length stays the same: a CR LF inside a text
        // becomes two blanks.
        for (QChar &c : text)
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        return text;
    }
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Number:
        return generalNumber(value.toDouble());
    case Kind::Date: {
        const QDateTime dt = value.toDateTime();
        // A date that cannot be read gives the empty text, so the field becomes all fill. Ten
        // zeros or ten blanks both come back as null through isNoDate().
        const QDate d = dt.isValid() ? dt.date() : value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    }
    return {};
}

QString buildLine(const ExchangeLayout &layout, const QVariantList &values, int *cut)
{
    QString line;
    line.reserve(layout.length());
    for (int i = 0; i < layout.fields().size(); ++i) {
        // values.value(i) gives an invalid QVariant past the end of the list, so a short list
        // still yields a line of full length with its last fields all fill.
        const ExchangeField &f = layout.fields().at(i);
        // The accent mapping other installations read: plain letters or their DOS
        // positions, which the line's Windows-1252 bytes then carry.
        const QString text = text::tiraacento(columnText(values.value(i), f.kind));
        // Counted before justify(), because afterwards every text has the width of its field. The
        // counter is added to and not reset, so one variable can total many lines.
        if (cut && text.size() > f.width && f.column == QLatin1String("CODBARRA"))
            ++*cut;
        line += justify(text, f.width, f.align);
    }
    return line;
}

// Empty lines in the middle are kept: "a\n\nb" gives "a", "" and "b".
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        // CR LF is one line end; without this step each pair would add an empty line.
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // After a final line end start equals n, so no empty last line is added, and an empty file
    // gives an empty list.
    if (start < n)
        lines << bytes.mid(start);
    return lines;
}

bool isOlderWriter(const QByteArray &bytes)
{
    const auto letter = [](uchar b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); };
    // A high byte inside a word is weaker evidence, so it is remembered and not returned at once:
    // a later byte from C0 up must still be able to answer false. A file of plain ASCII leaves it
    // false.
    bool insideAWord = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes.at(i));
        // Windows-1252 keeps its accented letters from C0 up, where the older writer wrote
        // nothing.
        if (b >= 0xC0)
            return false;
        // Positions Windows-1252 leaves undefined: only the older writer's letters.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return true;
        // A letter of the older writer stands inside a word ("A\x87\xA3CAR"); a Windows-1252
        // sign of these positions ("€ 10", "£5", "1ª") does not.
        if (b >= 0x80 && i > 0 && letter(uchar(bytes.at(i - 1)))) {
            // Accented letters can follow each other, so the whole run of high bytes is stepped
            // over. In "A\x87\xA3CAR" the test starts at 87, after "A", passes A3 and finds "C".
            qsizetype j = i + 1;
            while (j < bytes.size() && uchar(bytes.at(j)) >= 0x80)
                ++j;
            if (j < bytes.size() && letter(uchar(bytes.at(j))))
                insideAWord = true;
        }
    }
    return insideAWord;
}

namespace {

// The bytes the older writer gave accented letters: their code page 437 positions, with
// "Â" and "ã" on those of "Å" and "å".
QChar olderWriterChar(uchar byte)
{
    switch (byte) {
    case 0xA6:
        return QChar(0x00AA); // ª
    case 0xA7:
        return QChar(0x00BA); // º
    case 0x8F:
        return QChar(0x00C2); // Â
    case 0x80:
        return QChar(0x00C7); // Ç
    case 0x90:
        return QChar(0x00C9); // É
    case 0xA5:
        return QChar(0x00D1); // Ñ
    case 0x9A:
        return QChar(0x00DC); // Ü
    case 0x85:
        return QChar(0x00E0); // à
    case 0xA0:
        return QChar(0x00E1); // á
    case 0x83:
        return QChar(0x00E2); // â
    case 0x86:
        return QChar(0x00E3); // ã
    case 0x84:
        return QChar(0x00E4); // ä
    case 0x87:
        return QChar(0x00E7); // ç
    case 0x82:
        return QChar(0x00E9); // é
    case 0x88:
        return QChar(0x00EA); // ê
    case 0x89:
        return QChar(0x00EB); // ë
    case 0xA1:
        return QChar(0x00ED); // í
    case 0x8B:
        return QChar(0x00EF); // ï
    case 0xA4:
        return QChar(0x00F1); // ñ
    case 0x95:
        return QChar(0x00F2); // ò
    case 0xA2:
        return QChar(0x00F3); // ó
    case 0x93:
        return QChar(0x00F4); // ô
    case 0x94:
        return QChar(0x00F6); // ö
    case 0xA3:
        return QChar(0x00FA); // ú
    case 0x81:
        return QChar(0x00FC); // ü
    // Bytes outside the table, plain ASCII included, take their Windows-1252 character.
    default:
        return text::windows1252Char(byte);
    }
}

} // namespace

QString decodeLine(const QByteArray &line, bool olderWriter)
{
    if (!olderWriter)
        return text::fromWindows1252(line);
    // Each byte gives exactly one character, so positions in the text equal positions in the
    // bytes, as the layout offsets used by fieldText() require.
    QString out;
    out.reserve(line.size());
    for (const char c : line)
        out += olderWriterChar(uchar(c));
    return out;
}

QString fieldText(const QString &line, const ExchangeLayout &layout, int field)
{
    // `field` must be a valid index of the layout. mid() returns what is left of a short line, or
    // nothing. The trimming below leaves zero fill in place, and also the no-break space (A0),
    // which lies above 32.
    const QString raw = line.mid(layout.offset(field), layout.fields().at(field).width);
    qsizetype from = 0;
    qsizetype to = raw.size();
    while (from < to && raw.at(from).unicode() <= 32)
        ++from;
    while (to > from && raw.at(to - 1).unicode() <= 32)
        --to;
    return raw.mid(from, to - from);
}

namespace {

// Zeros of the fill in front of a sign: "0000-3" as "-3".
QString signFirst(const QString &text)
{
    // Only zeros may stand before the sign: "0012-3" does not match, stays as it is and is then
    // refused by the readers' forms.
    static const QRegularExpression filledSign(QStringLiteral("^0+-"));
    if (filledSign.match(text).hasMatch())
        return text.mid(text.indexOf(QLatin1Char('-')));
    return text;
}

} // namespace

std::optional<QVariant> readNumber(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(,[0-9]+)?(E-?[0-9]+)?$"));
    QString t = signFirst(text);
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A number that has the right form can still be out of range for a double, such as "1E999".
    if (!ok)
        return std::nullopt;
    return QVariant(v);
}

std::optional<QVariant> readInteger(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+$"));
    const QString t = signFirst(text);
    if (!form.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    // The form has no limit on digits, but the value must fit an int: "3000000000" passes the form
    // and ends here as nullopt.
    if (!ok)
        return std::nullopt;
    return QVariant(v);
}

bool isNoDate(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0000000000")
           || text == QLatin1String("30/12/1899");
}

std::optional<QVariant> readDate(const QString &text)
{
    // Tested before parsing: "30/12/1899" is a valid calendar date and would otherwise come back
    // as one, and "0000000000" would be refused instead of read as null.
    if (isNoDate(text))
        return QVariant();
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    // The value is a QDateTime at midnight; columnText() writes the day alone, so a time of day
    // does not survive a trip through a file.
    return QVariant(QDateTime(d, QTime(0, 0)));
}

std::optional<QVariant> readField(const QString &text, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case Kind::Integer:
        return readInteger(text);
    case Kind::Number:
        return readNumber(text);
    case Kind::Date:
        return readDate(text);
    }
    return std::nullopt;
}

} // namespace kd::exchange::catalogue
