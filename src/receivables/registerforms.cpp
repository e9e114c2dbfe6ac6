/*
 * Fills the form registry with factories, so that windows can be opened by class name without
 * their callers knowing the classes. registerForms is the entry point: it adds the main
 * receivables window and then calls the two other functions for agreements and finance companies.
 * A factory runs only when its window is opened, and at that moment it gathers the callbacks the
 * window needs from the frame services. Some names are added only when the services they depend on
 * are present. The lambdas keep pointers to the services and the registry, so both have to outlive
 * the registrations.
 */
#include "receivables/registerforms.h"

#include "frame/commands.h"
#include "frame/permissions.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "receivables/financeentryform.h"
#include "receivables/tfrmcontasreceber.h"
#include "receivables/tfrmconvenio.h"
#include "receivables/tfrmconvenio_receber.h"
#include "receivables/tfrmfinanceira.h"
#include "receivables/tfrmlista_financeira.h"
#include "receivables/tfrmxloc_convenio.h"
#include "receivables/tfrmxloc_financeira.h"
#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::receivables {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // A local named frame does not hide the namespace in frame::MainWindowAccess below, since a
    // name before :: is looked up among namespaces, types and templates only.
    frame::FrameServices *frame = &services;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcontasreceber"), [frame, registry](QWidget *owner) -> QDialog * {
        ReceivablesServices s;
        frame::MainWindowAccess *access = &frame->access;
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        // The user code is read at each call, so the answer follows a change of user while the
        // window is open.
        s.acesso = [access](const QString &funcao) {
            return access->acesso(access->currentUserCode(), funcao);
        };
        if (frame::UserLog *userLog = frame->userLog)
            s.logUC = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
        s.forms = registry;
        auto *window = new Tfrmcontasreceber(frame->modulo, std::move(s), owner);
        // Closing the window deletes it, so nothing may use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    registerAgreementForms(forms, services);
    registerFinanceForms(forms, services);
}

void registerAgreementForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::FrameServices *frame = &services;
    ui::FormRegistry *registry = &forms;
    // Builds a new AgreementServices for each window, so autentica_caixa is copied as it stands
    // when the window opens, not as it was at registration.
    const auto agreementServices = [frame, registry] {
        AgreementServices s;
        frame::MainWindowAccess *access = &frame->access;
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        s.autentica_caixa = frame->autentica_caixa;
        s.forms = registry;
        s.programFolder = os::sDiretorioAplicacao();
        return s;
    };
    // registerServices is taken once, here: if it is null now, Tfrmconvenio is not registered and
    // setting it later has no effect.
    if (ui::RegisterServices *registerServices = services.registerServices) {
        forms.add(
            QStringLiteral("Tfrmconvenio"),
            [frame, registerServices](QWidget *owner) -> QDialog * {
                auto *window = new Tfrmconvenio(frame->modulo, *registerServices, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
    }
    // The customer register picks the agreement through the look-up and reads loc_retorno1.
    forms.add(QStringLiteral("Tfrmxloc_convenio"), [frame](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmxloc_convenio(frame->modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmconvenio_receber"),
              [frame, agreementServices](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmconvenio_receber(frame->modulo, agreementServices(),
                                                          owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
}

void registerFinanceForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::FrameServices *frame = &services;
    ui::FormRegistry *registry = &forms;
    // The sale and pre-sale closings open it by class name and read the lanc_ block.
    forms.add(QStringLiteral("Tfrmvenda_financeira"), [frame](QWidget *owner) -> QDialog * {
        // WA_DeleteOnClose is not set here, so closing leaves the object alive for its opener to
        // read; its owner deletes it with its other children.
        return new Tfrmvenda_financeira(frame->modulo, owner);
    });
    forms.add(QStringLiteral("Tfrmxloc_financeira"), [frame](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmxloc_financeira(frame->modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmFinanceira"), [frame, registry](QWidget *owner) -> QDialog * {
        FinanceServices s;
        frame::MainWindowAccess *access = &frame->access;
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        if (frame::UserLog *userLog = frame->userLog)
            s.logUC = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
        s.forms = registry;
        auto *window = new TfrmFinanceira(frame->modulo, std::move(s), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    if (services.userLog && services.permissions) {
        // Built once and shared through the closure: the reports object lives as long as the
        // registration, and each window opened gets the same one.
        auto reports = std::make_shared<lookups::FrameReportServices>(
            *services.userLog, *services.permissions, forms);
        forms.add(QStringLiteral("Tfrmlista_financeira"),
                  [frame, reports](QWidget *owner) -> QDialog * {
                      auto *window = new Tfrmlista_financeira(frame->modulo, *reports, owner);
                      window->setAttribute(Qt::WA_DeleteOnClose);
                      return window;
                  });
    }
}

} // namespace kd::receivables
