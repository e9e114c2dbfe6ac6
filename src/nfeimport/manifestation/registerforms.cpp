/*
 * Adds a factory for TfrmManifestacao to the form registry: each request builds a new window with
 * its services around the shared data module and NF-e component, and the window frees itself on
 * close.
 */
#include "nfeimport/manifestation/registerforms.h"

#include "frame/startup.h"
#include "nfe/services/inicianfe.h"
#include "nfeimport/manifestation/tfrmmanifestacao.h"
#include "platform/ui/formregistry.h"

namespace kd::nfeimport::manifestation {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   nfe::services::TFisNFe &fisNFe)
{
    // The factory may run long after this function has returned and keeps only these addresses, so
    // the three objects must outlive it.
    ui::FormRegistry *registry = &forms;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    nfe::services::TFisNFe *fis = &fisNFe;
    forms.add(TfrmManifestacao::className(), [registry, modulo, fis](QWidget *owner) -> QDialog * {
        ManifestationServices s(*modulo, *fis);
        s.forms = registry;
        s.iniciaNFe = [](nfe::services::TFisNFe &f) { nfe::services::Inicia_NFe(f); };
        auto *window = new TfrmManifestacao(std::move(s), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::nfeimport::manifestation
