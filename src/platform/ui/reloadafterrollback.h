#pragma once

#include <QString>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// After a unit of work was rolled back: the dataset reads again what the database holds, so
// the rows shown never claim a write that did not happen. A failure to read is shown (title
// "Erro"), never swallowed: the user must know the rows on screen may be stale.
void reloadAfterRollback(db::Dataset &dataset);

} // namespace kd::ui
