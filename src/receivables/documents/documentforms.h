#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

#include <QString>

#include <functional>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::receivables::documents {

struct DocumentFormOptions
{
    // Where "rel" is; empty: the program folder.
    QString programFolder;
    // How a prepared report is shown; empty: the modal preview.
    std::function<void(report::Report &)> preview;
};

// The windows the receivables window opens by class name: the renegotiation, the trade-bill
// choice and renegotiation, the debt statement and the several-instalment entry. Each reads the receivables window it is opened
// from (its owner) and opens nothing from another owner.
void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services,
                           DocumentFormOptions options = {});

} // namespace kd::receivables::documents
