/*
 * Fills the form registry with one factory per service or vehicle window, so that the rest of the
 * program opens them by class name. Two templates cover the windows that need just the data
 * module, or the data module and the register services; windows with other needs get a lambda of
 * their own. The look-ups and the group list are added in every case, the report window only with
 * report services, and the three registers at the end only when the frame supplies its register
 * services.
 */
#include "serviceorders/registers/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/registers/tfrmcliente_veiculo.h"
#include "serviceorders/registers/tfrmgrupo_servico.h"
#include "serviceorders/registers/tfrmlista_servicos2.h"
#include "serviceorders/registers/tfrmloc_grupo_servico.h"
#include "serviceorders/registers/tfrmloc_veiculo.h"
#include "serviceorders/registers/tfrmservico.h"
#include "serviceorders/registers/tfrmveiculo.h"
#include "serviceorders/registers/tfrmxloc_cliente_veiculo.h"
#include "serviceorders/registers/tfrmxloc_gruposervico.h"
#include "serviceorders/registers/tfrmxloc_servico.h"
#include "serviceorders/registers/tfrmxloc_veiculo.h"

namespace kd::serviceorders {

namespace {

// The factory keeps the module's pointer, so the module must outlive the registry's use of it. The
// window is built anew at each opening and deletes itself on close, so a caller must not keep the
// pointer past that.
template<typename Window>
ui::FormRegistry::Factory serviceWindow(frame::Tfrmmodulo *modulo)
{
    return [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Window(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

// As serviceWindow, for windows whose constructor also takes the register services. The pointer is
// dereferenced when the window opens, so it must not be null here.
template<typename Window>
ui::FormRegistry::Factory vehicleRegister(frame::Tfrmmodulo *modulo,
                                          ui::RegisterServices *registers)
{
    return [modulo, registers](QWidget *owner) -> QDialog * {
        auto *window = new Window(*modulo, *registers, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

} // namespace

void registerServiceRegisters(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices *reports)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    // The test for Tfrmservico runs each time the look-up opens, not while registering. That is
    // why it can stand before the register's own entry below, and why the look-up simply gets no
    // register action when the registers were left out.
    forms.add(QStringLiteral("Tfrmxloc_servico"), [modulo, registry](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmxloc_servico(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A service the order needs and the shop has not registered yet.
        if (registry->contains(QStringLiteral("Tfrmservico")))
            window->setRegisterAction(
                [registry, window] { registry->open(QStringLiteral("Tfrmservico"), window); });
        return window;
    });
    forms.add(QStringLiteral("Tfrmxloc_gruposervico"),
              serviceWindow<Tfrmxloc_gruposervico>(modulo));
    forms.add(QStringLiteral("Tfrmloc_grupo_servico"),
              serviceWindow<Tfrmloc_grupo_servico>(modulo));
    forms.add(QStringLiteral("Tfrmgrupo_servico"), serviceWindow<Tfrmgrupo_servico>(modulo));
    forms.add(QStringLiteral("Tfrmxloc_veiculo"), serviceWindow<Tfrmxloc_veiculo>(modulo));
    forms.add(QStringLiteral("Tfrmxloc_cliente_veiculo"),
              serviceWindow<Tfrmxloc_cliente_veiculo>(modulo));
    forms.add(QStringLiteral("Tfrmloc_veiculo"), serviceWindow<Tfrmloc_veiculo>(modulo));
    if (reports) {
        forms.add(QStringLiteral("Tfrmlista_servicos2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new Tfrmlista_servicos2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
    ui::RegisterServices *registers = frame.registerServices;
    // Entries that need the register services must stay below this return; those that can do
    // without belong above it.
    if (!registers)
        return;
    // The service register has its own lambda because its constructor also takes the registry,
    // which vehicleRegister does not pass.
    forms.add(
        QStringLiteral("Tfrmservico"),
        [modulo, registers, registry](QWidget *owner) -> QDialog * {
            auto *window = new Tfrmservico(*modulo, *registers, registry, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmveiculo"), vehicleRegister<Tfrmveiculo>(modulo, registers),
              ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmcliente_veiculo"),
              vehicleRegister<Tfrmcliente_veiculo>(modulo, registers),
              ui::FormRegistry::Kind::Register);
}

} // namespace kd::serviceorders
