// The program body. Each subsystem plugs its windows into the form registry here, so the
// main window and its ribbon never include a subsystem's header.
#include "frame/startup.h"
#include "frame/update/tfrmcopia_arquivo.h"
#include "frame/update/tfrmupdater.h"
#include "platform/ui/formregistry.h"

namespace {

void registerAllForms(kd::ui::FormRegistry &forms)
{
    forms.add(QStringLiteral("TFrmUpdater"),
              [](QWidget *owner) -> QDialog * { return new kd::frame::TFrmUpdater(owner); });
}

} // namespace

int main(int argc, char *argv[])
{
    kd::frame::ProgramParts parts;
    parts.registerForms = registerAllForms;
    parts.copyFromServer = [](QWidget *window, const QString &host) {
        kd::frame::Tfrmcopia_arquivo::copiarDoServidor(host, window);
    };
    parts.runUpdater = [](QWidget *window) { kd::frame::TFrmUpdater::abrir(window, true); };
    return kd::frame::runProgram(argc, argv, parts);
}
