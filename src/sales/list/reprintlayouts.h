#pragma once

// The text reprints of a stored sale, as the printer receives them: "03 - Bobina" (52
// columns) and "13 - Bobina sem formatação" (46 columns); "11" is the continuous-form order
// of the print notice (salesdocs::formularioContinuo) over the same context.

#include "salesdocs/printing/salecontext.h"

#include "platform/textprint/textdocument.h"

#include <QStringList>

namespace kd::sales {

enum class RollWidth { Columns52, Columns46 };

// The payment block under the payment heading: one line per kind paid (negative values
// count), in the fixed order, with the discount, surcharge and total on the right.
QStringList reprintPaymentBlock(const salesdocs::SalePrintContext &venda, RollWidth width);

textprint::TextDocument reprintBobina(const salesdocs::SalePrintContext &venda);
textprint::TextDocument reprintBobinaSemFormatacao(const salesdocs::SalePrintContext &venda);

} // namespace kd::sales
