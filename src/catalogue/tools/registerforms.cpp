/*
 * Fills the form registry with one factory per window name, so that other code can open a window
 * without knowing its class. Nothing is built during registration: a factory runs when its window
 * is asked for, and reads the settings, totals or current product at that moment. A factory
 * returns nullptr when what its window needs is not there. The windows made here delete themselves
 * on closing.
 */
#include "catalogue/tools/registerforms.h"

#include "catalogue/classification/classificationforms.h"
#include "catalogue/product/productforms.h"
#include "catalogue/tools/tfrm_preco_rapido.h"
#include "catalogue/tools/tfrmcomposicao.h"
#include "catalogue/tools/tfrmproduto_atualizapreco.h"
#include "catalogue/tools/tfrmproduto_consultapreco.h"
#include "catalogue/tools/tfrmproduto_consultaserial.h"
#include "catalogue/tools/tfrmproduto_serial_ficha.h"
#include "catalogue/tools/tfrmproduto_total.h"
#include "catalogue/tools/tfrmpromocao.h"
#include "catalogue/tools/tfrmwebcam.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/text/inifile.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    registerProductForms(forms, services);
    registerClassificationForms(forms, services);
    // The closures run after this function has returned, so they copy these pointers and do not
    // refer to the locals. registerServices is read once, here; a value put into services later
    // does not reach them.
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::RegisterServices *registerServices = services.registerServices;
    ui::FormRegistry *registry = &forms;
    forms.add(
        QStringLiteral("Tfrmcomposicao"),
        [=](QWidget *owner) -> QDialog * {
            if (!registerServices)
                return nullptr;
            // The look-up hands its choice back through loc_retorno1, which modulo shares between
            // windows. Clearing it first makes a look-up closed without a choice return an empty
            // code and not the one picked before. The name is resolved when pick runs, so
            // Tfrmxloc_produto need not be registered before this form.
            const auto pick = [modulo, registry](QWidget *over) {
                modulo->loc_retorno1.clear();
                registry->open(QStringLiteral("Tfrmxloc_produto"), over);
                return modulo->loc_retorno1;
            };
            auto *window = new Tfrmcomposicao(*modulo, *registerServices, pick, owner);
            // Qt deletes the window once it is closed, so a pointer to it must not be used after
            // that.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    // The camera is the workstation's, as the quote's pictures take it.
    forms.add(QStringLiteral("Tfrmwebcam"), [modulo](QWidget *owner) -> QDialog * {
        text::IniFile ini;
        // Loaded at each opening, so a device changed in com.ini counts from the next time the
        // window is opened.
        ini.load(os::resolveNoCase(os::sDiretorioAplicacao() + QStringLiteral("ini/com.ini")));
        const QString folder = modulo->pasta_foto_produto.isEmpty()
                                   ? os::sDiretorioAplicacao() + QStringLiteral("fotos")
                                   : modulo->pasta_foto_produto;
        auto *window = new Tfrmwebcam(
            ini.value(QStringLiteral("Camera"), QStringLiteral("Dispositivo")), folder, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmProduto_consultaserial"), [=](QWidget *owner) -> QDialog * {
        auto *window = new TfrmProduto_consultaserial(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmproduto_atualizapreco"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_atualizapreco(*modulo, registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The window gets the registry as well, because it opens the group, subgroup and product
    // look-ups by name.
    forms.add(QStringLiteral("Tfrm_preco_rapido"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrm_preco_rapido(*modulo, registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmproduto_consultapreco"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_consultapreco(*modulo, registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The totals are read when the dialog is asked for.
    forms.add(QStringLiteral("Tfrmproduto_total"), [=](QWidget *owner) -> QDialog * {
        StockTotals totals;
        // The totals are read before the window exists, so a database error ends in a message and
        // leaves no half-built window behind.
        try {
            totals = stockTotals(modulo->Conexao);
        } catch (const db::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
            return nullptr;
        }
        auto *window = new Tfrmproduto_total(totals, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(
        QStringLiteral("TfrmPromocao"),
        [=](QWidget *owner) -> QDialog * {
            // TfrmPromocao takes registerServices by reference, so a null pointer has to be
            // stopped before it is dereferenced.
            if (!registerServices)
                return nullptr;
            auto *window = new TfrmPromocao(*modulo, *registerServices, registry, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    // The card is for the product the register stands on (the shared product dataset).
    forms.add(QStringLiteral("TfrmProduto_serial_ficha"), [=](QWidget *owner) -> QDialog * {
        db::Dataset *products = modulo->qrproduto;
        // The tests run from left to right: the pointer, then whether the dataset is open, then
        // whether it has a row. CODIGO below is read from the current row and needs all three.
        if (!products || !products->isOpen() || products->isEmpty())
            return nullptr;
        auto *window = new TfrmProduto_serial_ficha(
            *modulo, products->field(QStringLiteral("CODIGO")).asString(), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::catalogue
