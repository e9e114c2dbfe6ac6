#pragma once

namespace kd::frame {
struct FrameServices;
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// The point-of-sale ticket import ("Tfrmintegracaonfe_emporium"), freed when it closes, and
// the TXT exports by class name (txtexportaction.h).
void registerExchangeForms(ui::FormRegistry &forms, frame::FrameServices &frame);
void registerExchangeForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo);

} // namespace kd::invoicing
