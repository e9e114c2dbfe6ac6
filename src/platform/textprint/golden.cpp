/*
 * Compares two byte streams and describes the first place where they part. byteDiff splits both
 * sides with linesOf, finds the first unequal line and then the first unequal byte in it, and
 * passes those lines through readableBytes so control codes become visible.
 */
#include "platform/textprint/golden.h"

#include <QList>

namespace kd::textprint {

namespace {

const char *controlName(uchar c)
{
    static const char *const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                          "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                          "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                          "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    return c < 32 ? names[c] : nullptr;
}

// Each line keeps its LF, so a missing final line end counts as a difference: "a\n" against "a"
// differs at byte 2. Bytes after the last LF form a line of their own.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        out.append(bytes.mid(start, end - start));
        start = end;
    }
    return out;
}

} // namespace

QString readableBytes(QByteArrayView bytes)
{
    QString out;
    for (char ch : bytes) {
        // Plain char may be signed; without the cast a byte such as 0x80 could turn negative and
        // pass the control code test as an invalid index.
        const uchar c = uchar(ch);
        if (const char *name = controlName(c))
            out += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
        else if (c >= 0x7F)
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper();
        else
            out += QLatin1Char(ch);
    }
    return out;
}

QString byteDiff(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return QString();
    const QList<QByteArray> e = linesOf(expected);
    const QList<QByteArray> a = linesOf(actual);
    qsizetype i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i])
        ++i;
    const QByteArray el = i < e.size() ? e[i] : QByteArray();
    const QByteArray al = i < a.size() ? a[i] : QByteArray();
    // Counts raw bytes, not the readable form, where one ESC byte takes five characters. If one
    // line is a prefix of the other, this stops just past the shorter one.
    qsizetype col = 0;
    while (col < el.size() && col < al.size() && el[col] == al[col])
        ++col;
    // Both texts go into the last arg call together, so a "%1" among the printed bytes is not
    // taken for a placeholder.
    return QStringLiteral("%1 bytes expected, %2 written (%3 and %4 lines); first difference "
                          "at line %5, byte %6:\n  expected: %7\n  actual:   %8")
        .arg(expected.size())
        .arg(actual.size())
        .arg(e.size())
        .arg(a.size())
        .arg(i + 1)
        .arg(col + 1)
        .arg(i < e.size() ? readableBytes(el) : QStringLiteral("(end of output)"),
             i < a.size() ? readableBytes(al) : QStringLiteral("(end of output)"));
}

} // namespace kd::textprint
