#pragma once

// The reports' reads: a unit of work of their own on the shared connection, always rolled
// back, never committed; inside a caller's open unit of work they only read there.

#include "platform/db/transaction.h"

namespace kd::stock::reports {

using ReadingScope = db::ReadScope;

} // namespace kd::stock::reports
