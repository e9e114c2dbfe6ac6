#pragma once

// F5 "Finalizar" of the quote window, registered as "TfrmOrcamento_faturar": a command, not a
// window. It bills the quote the window shows (QuoteSale, or QuoteSaleWithInvoice when its
// GERA_NF is 1), shows a refusal in its message box, asks the invoice number in Tfrmvenda_nf,
// opens the cheque and card forms after the commit and shows the quote again with its sale.

#include "quotes/billing/billingcontext.h"

#include <QDateTime>

#include <functional>

class QWidget;

namespace kd::frame {
struct FrameServices;
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::quotes::billing {

struct FinalizarServices
{
    frame::Tfrmmodulo *modulo = nullptr;
    ui::FormRegistry *forms = nullptr; // the cheque and card forms, by class name
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// The context of a billing asked from a window: the data module's, with the register
// log-in, the number dialog and the treasury forms opened over owner.
BillingContext windowContext(const FinalizarServices &services, QWidget *owner);

// Runs "Finalizar" on the quote of that code; owner is the quote window.
BillingOutcome finalizar(const FinalizarServices &services, const QString &quote, QWidget *owner);

void addFinalizar(ui::FormRegistry &forms, FinalizarServices services);

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::quotes::billing
