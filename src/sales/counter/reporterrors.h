#pragma once

// A key or button of a sale window runs its action through this: a failure of the database
// (its unit of work already rolled back) is shown to the operator instead of leaving the
// event loop. Answers false when the action failed.

#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"

namespace kd::sales {

template<typename Action>
bool reportErrors(Action &&action)
{
    try {
        action();
        return true;
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
}

} // namespace kd::sales
