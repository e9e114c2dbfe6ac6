/*
 * Runs the print windows' outside actions, using a replaceable hook where one is set and the
 * program's default otherwise. The log-in is the exception: without a hook, edit() refuses.
 * Printing and refused access report their errors in a dialog and return false, so callers need
 * not show them again.
 */
#include "invoicing/printing/printservices.h"

#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/report/templateeditor.h"
#include "platform/textprint/printjob.h"

#include <QDialog>

namespace kd::invoicing::printing {

QString PrintServices::folder() const
{
    return programFolder.isEmpty() ? os::sDiretorioAplicacao() : programFolder;
}

int PrintServices::run(QDialog &dialog) const
{
    return showModal ? showModal(dialog) : dialog.exec();
}

void PrintServices::show(report::Report &report, QWidget *owner) const
{
    if (preview)
        preview(report);
    else
        report.showPreview(owner);
}

bool PrintServices::print(const QString &path, const textprint::TextDocument &document) const
{
    QString reason;
    // A missing sink is reported through `reason`, not by an exception; the PrintError below is
    // built only for its message.
    std::unique_ptr<textprint::PrintSink> target = sink ? sink(path, &reason)
                                                        : textprint::sinkForPath(path, &reason);
    if (!target) {
        dialogs::error(QStringLiteral("Erro"), textprint::PrintError(path, reason).message());
        return false;
    }
    try {
        textprint::printDocument(*target, document);
    } catch (const textprint::PrintError &e) {
        // Only PrintError is handled here; other exceptions reach the caller.
        dialogs::error(QStringLiteral("Erro"), e.message());
        return false;
    }
    return true;
}

bool PrintServices::edit(report::Report &report, QWidget *owner) const
{
    if (!autentica || !autentica(QStringLiteral("Editar Relatórios"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    // The editor works on the caller's report, which must have its template loaded, as its file
    // name is opened here. True means that the editor was run, not that something was saved.
    report::TemplateEditor window(&report, owner);
    window.openFile(report.fileName());
    if (editor)
        editor(window);
    else
        window.exec();
    return true;
}

} // namespace kd::invoicing::printing
