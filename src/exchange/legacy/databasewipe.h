#pragma once

#include "platform/db/connection.h"

#include <functional>

namespace kd::exchange::legacy {

// "Zerar Banco de Dados": the tables c000004 to c000100 but the chart of accounts emptied and
// their counters reset, through a connection of its own to that database, committed at once
// and in one piece (a failing deletion keeps every row). Tables the database lacks are
// skipped. beforeFirstDeletion runs once before anything is deleted (the window makes its
// backup copy there); its exception stops the wipe. Throws kd::Error with the database
// layer's text.
void wipeDatabase(const db::ConnectionParams &database,
                  const std::function<void()> &beforeFirstDeletion = {});

} // namespace kd::exchange::legacy
