/*
 * Registers factories that build the ticket import window and three export actions under their
 * class names. The import factory creates a real window, while the export factories wrap a
 * bool-returning function in a TxtExportAction. Database access goes through the data module,
 * whose state is looked up when the action runs and not at registration.
 */
#include "invoicing/exchange/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "invoicing/exchange/tfrmintegracaonfe_emporium.h"
#include "invoicing/exchange/txtexportaction.h"
#include "invoicing/exchange/txtexports.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing {

void registerExchangeForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo)
{
    // The factories copy this pointer and use it long after this call, so the data module must
    // outlive them.
    frame::Tfrmmodulo *m = &modulo;
    forms.add(Tfrmintegracaonfe_emporium::className(), [m](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmintegracaonfe_emporium(EmporiumWindowServices(*m), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // Common wrapper for the exports; closing the window also deletes it.
    const auto action = [](std::function<bool()> run, QWidget *owner) -> QDialog * {
        auto *window = new TxtExportAction(std::move(run), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
    forms.add(QStringLiteral("Tfrmnfe_exporta_transportador"), [m, action](QWidget *owner) {
        return action(
            [m] {
                db::Dataset &carriers = m->dataset(QStringLiteral("qrtransportador"));
                // Exports the carrier on the dataset's current row, so a closed or empty dataset
                // has nothing to export and gives false.
                if (!carriers.isOpen() || carriers.isEmpty())
                    return false;
                return exportSelectedCarrier(m->Conexao,
                                             carriers.field(QStringLiteral("CODIGO")).asString(),
                                             os::sDiretorioAplicacao())
                    .done;
            },
            owner);
    });
    forms.add(QStringLiteral("Tfrmnfe_exporta_transportadores"), [m, action](QWidget *owner) {
        return action(
            [m] { return exportAllCarriers(m->Conexao, os::sDiretorioAplicacao()).done; }, owner);
    });
    forms.add(QStringLiteral("Tfrmnfe_exporta_nota"), [m, action](QWidget *owner) {
        return action(
            [m, owner] {
                // The invoice comes from the selection in the owner window. With another kind of
                // owner, or none, the cast gives null and the action answers false.
                auto *list = qobject_cast<Tfrmnotafiscal_menu *>(owner);
                const QString codigo = list ? list->selectedInvoice() : QString();
                if (codigo.isEmpty())
                    return false;
                return exportInvoice(m->Conexao, codigo, os::sDiretorioAplicacao()).done;
            },
            owner);
    });
}

void registerExchangeForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    registerExchangeForms(forms, frame.modulo);
}

} // namespace kd::invoicing
