#pragma once

// The manifestation window, registered by class name for the ribbon's "Manifesto".

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfeimport::manifestation {

// `fisNFe` is the program's one NF-e component; it outlives the registry's windows.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   nfe::services::TFisNFe &fisNFe);

} // namespace kd::nfeimport::manifestation
