#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables::documents {

// The windows the receivables window opens by class name: the renegotiation, the debt
// statement and the several-instalment entry. Each reads the receivables window it is opened
// from (its owner) and opens nothing from another owner.
void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::receivables::documents
