#pragma once

// What the invoice and memorandum print windows need of the program, with the defaults a
// running program uses: the data module, the supervisor's log-in, where the templates are,
// how a report and the template editor are shown, where a text printout goes and the
// clock. Tests replace the last four to read what would have been printed.

#include "platform/textprint/printsink.h"
#include "platform/textprint/textdocument.h"

#include <QString>
#include <QTime>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::invoicing::printing {

struct PrintServices
{
    frame::Tfrmmodulo &modulo;
    // autentica(funcao, nivel); empty: refused.
    std::function<bool(const QString &funcao, int nivel)> autentica = {};
    // With a trailing "/"; empty: the program folder.
    QString programFolder = {};
    // Empty: the modal preview.
    std::function<void(report::Report &)> preview = {};
    // Empty: the editor runs modally.
    std::function<void(QDialog &)> editor = {};
    // The sink of a configured device path; empty: textprint::sinkForPath.
    std::function<std::unique_ptr<textprint::PrintSink>(const QString &path, QString *error)> sink
        = {};
    // Empty: the current time.
    std::function<QTime()> clock = {};
    // How a print window opened by the program is run; empty: exec().
    std::function<int(QDialog &)> showModal = {};

    QString folder() const;
    QTime now() const { return clock ? clock() : QTime::currentTime(); }
    int run(QDialog &dialog) const;
    // Shows the report (preview or the test's runner).
    void show(report::Report &report, QWidget *owner) const;
    // Writes the document to the path; false after showing the system's reason.
    bool print(const QString &path, const textprint::TextDocument &document) const;
    // "Editar Relatórios" at level 4, then the template in the editor; "Acesso não
    // permitido!" when refused. The report holds the template and its datasets.
    bool edit(report::Report &report, QWidget *owner) const;
};

} // namespace kd::invoicing::printing
