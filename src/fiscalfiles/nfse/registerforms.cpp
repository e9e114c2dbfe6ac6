/*
 * Registers two window factories under their class names, so that a window can be opened by name
 * without its caller knowing the type.
 */
#include "fiscalfiles/nfse/registerforms.h"

#include "fiscalfiles/nfse/tfrmexportararquivorps.h"
#include "fiscalfiles/nfse/tfrmnotafiscalservico.h"
#include "frame/startup.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"

namespace kd::fiscalfiles::nfse {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory runs after this function has returned, so it keeps a pointer to modulo, which
    // must outlive the registry entry.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(QStringLiteral("TfrmExportarArquivoRPS"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new TfrmExportarArquivoRPS(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmNotaFiscalServico"), [](QWidget *owner) -> QDialog * {
        // The portal host is read at each opening.
        auto *window = new TfrmNotaFiscalServico(TfrmNotaFiscalServico::portalHost(os::Registry()),
                                                 owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::fiscalfiles::nfse
