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

namespace kd::salesdocs::reports {

// "Tfrmlista_venda2", "TfrmLista_Fornecedor_Grupo" and "Tfrmlista_frete"; the sales reports
// take the shops from the main window they are opened over.
void registerSalesReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices &reports);

} // namespace kd::salesdocs::reports
