/*
 * Builds and cuts lines whose fields stand at fixed positions, and reduces text to printable
 * ASCII. The FixedWidthLayout constructor checks the widths and works out each field's offset
 * once; read and value slice by these offsets, while write and appendTo pad the values in field
 * order. Bad layouts throw std::invalid_argument, bad values or lines throw FixedWidthError.
 * plainAscii stands apart: the layout does not call it, so texts needing it must be converted
 * beforehand.
 */
#include "platform/text/fixedwidth.h"

#include <stdexcept>

namespace kd::text {

namespace {

// True for an empty text too, so an empty numeric value is written as all zeros. Signs, separators
// and digits of other scripts fail.
bool digitsOnly(QStringView text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The plain character of a Latin-1 one, or 0 when it needs more than one or is none.
char plainLatin1(char16_t u)
{
    static const char *const letters
        = "AAAAAA\0CEEEEIIIIDNOOOOOxOUUUUYT\0aaaaaa\0ceeeeiiiidnooooo/\0uuuuyty";
    if (u < 0x20 || u == 0x7f || u == 0xa0)
        return ' ';
    if (u <= 0x7e)
        return static_cast<char>(u);
    if (u == 0xaa)
        return 'a';
    if (u == 0xba)
        return 'o';
    // Table entries of 0, as for "ß" and "Æ", make plainAscii give up the table and decompose the
    // whole text.
    if (u >= 0xc0 && u <= 0xff)
        return letters[u - 0xc0];
    return 0;
}

} // namespace

// The result can be longer than the text, since "ß" becomes "ss", so a field's width has to be
// measured on what this returns.
QString plainAscii(const QString &text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    }
    if (ascii)
        return text; // shared, not copied: most texts are plain already
    // Portuguese text stays within Latin-1: its letters by a table, the rest by decomposition.
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    bool table = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char plain = plainLatin1(u);
        if (!plain) {
            table = false;
            break;
        }
        *out++ = QLatin1Char(plain);
    }
    if (table)
        return result;
    // Compatibility decomposition splits "ã" into "a" and a combining tilde, and the loop drops
    // the tilde as a non-spacing mark. What the table pass had already written is discarded and
    // the text is done again from the start.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    result.clear();
    result.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e)
            result.append(c);
        else if (u < 0x20 || u == 0x7f || u == 0xa0)
            result.append(QLatin1Char(' '));
        else if (c.category() == QChar::Mark_NonSpacing)
            continue;
        else if (u == 0xba)
            result.append(QLatin1Char('o'));
        else if (u == 0xaa)
            result.append(QLatin1Char('a'));
        else if (u == 0xdf)
            result.append(QLatin1String("ss"));
        else if (u == 0xc6 || u == 0xe6)
            result.append(QLatin1String(u == 0xc6 ? "AE" : "ae"));
        else if (u == 0xd8 || u == 0xf8)
            result.append(QLatin1Char(u == 0xd8 ? 'O' : 'o'));
        else
            result.append(QLatin1Char('?'));
    }
    return result;
}

// Widths 2, 5 and 3 give offsets 0, 2 and 7 and need a line length of 10. Since the sum must
// match, a line of the right length holds every slice taken later.
FixedWidthLayout::FixedWidthLayout(QList<FixedField> fields, int lineLength)
    : m_fields(std::move(fields))
    , m_lineLength(lineLength)
{
    int position = 0;
    for (const FixedField &f : m_fields) {
        if (f.width <= 0)
            throw std::invalid_argument("FixedWidthLayout: a field without width");
        m_offsets << position;
        position += f.width;
    }
    if (position != lineLength)
        throw std::invalid_argument("FixedWidthLayout: the widths do not add up to the line");
}

QString FixedWidthLayout::write(const QStringList &values) const
{
    QString line;
    line.reserve(m_lineLength);
    appendTo(line, values);
    return line;
}

// Adds to what `line` already holds. If a value is refused the line is cut back to its length on
// entry, so the caller never keeps half a record.
void FixedWidthLayout::appendTo(QString &line, const QStringList &values) const
{
    // Checked first because the loop indexes `values` by the field's position.
    if (values.size() != m_fields.size())
        throw FixedWidthError(
            QStringLiteral("%1 valores para %2 campos").arg(values.size()).arg(m_fields.size()));
    const qsizetype begin = line.size();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const FixedField &f = m_fields[i];
        const QString &v = values[i];
        if (f.kind == FieldKind::Numeric) {
            // A number too long is refused, never cut, as losing digits would change its value;
            // `cutText` plays no part here.
            if (!digitsOnly(v) || v.size() > f.width) {
                line.truncate(begin);
                throw FixedWidthError(QStringLiteral("%1: \"%2\" não cabe em %3 dígitos")
                                          .arg(f.name, v)
                                          .arg(f.width));
            }
            // The zeros go in before the digits, so "42" in a width of 5 becomes "00042".
            line.resize(line.size() + f.width - v.size(), QLatin1Char('0'));
            line.append(v);
        } else {
            if (v.size() > f.width && !f.cutText) {
                line.truncate(begin);
                throw FixedWidthError(QStringLiteral("%1: \"%2\" passa de %3 caracteres")
                                          .arg(f.name, v)
                                          .arg(f.width));
            }
            // For a text that fits, left changes nothing; a longer one gets here only with
            // `cutText` and loses its end. Blanks then fill up to the width.
            const QStringView kept = QStringView(v).left(f.width);
            line.append(kept);
            line.resize(line.size() + f.width - kept.size(), QLatin1Char(' '));
        }
    }
}

// Returns the fields with their padding, so "00042" stays as it is; value gives the stripped form
// of a single field.
QStringList FixedWidthLayout::read(QStringView line) const
{
    if (line.size() != m_lineLength)
        throw FixedWidthError(QStringLiteral("linha de %1 caracteres, esperados %2")
                                  .arg(line.size())
                                  .arg(m_lineLength));
    QStringList result;
    result.reserve(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        result << line.mid(m_offsets[i], m_fields[i].width).toString();
    return result;
}

// `field` counts from 0 and must be below the number of fields. The line length is checked before
// slicing, because mid would quietly return less from a short line.
QString FixedWidthLayout::value(QStringView line, int field) const
{
    if (line.size() != m_lineLength)
        throw FixedWidthError(QStringLiteral("linha de %1 caracteres, esperados %2")
                                  .arg(line.size())
                                  .arg(m_lineLength));
    const FixedField &f = m_fields.at(field);
    QStringView v = line.mid(m_offsets.at(field), f.width);
    if (f.kind == FieldKind::Numeric) {
        // Stops at one character, so "000" reads as "0" and not as an empty text.
        while (v.size() > 1 && v.front() == QLatin1Char('0'))
            v = v.mid(1);
    } else {
        // Only the trailing blanks are padding; leading ones belong to the text and stay. A field
        // of blanks reads as empty.
        while (!v.isEmpty() && v.back() == QLatin1Char(' '))
            v.chop(1);
    }
    return v.toString();
}

} // namespace kd::text
