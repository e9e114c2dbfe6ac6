#pragma once

#include "exchange/catalogue/exchangelayout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The text rules of the exchange files: how a column's value becomes a field and how a field
// comes back as a value. Text keeps its accents (the files are Windows-1252); the reader also
// takes the bytes the older writer put for accented letters (their code page 437 positions).
namespace kd::exchange::catalogue {

// Pads `value` to `width` on the side of `align`, or cuts it to its first characters.
QString justify(const QString &value, int width, Align align);

// A number in its general form: no thousands separator, a decimal comma, only the decimals
// it needs, at most 15 significant digits ("12,5", "-3", "0").
QString generalNumber(double value);

// The text of a column's value as the files carry it; the empty text for a null. Control
// characters of a text (a line break in an observation) become blanks.
QString columnText(const QVariant &value, Kind kind);

// One line of the layout from the values of its fields, in field order, each value through
// tiraacento first. `cut` counts the fields named CODBARRA whose text did not fit.
QString buildLine(const ExchangeLayout &layout, const QVariantList &values, int *cut = nullptr);

// The lines of a file: ended by CR LF, LF or CR, the last one with or without an end.
QList<QByteArray> splitLines(const QByteArray &bytes);

// Whether a file came from the older writer, decided by its bytes: never when a byte from C0
// up is there (Windows-1252's accented letters, which that writer never wrote); always when a
// byte Windows-1252 leaves undefined is (81, 8D, 8F, 90, 9D); otherwise when a byte from 80 up
// stands between letters of a word, as that writer's accented letters do, while a "€", "£"
// or "ª" of Windows-1252 stands by digits, blanks or signs and keeps its meaning.
bool isOlderWriter(const QByteArray &bytes);
// A line's text: Windows-1252, or with the older writer's accent bytes read as their letters.
QString decodeLine(const QByteArray &line, bool olderWriter);

// A field of a line, trimmed at both ends (blanks and control characters); beyond the end of a
// short line, the empty text.
QString fieldText(const QString &line, const ExchangeLayout &layout, int field);

// Readers of a trimmed field; nothing when the text is not one. An empty text is a null
// (an invalid QVariant). A number written with the zero fill before its sign
// ("0000000000000000-3") reads as the negative number.
std::optional<QVariant> readNumber(const QString &text);
std::optional<QVariant> readInteger(const QString &text);
// Blank, "0000000000" and "30/12/1899" read as null.
std::optional<QVariant> readDate(const QString &text);
// Whether a date field stands for no date ("0000000000", "30/12/1899" or blank).
bool isNoDate(const QString &text);

// The value of a field by its kind (text as it stands, null when empty).
std::optional<QVariant> readField(const QString &text, Kind kind);

} // namespace kd::exchange::catalogue
