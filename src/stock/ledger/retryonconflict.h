#pragma once

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// kd::db::retryOnLostRace for units of work that move stock: besides a lost race on a row,
// two first movements of a product both creating its balance row count as a lost race (the
// work run again finds the row and adds to it). The hot case is the balance row of a product
// that several workstations sell at once.
int retryOnConflict(db::Connection &connection, const std::function<void()> &work,
                    int maxAttempts = 1000);

} // namespace kd::stock
