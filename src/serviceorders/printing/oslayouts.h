#pragma once

// The seven text layouts of a service order, each a pure function of what the print window
// gathered: the general "01" (wide form with box drawing), "07" (equipment letter) and "10"
// (narrow letter), and the workshop's "02" and "09" (closed) and "03" and "08" (open work
// orders). The workshop layouts print nothing for another line of business.

#include "serviceorders/printing/ostextframe.h"

#include "platform/textprint/textdocument.h"

namespace kd::serviceorders {

textprint::TextDocument layoutRazao01(const OsPrintData &data, int copies);
textprint::TextDocument layoutCartaEquipamentos07(const OsPrintData &data, int copies);
textprint::TextDocument layoutCartaPersonalizado10(const OsPrintData &data, int copies);
std::optional<textprint::TextDocument> layoutContinuoFechada02(const OsPrintData &data,
                                                               int copies);
std::optional<textprint::TextDocument> layoutContinuoAberta03(const OsPrintData &data, int copies);
std::optional<textprint::TextDocument> layoutRazaoAberta08(const OsPrintData &data, int copies);
std::optional<textprint::TextDocument> layoutRazaoFechada09(const OsPrintData &data, int copies);

// The layout of an entry of the print window's list; none for the others.
const OsTextLayout *builtInLayout(int position);

} // namespace kd::serviceorders
