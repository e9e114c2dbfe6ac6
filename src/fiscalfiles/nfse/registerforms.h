#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscalfiles::nfse {

// "TfrmExportarArquivoRPS" and "TfrmNotaFiscalServico".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::fiscalfiles::nfse
