/*
 * Fills the form registry with factories for the slip windows, each under the name by which the
 * rest of the program opens it. A factory gets the owner widget, builds its window on the shared
 * module and hands it back set to delete itself on close. Two of them read the owner as a
 * receivables window and return null for any other owner. The last one also hangs the slip run on
 * the window's finished signal, so the choice of billing account comes first and the run follows
 * only when the user went on.
 */
#include "receivables/boleto/slipforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "receivables/boleto/boletorun.h"
#include "receivables/boleto/tfrmboleto.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "receivables/boleto/tfrmcontasreceber_boleto.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"
#include "receivables/tfrmcontasreceber.h"

namespace kd::receivables::boleto {

void registerSlipForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // The factories run long after this function has returned, so they copy this pointer; the
    // services object has to outlive the registry's use of them.
    frame::FrameServices *frame = &services;
    // Without register services the name stays unregistered, since the window's constructor takes
    // a reference to them.
    if (ui::RegisterServices *registerServices = services.registerServices) {
        forms.add(
            QStringLiteral("Tfrmconfig_cobranca"),
            [frame, registerServices](QWidget *owner) -> QDialog * {
                auto *window = new Tfrmconfig_cobranca(*registerServices, frame->modulo, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
    }
    forms.add(QStringLiteral("Tfrmcontasreceber_cedente"), [frame](QWidget *owner) -> QDialog * {
        QStringList selecionados;
        // Any owner will do here: one that is not a receivables window gives a null cast, and the
        // choice opens with no selected codes.
        if (auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner)) {
            for (int index : receivables->list().marked())
                selecionados << receivables->list().rows().at(index).row.codigo;
        }
        auto *window = new Tfrmcontasreceber_cedente(frame->modulo, selecionados, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The ribbon's "Boleto Bancário".
    forms.add(QStringLiteral("Tfrmboleto"), [frame](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmboleto(frame->modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // "Boleto - Renegociar" of the slip request, after the new log-in.
    forms.add(QStringLiteral("Tfrmcontasreceber_boleto"), [frame](QWidget *owner) -> QDialog * {
        auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
        // The renegotiation's input comes from the owner's list and current row, so there is
        // nothing to build it from without that window.
        if (!receivables)
            return nullptr;
        auto *window = new Tfrmcontasreceber_boleto(
            frame->modulo,
            documents::renegotiationInput(receivables->list(), receivables->currentRow()), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The receivables window's "Boletos" and "Remessa" entries: the billing-account choice,
    // then the run of the mode the window names in "layout_fis".
    forms.add(
        QStringLiteral("Tfrmcontasreceber_boletomodelo"), [frame](QWidget *owner) -> QDialog * {
            auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
            if (!receivables)
                return nullptr;
            // A property that was never set reads as 0, so the mode is then the one whose value is
            // 0.
            const auto modo = ModoBoleto(receivables->property("layout_fis").toInt());
            const ReceivablesList &list = receivables->list();
            QStringList codigos;
            const int atual = receivables->currentRow();
            // The two listing modes take every listed row, marked or not; the other modes take the
            // current row alone, and with no current row (below 0) the codes stay empty.
            if (modo == ModoBoleto::RemessaListagem || modo == ModoBoleto::BoletoListagem) {
                for (const ListedRow &r : list.rows())
                    codigos << r.row.codigo;
            } else if (atual >= 0) {
                codigos << list.rows().at(atual).row.codigo;
            }
            QString documento;
            if (atual >= 0)
                documento = QStringLiteral("Boleto de Fatura ") + list.rows().at(atual).nomeCliente
                            + QStringLiteral(" Doc.") + list.rows().at(atual).row.codvenda;
            auto *window = new Tfrmcontasreceber_cedente(frame->modulo, codigos, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            // The lambda copies the codes, mode and title as they were at opening, so moving to
            // another row meanwhile changes nothing. Deletion on close is deferred to the event
            // loop, so the window can still be asked for its answer here. With the owner as
            // context, the call lapses if the owner is destroyed first.
            QObject::connect(window, &QDialog::finished, owner, [=] {
                if (!window->continua()) {
                    dialogs::warning(QStringLiteral("Atenção!"),
                                     QStringLiteral("Processo cancelado!"));
                    return;
                }
                const QString pasta = os::sDiretorioAplicacao();
                BoletoModelRun::Opcoes o;
                o.pastas = carregarConfigCob(pasta);
                // Joined without a separator, so the application folder has to end in one.
                o.pastaPdf = pasta + QStringLiteral("pdf");
                try {
                    executarBoletos(frame->modulo.Conexao, window->contaCodigo(), modo, codigos, o,
                                    !receivables->property("boleto_sem_preview").toBool(),
                                    documento);
                } catch (const kd::Error &e) {
                    // Caught here because the run is inside a signal handler, and an exception
                    // must not travel through Qt's signal delivery.
                    dialogs::error(QStringLiteral("Erro"), e.text());
                }
            });
            return window;
        });
}

} // namespace kd::receivables::boleto
