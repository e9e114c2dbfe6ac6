#pragma once

#include "platform/text/numberformat.h"

namespace kd::receivables {

// Amounts are rounded to cents before they are compared, shared or stored.
inline double toCents(double value)
{
    return text::Arredondar(2, value);
}

} // namespace kd::receivables
