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

namespace kd::catalogue {

// Registers the pharmacy tools by class name: "Tfrmproduto_farma_preco",
// "Tfrmfornecedor_codigo" and, with report services, "Tfrmproduto_validade".
void registerPharmacyTools(ui::FormRegistry &forms, frame::FrameServices &services,
                           lookups::ReportServices *reports);

} // namespace kd::catalogue
