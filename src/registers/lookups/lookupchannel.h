#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The data module's loc_sql and loc_retorno1 to loc_retorno10, through which the search
// windows take their input and hand their choice back.
ui::LookupChannel channelOf(frame::Tfrmmodulo &modulo);

// What a caller puts into loc_sql to keep the subgroup search to one group's subgroups
// ("CODGRUPO = '000001'"), and the group code read back from it: empty for any other text,
// so that a condition left there by another look-up never narrows the search.
QString subgroupCondition(const QString &groupCode);
QString groupOfSubgroupCondition(const QString &locSql);

} // namespace kd::lookups
