#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// Registers the product registers of the other lines of business by class name
// ("Tfrmproduto_ligth"). services and forms outlive the registry's use.
void registerVariantForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::catalogue
