#pragma once

// A number box of the quote's windows read as it is left or confirmed.

#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/ui/numberboxes.h"

#include <QLineEdit>

#include <optional>

namespace kd::quotes {

// The number in the box, or nothing after its refusal (naming the box) was shown and the box
// given the focus.
inline std::optional<double> typedNumber(QLineEdit *box)
{
    try {
        return ui::boxNumber(box);
    } catch (const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        box->setFocus();
        box->selectAll();
        return std::nullopt;
    }
}

} // namespace kd::quotes
