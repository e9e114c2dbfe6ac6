#pragma once

// The quote window's e-mail ("TfrmOrcamento_email", a command on the window that opens it)
// and its photos page ("TfrmOrcamento_fotos", built into the window's "Fotos" page).

#include "quotes/mail/quotemail.h"

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::quotes::mail {

// cameraDevice: the camera setting (empty: the first capture device).
void addForms(ui::FormRegistry &forms, QuoteMailServices services, QString cameraDevice);

// The camera of [Camera] "Dispositivo" in ini/com.ini under the program folder.
QString cameraSetting(const QString &programFolder);

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame, PdfExporter exportPdf);

} // namespace kd::quotes::mail
