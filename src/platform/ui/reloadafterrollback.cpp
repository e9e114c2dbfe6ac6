/*
 * Wraps a dataset refresh so that a database error ends in a dialog here and does not reach the
 * caller.
 */
#include "platform/ui/reloadafterrollback.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

namespace kd::ui {

void reloadAfterRollback(db::Dataset &dataset)
{
    try {
        dataset.refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

} // namespace kd::ui
