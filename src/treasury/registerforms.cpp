/*
 * Fills the form registry with factories, keyed by class name, that build the treasury windows
 * when they are asked for. registerForms first stores the register log-in in
 * services.autentica_caixa, because registerCashDay copies it for the cash book. Factories run
 * long after registration and hold pointers or references to the data module, the services and the
 * registry, so those objects must outlive the registry's use of them. Windows built on report or
 * register services are added only when those services were given, so a name may be absent from
 * the registry.
 */
#include "treasury/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "treasury/bank/tfrm_cofre.h"
#include "treasury/bank/tfrm_cofre_rel.h"
#include "treasury/bank/tfrm_transferencia.h"
#include "treasury/bank/tfrmcheque_avulso.h"
#include "treasury/bank/tfrmcheque_menu.h"
#include "treasury/bank/tfrmcontacorrente.h"
#include "treasury/bank/tfrmcontasreceber_banco.h"
#include "treasury/bank/tfrmlista_banco2.h"
#include "treasury/bank/tfrmlista_cheque2.h"
#include "treasury/bank/tfrmloc_banco.h"
#include "treasury/cards/conci/cardforms.h"
#include "treasury/cards/conci/tfrm_conci_cartao.h"
#include "treasury/cards/conci/tfrmlista_cartao.h"
#include "treasury/cards/tfrm_forma_incluir.h"
#include "treasury/cards/tfrmadmin_cartao.h"
#include "treasury/cards/tfrmcondpgto.h"
#include "treasury/cards/tfrmformapgto.h"
#include "treasury/cards/tfrmxloc_admin_cartao.h"
#include "treasury/cards/tfrmxloc_cartao.h"
#include "treasury/cash/conference/tfrm_conf_rel.h"
#include "treasury/cash/conference/tfrm_conferencia.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmcaixa_abertura_individual.h"
#include "treasury/cash/tfrmcaixa_fechamento.h"
#include "treasury/cash/tfrmcaixa_ficha.h"
#include "treasury/cash/tfrmcaixa_operador.h"
#include "treasury/cash/tfrmlista_caixa2.h"
#include "treasury/cash/tfrmloc_caixa.h"
#include "treasury/cash/tfrmsangriacaixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmsuprimentocaixa.h"
#include "treasury/cash/tfrmvenda_troco.h"
#include "treasury/payables/tfrmcontaspagar.h"
#include "treasury/payables/tfrmdre.h"
#include "treasury/payables/tfrmfluxo_caixa.h"
#include "treasury/payables/tfrmlista_pagar2.h"
#include "treasury/payables/tfrmlista_planocontas2.h"
#include "treasury/payables/tfrmloc_conta.h"
#include "treasury/payables/tfrmplano.h"
#include "treasury/payables/tfrmxloc_conta.h"
#include "treasury/vouchers/tfrmvale.h"

namespace kd::treasury {

namespace {

// Serves the windows whose constructor needs just the data module and an owner; those that take
// more have a lambda of their own. The pointer is captured by value, since the parameter itself is
// gone by the time the factory runs.
template<typename Window>
ui::FormRegistry::Factory plainWindow(frame::Tfrmmodulo *modulo)
{
    return [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Window(*modulo, owner);
        // Qt deletes the window once it closes, so whoever opened it must neither delete it nor
        // use the pointer afterwards.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

// What the cash windows ask of the frame.
cash::CashServices cashServices(ui::FormRegistry &forms, frame::FrameServices &services)
{
    cash::CashServices out;
    // The lambdas below copy this pointer. Capturing the local by reference would leave them with
    // a dangling one, because the result is kept by factories that outlast this call.
    frame::MainWindowAccess *access = &services.access;
    out.autentica = [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    };
    // The user's code is asked for at each check, so the answer follows whoever is logged in at
    // that moment and not at registration.
    out.acesso = [access](const QString &funcao) {
        return access->acesso(access->currentUserCode(), funcao);
    };
    // Without a user log, logUC is left as CashServices sets it up by default; the same goes for
    // registerControl below without register services.
    if (frame::UserLog *userLog = services.userLog)
        out.logUC = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
    ui::FormRegistry *registry = &forms;
    // The name is looked up when a cash window asks for it, so forms registered after this point
    // can be opened too.
    out.openForm = [registry](const QString &className, QWidget *owner) {
        return registry->open(className, owner);
    };
    if (ui::RegisterServices *registers = services.registerServices) {
        out.registerControl = [registers](const QString &group, const QString &name,
                                          const QString &caption) {
            return registers->registerControl(group, name, caption);
        };
    }
    return out;
}

// Adds the windows of the cash day. The CashServices value is built once and copied into each
// factory that needs it, so these windows share the same frame callbacks.
void registerCashDay(ui::FormRegistry &forms, frame::FrameServices &services,
                     lookups::ReportServices *reports)
{
    frame::Tfrmmodulo *modulo = &services.modulo;
    const cash::CashServices cash = cashServices(forms, services);
    // The cash book command: the register log-in first; the book works on that register.
    auto login = services.autentica_caixa;
    // login is a copy made now. If services.autentica_caixa were set only after this call, the
    // copy would stay unset and the cash book would be refused at each opening.
    forms.add(QStringLiteral("Tfrmcaixa"), [modulo, cash, login](QWidget *owner) -> QDialog * {
        // An unset log-in counts as a refusal. The test comes before the window is created, so a
        // failed log-in builds nothing and the factory gives back null.
        if (!login || !login(owner, QStringLiteral("Acesso ao Caixa"), 0)) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                             QStringLiteral("Não autorizado!"));
            return nullptr;
        }
        auto *window = new cash::Tfrmcaixa(*modulo, cash, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmcaixa_abertura"), plainWindow<cash::Tfrmcaixa_abertura>(modulo));
    forms.add(QStringLiteral("Tfrmcaixa_abertura_individual"),
              plainWindow<cash::Tfrmcaixa_abertura_individual>(modulo));
    // The variable is declared as QDialog * so that the lambda's deduced return type is the base
    // pointer; with auto it would need the explicit return type used for the cash book. The same
    // form recurs in the factories below.
    forms.add(QStringLiteral("Tfrmcaixa_fechamento"), [modulo, cash](QWidget *owner) {
        QDialog *window = new cash::Tfrmcaixa_fechamento(*modulo, cash, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmcaixa_ficha"), [modulo, cash](QWidget *owner) {
        QDialog *window = new cash::Tfrmcaixa_ficha(*modulo, cash, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The sales list and the service-order menu log into the register first.
    forms.add(QStringLiteral("Tfrmsuprimentocaixa"),
              plainWindow<cash::Tfrmsuprimentocaixa>(modulo));
    forms.add(QStringLiteral("Tfrmsangriacaixa"), plainWindow<cash::Tfrmsangriacaixa>(modulo));
    // The reference to the report services is taken from the pointer when the window opens, so the
    // object must still exist then. Without it the name isn't registered at all.
    if (reports) {
        forms.add(QStringLiteral("Tfrmlista_caixa2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new cash::Tfrmlista_caixa2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
}

} // namespace

// Registration creates no window; it only stores factories and sets the log-in. The optional
// services are tested here, once, so services supplied after this call don't add the forms left
// out.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services,
                   lookups::ReportServices *reports)
{
    frame::Tfrmmodulo *modulo = &services.modulo;
    // Must stay ahead of registerCashDay, which copies it. Tfrmcontaspagar instead reads it from
    // services at each opening.
    services.autentica_caixa = [modulo](QWidget *owner, const QString &funcao, int nivel) {
        return cash::Tfrmsenha_caixa::autentica_caixa(*modulo, owner, funcao, nivel);
    };
    ui::RegisterServices *registers = services.registerServices;
    // The four forms that take RegisterServices are added as Kind::Register; the other entries
    // pass no kind and get the registry's default.
    if (registers) {
        forms.add(
            QStringLiteral("TfrmCaixa_operador"),
            [modulo, registers](QWidget *owner) {
                // fromSettings is called inside the factory, so the passwords object is made anew
                // for each window and not once at registration.
                QDialog *window = new cash::TfrmCaixa_operador(
                    *modulo, *registers, cash::RegisterPasswords::fromSettings(), owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
    }
    forms.add(QStringLiteral("Tfrmloc_caixa"), plainWindow<cash::Tfrmloc_caixa>(modulo));
    registerCashDay(forms, services, reports);
    // This window takes only an owner and no data module, so plainWindow doesn't fit it.
    forms.add(QStringLiteral("Tfrmvenda_troco"), [](QWidget *owner) -> QDialog * {
        auto *window = new cash::Tfrmvenda_troco(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The same condition as for TfrmCaixa_operador: without register services none of these three
    // names exists, and the account search then gets no action for opening Tfrmplano.
    if (registers) {
        forms.add(
            QStringLiteral("Tfrmcondpgto"),
            [modulo, registers](QWidget *owner) {
                QDialog *window = new cards::Tfrmcondpgto(*modulo, *registers, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
        forms.add(
            QStringLiteral("Tfrmadmin_cartao"),
            [modulo, registers](QWidget *owner) {
                QDialog *window = new cards::Tfrmadmin_cartao(*modulo, *registers, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
        // Tfrmplano is handed the registry so that its report command can open
        // Tfrmlista_planocontas2 by name. That form is registered further down, which does no
        // harm, as the lookup waits until the command is used.
        ui::FormRegistry *registry = &forms;
        forms.add(
            QStringLiteral("Tfrmplano"),
            [modulo, registers, registry](QWidget *owner) {
                QDialog *window = new payables::Tfrmplano(*modulo, *registers, registry, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
    }
    // services and forms are captured by reference. They refer to the caller's objects, not to
    // locals of this function, so they remain usable after it returns for as long as those objects
    // live.
    forms.add(QStringLiteral("Tfrmcontaspagar"), [modulo, &services, &forms](QWidget *owner) {
        // Put together at each opening, so the window gets the log-in and the user log that
        // services holds at that time. The cash windows work with what was there at registration.
        payables::PayablesServices payables;
        frame::MainWindowAccess *access = &services.access;
        payables.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        payables.autentica_caixa = services.autentica_caixa;
        if (frame::UserLog *userLog = services.userLog)
            payables.logUC = [userLog](const QString &text, int kind) {
                userLog->logUC(text, kind);
            };
        payables.forms = &forms;
        // payables is moved because this is its last use; a line added after this one must not
        // read it.
        QDialog *window = new payables::Tfrmcontaspagar(*modulo, std::move(payables), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The window reads its filter from loc_sql when it is built, so whoever opens it by name must
    // set or clear loc_sql first.
    forms.add(QStringLiteral("Tfrmxloc_CONTA"), [modulo, &forms](QWidget *owner) -> QDialog * {
        auto *window = new payables::Tfrmxloc_CONTA(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // "F2 | Cadastrar" opens the chart's register where it is registered.
        if (forms.contains(QStringLiteral("Tfrmplano"))) {
            // Whether the register exists is tested at opening time, so the order of the
            // registrations doesn't matter. The search window becomes the owner of the register it
            // opens, and the action that holds the window pointer is handed to that same window.
            window->setRegisterAction(
                [&forms, window] { forms.open(QStringLiteral("Tfrmplano"), window); });
        }
        return window;
    });
    // Differs from Tfrmxloc_CONTA in more than a letter: this one walks the rows qrplano already
    // has open, so the caller must have opened that dataset, while the other runs its own queries.
    forms.add(QStringLiteral("Tfrmloc_conta"), plainWindow<payables::Tfrmloc_conta>(modulo));
    // The two payables lists. Tfrmplano's report command depends on the first name, so both places
    // must change together if it is renamed.
    if (reports) {
        forms.add(QStringLiteral("Tfrmlista_planocontas2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new payables::Tfrmlista_planocontas2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmlista_pagar2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new payables::Tfrmlista_pagar2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
    // These bank windows need the data module alone and are there with or without report services.
    forms.add(QStringLiteral("Tfrmloc_banco"), plainWindow<bank::Tfrmloc_banco>(modulo));
    forms.add(QStringLiteral("TfrmContasreceber_banco"),
              plainWindow<bank::TfrmContasreceber_banco>(modulo));
    forms.add(QStringLiteral("Tfrm_transferencia"), plainWindow<bank::Tfrm_transferencia>(modulo));
    forms.add(QStringLiteral("Tfrmcheque_avulso"), plainWindow<bank::Tfrmcheque_avulso>(modulo));
    // The keys repeat the spelling of the class names, as in "TFrm_Cofre" beside "Tfrm_cofre_rel".
    // Callers pass them as text, so the compiler won't catch a key that differs.
    if (reports) {
        forms.add(QStringLiteral("TFrm_Cofre"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::TFrm_Cofre(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrm_cofre_rel"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::Tfrm_cofre_rel(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmcontacorrente"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::Tfrmcontacorrente(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmcheque_menu"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::Tfrmcheque_menu(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmlista_cheque2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::Tfrmlista_cheque2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmlista_banco2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new bank::Tfrmlista_banco2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
    forms.add(QStringLiteral("TfrmFormaPgto"), plainWindow<cards::TfrmFormaPgto>(modulo));
    forms.add(QStringLiteral("Tfrm_forma_incluir"),
              plainWindow<cards::Tfrm_forma_incluir>(modulo));
    forms.add(QStringLiteral("Tfrmxloc_admin_cartao"),
              plainWindow<cards::Tfrmxloc_admin_cartao>(modulo));
    forms.add(QStringLiteral("Tfrmxloc_cartao"), plainWindow<cards::Tfrmxloc_cartao>(modulo));
    // This and the next entry stay outside the block below since they take no report services;
    // they remain registered where that block is skipped.
    forms.add(QStringLiteral("Tfrm_conf_inativar"), plainWindow<cash::Tfrm_conf_inativar>(modulo));
    forms.add(QStringLiteral("Tfrm_conci_cartao_ficha"),
              plainWindow<cards::Tfrm_conci_cartao_ficha>(modulo));
    // Grouped by what the constructors need and not by area: card, cash, payables and voucher
    // windows are together here because each takes the report services.
    if (reports) {
        forms.add(QStringLiteral("Tfrm_conci_cartao"), [modulo, reports](QWidget *owner) {
            QDialog *window = new cards::Tfrm_conci_cartao(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("Tfrmlista_cartao"), [modulo, reports](QWidget *owner) {
            QDialog *window = new cards::Tfrmlista_cartao(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TFrm_conferencia"), [modulo, reports](QWidget *owner) {
            QDialog *window = new cash::TFrm_conferencia(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TFrm_Conf_Rel"), [modulo, reports](QWidget *owner) {
            QDialog *window = new cash::TFrm_Conf_Rel(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TfrmFluxo_Caixa"), [modulo, reports](QWidget *owner) {
            QDialog *window = new payables::TfrmFluxo_Caixa(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TfrmDRE"), [modulo, reports](QWidget *owner) {
            QDialog *window = new payables::TfrmDRE(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        // The voucher window and the two entries after it are registered under names of their own,
        // so each can be opened without going through another.
        forms.add(QStringLiteral("TfrmVale"), [modulo, reports](QWidget *owner) {
            QDialog *window = new vouchers::TfrmVale(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TFrm_vale_rel"), [modulo, reports](QWidget *owner) {
            QDialog *window = new vouchers::TFrm_vale_rel(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
        forms.add(QStringLiteral("TFrm_Vale_Rel_2"), [modulo, reports](QWidget *owner) {
            QDialog *window = new vouchers::TFrm_Vale_Rel_2(*modulo, *reports, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
}

} // namespace kd::treasury
