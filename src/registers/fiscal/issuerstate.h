#pragma once

#include <QString>

namespace kd::fiscal {

// The rate column of c000023 for a state code: the state itself, "TOC" for "TO"; empty for
// anything that names no state column ("EX", empty, unknown).
QString rateColumnOfState(const QString &uf);

} // namespace kd::fiscal
