#pragma once

// The quote's print window ("Tfrmorcamento_impressao"), the billing options ("TfrmOpFaturar"),
// and the quote window's "Funções" printouts ("TfrmOrcamento_checkin", "TfrmOrcamento_checkout",
// "TfrmOrcamento_termo"), which are commands on the quote window that opens them.

#include "quotes/printing/printservices.h"

class QWidget;

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::quotes {
class TfrmOrcamento;
} // namespace kd::quotes

namespace kd::quotes::printing {

// "Imprimir Check-In" / "Imprimir Check-Out" of the quote window; false when the template
// could not be prepared (the message was shown).
bool printCheckSheet(const PrintServices &services, TfrmOrcamento &window, bool checkIn);
// "Imprimir Termo de Garantia": REL/TermoDeGarantiaORC.PDF with the desktop's viewer.
void openWarrantyTerm(const PrintServices &services);

void addForms(ui::FormRegistry &forms, PrintServices services);
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::quotes::printing
