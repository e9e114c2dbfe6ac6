/*
 * Adds a factory for the company window to the form registry and, at each opening, derives the
 * window's branch mode from its chain of owners.
 */
#include "registers/companies/registerforms.h"

#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "platform/ui/formregistry.h"
#include "registers/companies/tfrmempresa.h"

#include <QPointer>

#include <memory>

namespace kd::companies {

namespace {

BranchMode branchModeOf(QWidget *owner)
{
    for (QWidget *w = owner; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<frame::TfrmPrincipal *>(w)) {
            // The pointer turns null once the main window is destroyed: reading the mode then
            // gives false and setting it does nothing.
            QPointer<frame::TfrmPrincipal> window(main);
            return {[window] { return window && window->multiloja; },
                    [window] {
                        if (window)
                            window->multiloja = true;
                    }};
        }
    }
    // With no main window among the owners, both functions share one flag, which lives as long as
    // either of them, so what one sets the other reads.
    auto flag = std::make_shared<bool>(false);
    return {[flag] { return *flag; }, [flag] { *flag = true; }};
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    if (!services.registerServices)
        return;
    frame::Tfrmmodulo &modulo = services.modulo;
    ui::RegisterServices &registerServices = *services.registerServices;
    forms.add(
        QStringLiteral("Tfrmempresa"),
        [&modulo, &registerServices](QWidget *owner) {
            auto *form = new Tfrmempresa(registerServices, modulo, branchModeOf(owner), owner);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::companies
