#pragma once

// The rules of the product record that every product register keeps, as plain functions:
// the internal barcodes, the tax letter of a CST, the tax-profile copy and the exclusive
// grid/serial options. No database and no widget.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kd::catalogue {

// The internal EAN-13 of a product saved without barcode: "978100" + the code zero-filled to
// six digits + check digit, or "999100" + code + check digit when the first form is taken.
// Empty when the code is not a number of at most six digits.
QString internalBarcode(const QString &productCode, bool firstFormTaken = false);

// The barcode of a generated grid cell: "978" + the six-digit product code + the three-digit
// size order + check digit. Empty when the code or the order does not fit.
QString gridCellBarcode(const QString &productCode, int ordem);

// SITUACAO_TRIBUTARIA of a CST: "F" for 060, 010, 070; "I" for 040, 030; "N" for 041, 050,
// 051, 090; "T" for any other.
QString situacaoTributaria(const QString &cst);

// The product columns a tax profile of c000143 gives, in the order they are copied. The
// profile's values are read by column name in any case; ICMS, IPI and MVA become whole
// numbers.
using ColumnValues = QList<QPair<QString, QVariant>>;
ColumnValues taxProfileCopy(const QVariantMap &profile);

// The two options a product never has together.
enum class ExclusiveOption { Grade, Serial };

// The warning when `ticked` is switched on while the other option is on (the tick is then
// cleared); empty when the tick may stay.
QString exclusiveOptionConflict(ExclusiveOption ticked, bool usaGrade, bool usaSerial);

} // namespace kd::catalogue
