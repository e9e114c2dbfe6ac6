#pragma once

#include "platform/text/numberformat.h"

namespace kd::sales {

// Amounts are rounded to cents before they are compared or stored.
inline double cents(double value)
{
    return text::Arredondar(2, value);
}

} // namespace kd::sales
