/*
 * Fills the form registry with factories for the classification windows, so that other code can
 * open them by name. No window is built here: each factory runs when its form is asked for and
 * receives the owner widget then. The factories share the frame module, the register services and
 * the registry itself, the last so that a locate window can open the register belonging to it.
 * Windows that write data need the register services and yield null when there are none.
 */
#include "catalogue/classification/classificationforms.h"

#include "catalogue/classification/codelistwindow.h"
#include "catalogue/classification/tfrmgrupo.h"
#include "catalogue/classification/tfrmloc_grupo.h"
#include "catalogue/classification/tfrmloc_marca.h"
#include "catalogue/classification/tfrmmarca.h"
#include "catalogue/classification/tfrmxloc_grupo.h"
#include "catalogue/classification/tfrmxloc_marca.h"
#include "catalogue/classification/tfrmxloc_subgrupo.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerClassificationForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // Held as pointers so that the [=] captures copy an address and not the object.
    // registerServices is read once, here, so a pointer set in services later is not noticed.
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::RegisterServices *registerServices = services.registerServices;
    ui::FormRegistry *registry = &forms;
    forms.add(
        QStringLiteral("Tfrmgrupo"),
        [=](QWidget *owner) -> QDialog * {
            if (!registerServices)
                return nullptr;
            auto *window = new Tfrmgrupo(*modulo, *registerServices, owner);
            // Closing deletes the window, so a caller must not use its pointer afterwards. The
            // look-ups are returned without this attribute being set here.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmxloc_grupo"),
              [=](QWidget *owner) -> QDialog * { return new Tfrmxloc_grupo(*modulo, owner); });
    forms.add(QStringLiteral("Tfrmxloc_subgrupo"), [=](QWidget *owner) -> QDialog * {
        return Tfrmxloc_subgrupo::forCaller(*modulo, owner);
    });
    // The name is resolved on use, so the order in which the forms are added does not matter.
    const auto openRegister = [registry](QWidget *over) {
        registry->open(QStringLiteral("Tfrmgrupo"), over);
    };
    forms.add(QStringLiteral("Tfrmloc_grupo"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmloc_grupo(*modulo, owner);
        // The window passes itself as the widget to open over, so the register appears on top of
        // the look-up it was called from.
        window->setRegisterAction([window, openRegister] { openRegister(window); });
        return window;
    });
    forms.add(QStringLiteral("Tfrmloc_subgrupo"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmloc_subgrupo(*modulo, owner);
        // Subgroups have no register of their own here; this opens the group register as well.
        window->setRegisterAction([window, openRegister] { openRegister(window); });
        return window;
    });

    // The brand register and the lists edited in place.
    const auto withServices = [=](auto make) {
        // make is copied into the factory. It dereferences registerServices, so it must run only
        // after the null test.
        return [=](QWidget *owner) -> QDialog * {
            if (!registerServices)
                return nullptr;
            QDialog *window = make(owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        };
    };
    forms.add(QStringLiteral("Tfrmmarca"), withServices([=](QWidget *owner) -> QDialog * {
                  return new Tfrmmarca(*modulo, *registerServices, owner);
              }),
              ui::FormRegistry::Kind::Register);
    // This list and the two after it are added without Kind::Register and so take the default kind
    // of add.
    forms.add(QStringLiteral("Tfrmreceita"), withServices([=](QWidget *owner) -> QDialog * {
                  return new Tfrmreceita(*modulo, *registerServices, owner);
              }));
    forms.add(QStringLiteral("Tfrmcor"), withServices([=](QWidget *owner) -> QDialog * {
                  return new Tfrmcor(*modulo, *registerServices, owner);
              }));
    forms.add(QStringLiteral("Tfrmtamanho"), withServices([=](QWidget *owner) -> QDialog * {
                  return new Tfrmtamanho(*modulo, *registerServices, owner);
              }));
    forms.add(QStringLiteral("Tfrmxloc_marca"),
              [=](QWidget *owner) -> QDialog * { return new Tfrmxloc_marca(*modulo, owner); });
    forms.add(QStringLiteral("Tfrmloc_marca"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmloc_marca(*modulo, owner);
        // openRegister is tied to the group register, so the brand look-up has its own action.
        window->setRegisterAction(
            [window, registry] { registry->open(QStringLiteral("Tfrmmarca"), window); });
        return window;
    });
    // No register action is set on this look-up.
    forms.add(QStringLiteral("Tfrmloc_receita"),
              [=](QWidget *owner) -> QDialog * { return new Tfrmloc_receita(*modulo, owner); });
}

} // namespace kd::catalogue
