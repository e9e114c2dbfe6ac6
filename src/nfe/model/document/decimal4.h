#pragma once

#include "platform/text/decimal4.h"

namespace kd::nfe::document {

// The document's amounts, rates and quantities are the shared four-decimal type.
using Decimal4 = kd::text::Decimal4;

} // namespace kd::nfe::document
