#pragma once

// What the quote print window, the billing options and the check sheets run on: the
// billing services of the quote window's "Finalizar" (data module, form registry, register
// log-in, clock), the program folder of the templates, where the text printouts go and how
// a prepared report is shown.

#include "quotes/billing/registerforms.h"

#include <QString>

#include <functional>
#include <memory>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::textprint {
class PrintSink;
class TextDocument;
} // namespace kd::textprint

namespace kd::quotes::printing {

struct PrintServices
{
    billing::FinalizarServices billing;
    QString programFolder; // with its trailing "/"
    // The sink of the workstation's sale printer path; unset: the path's own sink.
    std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)> sinkFor;
    // Shows a prepared report; unset: the modal preview.
    std::function<void(report::Report &)> preview;
    // Opens a document with the desktop's program for it; unset: QDesktopServices.
    std::function<void(const QString &path)> openDocument;
};

// The workstation's sale printer: this workstation's "imp-ven", else VENDA_PORTA_IMPRESSORA.
QString salePrinter(const PrintServices &services);
// Sends the document there; a failure shows its message and answers false.
bool printText(const PrintServices &services, const textprint::TextDocument &document);

void showReport(const PrintServices &services, report::Report &report);

} // namespace kd::quotes::printing
