#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// The point-of-sale ticket import ("Tfrmintegracaonfe_emporium"), freed when it closes.
void registerExchangeForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::invoicing
