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

namespace kd::serviceorders {

// The services and vehicle registers with their look-ups: Tfrmservico, Tfrmgrupo_servico,
// Tfrmxloc_servico, Tfrmxloc_gruposervico, Tfrmloc_grupo_servico, Tfrmlista_servicos2 (only
// with reports), Tfrmveiculo, Tfrmcliente_veiculo, Tfrmxloc_veiculo, Tfrmxloc_cliente_veiculo
// and Tfrmloc_veiculo.
void registerServiceRegisters(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices *reports);

} // namespace kd::serviceorders
