#pragma once

// The XML download window, registered by class name for the NF-e import's on-line button.

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::nfeimport::download {

void registerForms(ui::FormRegistry &forms);

} // namespace kd::nfeimport::download
