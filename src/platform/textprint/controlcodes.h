#pragma once

#include <QByteArrayView>

// Epson ESC/P codes of the dot-matrix and roll printers, and the line prefixes the text
// layouts begin every line with, so that no line's pitch or weight depends on the one before.
namespace kd::textprint::escp {

inline constexpr char SI = '\x0F';  // condensed pitch on
inline constexpr char DC2 = '\x12'; // condensed pitch off
inline constexpr char ESC = '\x1B';
inline constexpr char SO = '\x0E';  // double width on, for the rest of the line
inline constexpr char DC4 = '\x14'; // double width off
inline constexpr char FF = '\x0C';  // form feed

inline constexpr QByteArrayView kBoldOn("\x1B\x47");  // ESC G
inline constexpr QByteArrayView kBoldOff("\x1B\x48"); // ESC H
inline constexpr QByteArrayView kPica("\x1B\x50");    // ESC P, 10 characters per inch

// Condensed, plain: body lines of the roll receipts.
inline constexpr QByteArrayView kCondensedPlain("\x0F\x1B\x48\x14");
// Normal pitch, bold: title of the roll receipt.
inline constexpr QByteArrayView kNormalBold("\x12\x1B\x47\x14");
// Bold, double width: title of the letter-width receipt.
inline constexpr QByteArrayView kBoldDoubleWidth("\x1B\x47\x0E");
// Normal pitch, plain: body of the letter-width receipt.
inline constexpr QByteArrayView kNormalPlain("\x12\x1B\x48\x14");
// Pica, bold: title of the continuous-form order and values stressed inside a line.
inline constexpr QByteArrayView kPicaBold("\x1B\x50\x12\x1B\x47\x14");
// Pica, plain: body of the continuous-form order.
inline constexpr QByteArrayView kPicaPlain("\x1B\x50\x12\x1B\x48\x14");
// Pica base, condensed, plain: customer lines of the continuous-form order.
inline constexpr QByteArrayView kPicaCondensed("\x1B\x50\x0F\x1B\x48\x14");

// Condensed, bold: values stressed inside a condensed line.
inline constexpr QByteArrayView kCondensedBold("\x0F\x1B\x47\x14");
// 12 cpi, condensed, bold and double width to the end of the line.
inline constexpr QByteArrayView kEliteWideBold("\x1B\x4D\x0F\x1B\x47\x0E");
// Pica base, condensed, bold.
inline constexpr QByteArrayView kPicaCondensedBold("\x1B\x50\x0F\x1B\x47\x14");
// ESC m, written alone on the last line of a continuous-form copy.
inline constexpr QByteArrayView kEscM("\x1B\x6D");

} // namespace kd::textprint::escp
