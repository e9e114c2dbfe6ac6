/*
 * Connects the quote window's "Finalizar" command to the billing classes. registerForms packs the
 * data module, the form registry and the log-in into a FinalizarServices, and addFinalizar
 * registers a factory that runs the command in place of building a window. finalizar then builds
 * the context with windowContext, whose callbacks open the dialogs during and after the billing,
 * picks the road, and shows the refusal or refreshes the quote. The callbacks hold pointers and
 * references, so the data module, registry and owner must outlive them.
 */
#include "quotes/billing/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "quotes/billing/quotebilling.h"
#include "quotes/quotestore.h"
#include "quotes/tfrmorcamento.h"
#include "salesdocs/printing/tfrmvenda_nf.h"
#include "treasury/bank/tfrmcheque_avulso.h"
#include "treasury/cards/conci/cardforms.h"

#include <QLineEdit>

#include <memory>

namespace kd::quotes::billing {

namespace {

QString amountText(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

void openAfterCommit(const FinalizarServices &s, QWidget *owner, const AfterCommitForm &form)
{
    frame::Tfrmmodulo &modulo = *s.modulo;
    if (!s.forms)
        return;
    if (form.kind == AfterCommitForm::Kind::Cheque) {
        // The cheque form's customer and sale travel through the shared data module, so they are
        // set before it opens; the card form gets them by its setters.
        modulo.cheque_codcliente = form.customer;
        modulo.cheque_coddocumento = form.sale;
        const QList<bank::Cheque> held = bank::heldCheques(
            s.forms, owner, [&form](bank::Tfrmcheque_avulso &cheques) {
                cheques.rsoma()->setText(amountText(form.soma));
                cheques.rdiferenca()->setText(amountText(0));
            });
        if (form.held)
            *form.held = held;
        return;
    }
    std::unique_ptr<QDialog> window(
        s.forms->create(QStringLiteral("Tfrm_conci_cartao_ficha"), owner));
    // A null or different form from the registry is skipped without a message; the sale is already
    // committed.
    if (auto *card = dynamic_cast<cards::Tfrm_conci_cartao_ficha *>(window.get())) {
        card->setSomatorio(form.soma);
        card->setDiferenca(0);
        card->setSaleCode(form.sale);
        card->setCustomer(form.customer);
        card->exec();
    }
}

} // namespace

BillingContext windowContext(const FinalizarServices &s, QWidget *owner)
{
    frame::Tfrmmodulo &modulo = *s.modulo;
    BillingContext c = contextOf(modulo);
    c.clock = s.clock;
    if (s.autenticaCaixa)
        c.autenticaCaixa = [s, owner](const QString &funcao, int nivel) {
            return s.autenticaCaixa(owner, funcao, nivel);
        };
    c.invoiceNumber = [&modulo, owner](const QString &proposal) -> std::optional<QString> {
        salesdocs::Tfrmvenda_nf dialog(modulo, owner);
        // Called from a quote: no sale's number changes.
        dialog.setProperty("Tag", 50);
        dialog.setNumero(proposal);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // The accepted number is read back from the data module, not from the dialog.
        return modulo.numero_nf;
    };
    c.openForm = [s, owner](const AfterCommitForm &form) { openAfterCommit(s, owner, form); };
    return c;
}

BillingOutcome finalizar(const FinalizarServices &s, const QString &quote, QWidget *owner)
{
    frame::Tfrmmodulo &modulo = *s.modulo;
    const QuoteDraft header = QuoteStore(modulo.Conexao, {}).header(quote);
    const BillingContext context = windowContext(s, owner);
    const BillingOutcome outcome = header.geraNf == 1 ? QuoteSaleWithInvoice(context).bill(quote)
                                                      : QuoteSale(context).bill(quote);
    if (outcome.refusal)
        dialogs::message(outcome.refusal->icon, outcome.refusal->title, outcome.refusal->text);
    if (outcome.billed)
        modulo.dataset(QStringLiteral("qrorcamento")).refresh();
    return outcome;
}

void addFinalizar(ui::FormRegistry &forms, FinalizarServices services)
{
    forms.add(QStringLiteral("TfrmOrcamento_faturar"), [services](QWidget *owner) -> QDialog * {
        // An owner of another class, or none, bills nothing. A null return is normal here, since
        // there is no window to show.
        if (auto *window = qobject_cast<TfrmOrcamento *>(owner))
            finalizar(services, window->draft().codigo, owner);
        return nullptr;
    });
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    FinalizarServices s;
    s.modulo = &frame.modulo;
    s.forms = &forms;
    frame::FrameServices *services = &frame;
    // Looked up at each call, so a log-in set after registration still counts; while there is none
    // the answer is false.
    s.autenticaCaixa = [services](QWidget *owner, const QString &funcao, int nivel) {
        return services->autentica_caixa && services->autentica_caixa(owner, funcao, nivel);
    };
    addFinalizar(forms, s);
}

} // namespace kd::quotes::billing
