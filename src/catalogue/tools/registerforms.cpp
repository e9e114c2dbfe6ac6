#include "catalogue/tools/registerforms.h"

#include "catalogue/classification/classificationforms.h"
#include "catalogue/product/productforms.h"
#include "catalogue/tools/tfrmcomposicao.h"
#include "catalogue/tools/tfrmproduto_consultaserial.h"
#include "catalogue/tools/tfrmproduto_serial_ficha.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    registerProductForms(forms, services);
    registerClassificationForms(forms, services);
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::RegisterServices *registerServices = services.registerServices;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcomposicao"), [=](QWidget *owner) -> QDialog * {
        if (!registerServices)
            return nullptr;
        const auto pick = [modulo, registry](QWidget *over) {
            modulo->loc_retorno1.clear();
            registry->open(QStringLiteral("Tfrmxloc_produto"), over);
            return modulo->loc_retorno1;
        };
        auto *window = new Tfrmcomposicao(*modulo, *registerServices, pick, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmProduto_consultaserial"), [=](QWidget *owner) -> QDialog * {
        auto *window = new TfrmProduto_consultaserial(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The card is for the product the register stands on (the shared product dataset).
    forms.add(QStringLiteral("TfrmProduto_serial_ficha"), [=](QWidget *owner) -> QDialog * {
        db::Dataset *products = modulo->qrproduto;
        if (!products || !products->isOpen() || products->isEmpty())
            return nullptr;
        auto *window = new TfrmProduto_serial_ficha(
            *modulo, products->field(QStringLiteral("CODIGO")).asString(), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::catalogue
