#pragma once

// What the NF-e entry windows need of the program: the data module (connections, record
// codes, the look-ups' hand-over fields), the form registry for the look-ups, and the
// invoice list's filter to run after a save.

#include "invoicing/entry/nfeentrywriter.h"

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

struct NfeEntryServices
{
    frame::Tfrmmodulo &modulo;
    ui::FormRegistry *forms = nullptr;
    // The invoice list's "Filtrar", clicked when the payment dialog closes.
    std::function<void()> refreshList;
    // Set by the tests that stop the save between its steps.
    NfeEntryWriter::StepHook stepHook;
};

} // namespace kd::invoicing
