/*
 * Builds a printout as a list of byte lines and offers the fixed-width helpers that lay out their
 * columns. Text passes through printerBytes on its way into a line, while prefixes and raw lines
 * go in as given; each stored line ends in CR LF, so bytes() only has to join them.
 */
#include "platform/textprint/textdocument.h"

#include "platform/textprint/controlcodes.h"

#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace kd::textprint {

namespace {
constexpr QByteArrayView kCrLf("\r\n");
} // namespace

void TextDocument::line(QByteArrayView prefix, const QString &text)
{
    QByteArray bytes = prefix.toByteArray();
    bytes += printerBytes(text);
    bytes += kCrLf;
    m_lines.append(bytes);
}

void TextDocument::rawLine(QByteArrayView bytes)
{
    m_lines.append(bytes.toByteArray() + kCrLf.toByteArray());
}

void TextDocument::bare()
{
    m_lines.append(kCrLf.toByteArray());
}

void TextDocument::formFeed()
{
    m_lines.append(QByteArray(1, escp::FF) + kCrLf.toByteArray());
}

void TextDocument::append(const TextDocument &other)
{
    m_lines += other.m_lines;
}

QByteArray TextDocument::bytes() const
{
    QByteArray out;
    for (const QByteArray &l : m_lines)
        out += l;
    return out;
}

QByteArray printerBytes(const QString &text)
{
    return text::toWindows1252(text);
}

QString zeroFilled(const QString &text, int width)
{
    return text::texto_justifica(text, width, QStringLiteral("E"), u'0');
}

QString rightAligned(const QString &text, int width)
{
    return text::texto_justifica(text, width, QStringLiteral("E"), u' ');
}

QString leftAligned(const QString &text, int width)
{
    return text::texto_justifica(text, std::max(0, width), QStringLiteral("D"), u' ');
}

QString centred(const QString &text, int width)
{
    return text::texto_justifica(text, width, QStringLiteral("C"), u' ');
}

// The width is checked first because rightAligned would cut a longer text and leave a plausible
// but false figure. "1.234,56" has 8 characters: in width 10 it gets two leading spaces, in width
// 6 it becomes "******".
QString amountField(const QString &formatted, int width)
{
    if (formatted.size() > width)
        return QString(width, u'*');
    return rightAligned(formatted, width);
}

QString dashes(int width)
{
    return QString(width, u'-');
}

} // namespace kd::textprint
