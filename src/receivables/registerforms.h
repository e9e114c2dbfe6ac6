#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables {

// Registers the receivables window "Tfrmcontasreceber" (the main window's "Contas a
// Receber"); it opens the other receivables windows through the same registry.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

// The agreements: the register "Tfrmconvenio", its look-up "Tfrmxloc_convenio" and the
// monthly receipt "Tfrmconvenio_receber" (called by registerForms).
void registerAgreementForms(ui::FormRegistry &forms, frame::FrameServices &services);

// The finance companies: "TfrmFinanceira" with its report "Tfrmlista_financeira", the
// look-up "Tfrmxloc_financeira" and the sale's entry "Tfrmvenda_financeira" (called by
// registerForms).
void registerFinanceForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::receivables
