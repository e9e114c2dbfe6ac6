#pragma once

#include <QStringList>

namespace kd::places {

// The 27 states' abbreviations and "EX" (abroad), in the order the carrier, supplier and
// company registers offer them in their "UF" lists.
const QStringList &stateList();

} // namespace kd::places
