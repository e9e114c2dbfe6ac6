#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Single-byte code pages of the files and printers the system writes: Windows-1252 for
// fixed-width files and text printouts, code page 437 for what dot-matrix printers expect.
// Characters a code page cannot hold become '?'.
namespace kd::text {

// The character that Windows-1252 shows for a byte; the five bytes Windows-1252 leaves
// undefined (81, 8D, 8F, 90, 9D) map to the control characters of the same value, so
// every byte survives a round trip.
QChar windows1252Char(uchar byte);

QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes);

QByteArray toCp437(const QString &text);
QString fromCp437(const QByteArray &bytes);

// The code pages a text printer can be set to: 437 (the factory default of most dot-matrix
// printers, without "ã", "õ" or "Â"), 850 and 860. A setting naming none of them is 437.
int printerCodePage(const QString &setting);

// Text in the bytes of a printer on `page` (437, 850 or 860; anything else is 437). A letter
// the page lacks prints as its plain letter ("ã" on 437 is "a"); other characters as '?'.
QByteArray toPrinterCodePage(const QString &text, int page);

} // namespace kd::text
