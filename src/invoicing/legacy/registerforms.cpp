/*
 * Puts the invoice window and its coupon import into the form registry as factories, so that they
 * can be opened by name. The invoice factory assembles the services the form works with and finds
 * out from its owner or the data module which invoice to open.
 */
#include "invoicing/legacy/registerforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_importacupom.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing::legacy {

void registerImportForm(ui::FormRegistry &forms)
{
    // Opened by the invoice form over itself; the import fills that form's draft.
    forms.add(QStringLiteral("Tfrmnotafiscal_importacupom"), [](QWidget *owner) -> QDialog * {
        // The import works on the draft and services of an open invoice form, so any other owner
        // gets no window.
        auto *invoice = qobject_cast<Tfrmnotafiscal *>(owner);
        if (!invoice)
            return nullptr;
        auto *window = new Tfrmnotafiscal_importacupom(invoice->services(), *invoice, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   std::function<bool(Tfrmnotafiscal &)> save,
                   std::function<void(Tfrmnotafiscal &)> print)
{
    // The factory below copies these pointers, not the FrameServices reference, so the data
    // module, the access object and the registry must outlive the registered factory.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    frame::MainWindowAccess *access = &frame.access;
    ui::FormRegistry *registry = &forms;
    if (!save)
        save = saveLegacyInvoice;
    forms.add(QStringLiteral("Tfrmnotafiscal"), [=](QWidget *owner) -> QDialog * {
        // Filled by position: the three empty braces are showModal, programFolder and preview,
        // which then use their defaults. A member added in the middle of the struct shifts the
        // rest.
        LegacyInvoiceServices services{*modulo,
                                       registry,
                                       [access](const QString &funcao, int nivel) {
                                           return access->autentica(funcao, nivel);
                                       },
                                       save,
                                       {},
                                       {},
                                       {},
                                       print};
        // The invoice to edit: the invoice list hands its code and mode over on itself, the
        // Sintegra check its code in loc_sql with abrir_no_registro. None: a new invoice.
        QString codigo;
        int opcao = 0;
        // The property's presence decides, not its content. Option 3 is the form's print-only
        // mode.
        if (owner && owner->property("codigo_nota").isValid()) {
            codigo = owner->property("codigo_nota").toString();
            opcao = owner->property("vopcao_nfs").toInt();
        } else if (modulo->abrir_no_registro) {
            codigo = modulo->loc_sql;
        }
        auto *window = new Tfrmnotafiscal(services, codigo, opcao, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    registerImportForm(forms);
}

} // namespace kd::invoicing::legacy
