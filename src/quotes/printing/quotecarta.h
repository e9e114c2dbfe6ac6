#pragma once

// The quote on continuous forms, the pre-sale's carta layout (40 item rows a page, a form feed
// per copy) with the quote's header, its four remark lines after the totals and its payment
// line: six instalments on it, the seventh and later on one more line beneath.

#include "platform/textprint/textdocument.h"
#include "quotes/printing/quoteprintdata.h"

namespace kd::quotes::printing {

// One copy.
textprint::TextDocument quoteCarta(const QuotePrintData &data);
// `copies` copies one after the other (none: the device is only emptied).
textprint::TextDocument quoteCartaCopies(const QuotePrintData &data, int copies);

} // namespace kd::quotes::printing
