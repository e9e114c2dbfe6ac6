/*
 * Registers the NF-e dialogs by name, each with a factory that builds a new window for the owner
 * it is given. The factories run long after registerForms has returned, so they hold copies of the
 * pointers to the data module and the registry, and both objects must outlive them.
 */
#include "invoicing/entry/registerforms.h"

#include "frame/startup.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "invoicing/entry/tfrmcorrecao.h"
#include "invoicing/entry/tfrmnfe_legenda.h"
#include "invoicing/entry/tfrmnotafiscal_cancelar.h"
#include "invoicing/entry/tfrmopnatureza.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrm_nfe_incluir"), [=](QWidget *owner) -> QDialog * {
        // The empty code opens the form on a new invoice. The empty refreshList and step hook mean
        // that, opened this way, a save refreshes no list and runs without interruption.
        auto *window = new Tfrm_nfe_incluir(NfeEntryServices{*modulo, registry, {}, {}}, {},
                                            owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The legend frees itself; the others are read by their caller after they close.
    forms.add(QStringLiteral("TfrmNFE_legenda"),
              [](QWidget *owner) -> QDialog * { return new TfrmNFE_legenda(owner); });
    forms.add(QStringLiteral("TfrmCorrecao"),
              [](QWidget *owner) -> QDialog * { return new TfrmCorrecao(owner); });
    forms.add(QStringLiteral("TfrmOpNatureza"),
              [=](QWidget *owner) -> QDialog * { return new TfrmOpNatureza(*modulo, owner); });
    forms.add(QStringLiteral("Tfrmnotafiscal_cancelar"),
              [](QWidget *owner) -> QDialog * { return new Tfrmnotafiscal_cancelar(owner); });
}

} // namespace kd::invoicing
