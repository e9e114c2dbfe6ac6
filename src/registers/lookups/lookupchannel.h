#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The data module's loc_sql and loc_retorno1 to loc_retorno10, through which the search
// windows take their input and hand their choice back.
ui::LookupChannel channelOf(frame::Tfrmmodulo &modulo);

} // namespace kd::lookups
