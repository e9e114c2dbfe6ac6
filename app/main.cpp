// The program body: the frame runs the program over the windows of every subsystem.
#include "frame/startup.h"
#include "frame/update/tfrmcopia_arquivo.h"
#include "frame/update/tfrmupdater.h"
#include "nfe/model/codes/nfeeventcodes.h"
#include "platform/os/system.h"
#include "programforms.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    kd::os::settleLocalTimeZone();
    // The NFS-e portal's embedded browser shares the OpenGL contexts of the windows; it must
    // be asked before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    kd::nfe::codes::registerNFeEventCodes();
    kd::frame::ProgramParts parts;
    parts.registerForms = kd::program::registerAllForms;
    parts.copyFromServer = [](QWidget *window, const QString &host) {
        kd::frame::Tfrmcopia_arquivo::copiarDoServidor(host, window);
    };
    parts.runUpdater = [](QWidget *window) { kd::frame::TFrmUpdater::abrir(window, true); };
    const int code = kd::frame::runProgram(argc, argv, parts);
    kd::program::releaseForms();
    return code;
}
