#pragma once

#include "platform/error/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Fixed-width lines over one field table: the table says each field's width and kind, the
// writer pads each value into its field and the reader takes a line apart by the same table.
// A value that does not fit is refused, never cut or shifted, unless its field says a text
// may be cut.
namespace kd::text {

enum class FieldKind {
    Numeric, // digits only, right-aligned, zeros in front
    Text,    // left-aligned, blanks after
};

struct FixedField
{
    QString name;
    int width = 0;
    FieldKind kind = FieldKind::Text;
    bool cutText = false; // a longer text keeps its first characters instead of being refused
};

// A value the table cannot hold or a line of the wrong length; text() names the field.
class FixedWidthError : public Error
{
public:
    using Error::Error;
};

// Text as the fixed-width files of the tax authorities and accounting programs take it: accented
// letters as their plain letters ("Ç" "C", "ã" "a", "º" "o"), control characters as blanks,
// anything else outside ASCII as '?'.
QString plainAscii(const QString &text);

class FixedWidthLayout
{
public:
    // Throws std::invalid_argument when the widths do not add up to `lineLength`.
    FixedWidthLayout(QList<FixedField> fields, int lineLength);

    const QList<FixedField> &fields() const { return m_fields; }
    int lineLength() const { return m_lineLength; }
    // The first position (0-based) of each field.
    int offset(int field) const { return m_offsets.at(field); }

    // One value per field, each already in its field's form (digits for a numeric field).
    // Throws FixedWidthError for a missing value, a numeric value with anything but digits, or
    // a value longer than its field (a text of a cutting field is cut instead).
    QString write(const QStringList &values) const;
    // As write, appending to `line`; nothing is appended when a value is refused.
    void appendTo(QString &line, const QStringList &values) const;

    // The fields of a line, as they stand (padding kept). Throws FixedWidthError when the
    // line is not `lineLength` characters long.
    QStringList read(QStringView line) const;
    // One field of a line, its padding taken off (blanks after a text, zeros before a number,
    // which leaves "0" for an all-zero number).
    QString value(QStringView line, int field) const;

private:
    QList<FixedField> m_fields;
    QList<int> m_offsets;
    int m_lineLength = 0;
};

} // namespace kd::text
