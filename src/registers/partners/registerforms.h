#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::partners {

// Registers the partner windows by class name: the registers Tfrmcliente, Tfrmfornecedor,
// Tfrmtransportador and Tfrmfuncionario, the supplier purchases Tfrmfornecedor_compras and,
// given the report services, the lists Tfrmlista_fornecedor2 and Tfrmlista_transportador2
// (the partners' look-ups and the other lists are registered with the look-ups). The
// windows work on the frame's data module (services.modulo) and free themselves on close; a
// register window is not created while the frame has no register services.
// services and reports outlive the registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services,
                   lookups::ReportServices *reports);

} // namespace kd::partners
