/*
 * Offers two ways to bill one quote and closes once the chosen one has been run. Showing the
 * dialog loads the quote's customer; the click handlers load it themselves if that has not
 * happened. Both ways build a billing context from the shared services, call bill() and pass the
 * outcome to answer(), which shows a refusal or refreshes the quote list. Choices made in the
 * nature form come back through fields of the data module.
 */
#include "quotes/printing/tfrmopfaturar.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "quotes/billing/quotebilling.h"
#include "quotes/printing/tfrmorcamento_impressao.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace kd::quotes::printing {

namespace {

// The road's refusal, or the quote window's list brought up to the billed quote.
void answer(frame::Tfrmmodulo &modulo, const billing::BillingOutcome &outcome)
{
    if (outcome.refusal)
        dialogs::message(outcome.refusal->icon, outcome.refusal->title, outcome.refusal->text);
    db::Dataset &quotes = modulo.dataset(QStringLiteral("qrorcamento"));
    // Only a billed quote changes the list, and a closed dataset is left closed.
    if (outcome.billed && quotes.isOpen())
        quotes.refresh();
}

} // namespace

TfrmOpFaturar::TfrmOpFaturar(PrintServices services, QString quote, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
    , m_quote(std::move(quote))
{
    setObjectName(QStringLiteral("frmOpFaturar"));
    setWindowTitle(QStringLiteral("Lumbra | Opções de Faturamento"));
    auto *layout = new QHBoxLayout(this);
    auto *venda = new QPushButton(QStringLiteral("F11 | Venda Simples"), this);
    venda->setObjectName(QStringLiteral("AdvGlowButton2"));
    auto *nota = new QPushButton(QStringLiteral("F12 | Nota Fiscal"), this);
    nota->setObjectName(QStringLiteral("AdvGlowButton1"));
    for (QPushButton *b : {venda, nota}) {
        // Keeps QDialog from making either button the default one, which Enter would press and so
        // start a billing.
        b->setAutoDefault(false);
        b->setMinimumSize(160, 80);
        layout->addWidget(b);
    }
    connect(venda, &QPushButton::clicked, this, &TfrmOpFaturar::VendaSimples1Click);
    connect(nota, &QPushButton::clicked, this, &TfrmOpFaturar::NotaFiscal1Click);
    auto *pop1 = new QMenu(this);
    pop1->setObjectName(QStringLiteral("pop1"));
    auto action = [this, pop1](const char *name, const QString &caption, Qt::Key key,
                               void (TfrmOpFaturar::*slot)()) {
        auto *a = pop1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        // The action is added to the dialog as well as to the menu, so that F11 and F12 work while
        // the menu is closed.
        addAction(a);
    };
    action("VendaSimples1", QStringLiteral("Venda Simples"), Qt::Key_F11,
           &TfrmOpFaturar::VendaSimples1Click);
    action("NotaFiscal1", QStringLiteral("Nota Fiscal"), Qt::Key_F12,
           &TfrmOpFaturar::NotaFiscal1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, pop1](const QPoint &p) { pop1->popup(mapToGlobal(p)); });
}

void TfrmOpFaturar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmOpFaturar::FormShow()
{
    m_customer = positionCustomer(*m_services.billing.modulo, m_quote);
}

void TfrmOpFaturar::VendaSimples1Click()
{
    frame::Tfrmmodulo &m = *m_services.billing.modulo;
    const QString sold = db::scalar(
                             m.Conexao,
                             QStringLiteral("select CODVENDA from c000056 where CODIGO = ?"),
                             {m_quote})
                             .toString()
                             .trimmed();
    // A quote that already carries a sale code is not billed again, and the dialog stays open. The
    // text is trimmed first, so a field of blanks counts as no sale.
    if (!sold.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Já foi gerado venda para este orçamento"));
        return;
    }
    // Covers a call made before the dialog was shown; the receipt below needs the customer block.
    if (m_customer.codigo.isEmpty())
        FormShow();
    const billing::BillingOutcome outcome
        = billing::QuoteCouponSale(billing::windowContext(m_services.billing, this)).bill(m_quote);
    answer(m, outcome);
    QApplication::processEvents();
    // As the configuration asks: the receipt follows the road's answer, billed or refused.
    if (m.imprimir_orcamento_auto == 1) {
        // The print result is not used: the dialog closes even when the receipt fails.
        printQuoteRoll(m_services, m_quote, m_customer);
        QApplication::processEvents();
    }
    accept();
}

void TfrmOpFaturar::NotaFiscal1Click()
{
    frame::Tfrmmodulo &m = *m_services.billing.modulo;
    // Raised before the nature form opens, since a false value afterwards is what stops the
    // billing. Without a form registry it stays true and the billing goes on with the nature
    // already known.
    m.bcontinua_venda = true;
    if (m_services.billing.forms)
        m_services.billing.forms->open(QStringLiteral("TfrmOpNatureza"), this);
    // "Cancelar" on the nature bills nothing.
    if (!m.bcontinua_venda) {
        accept();
        return;
    }
    if (m_customer.codigo.isEmpty())
        FormShow();
    billing::BillingContext context = billing::windowContext(m_services.billing, this);
    // An empty nature keeps the one windowContext supplied.
    if (!m.natoperacao.isEmpty())
        context.natoperacao = m.natoperacao;
    // Refused or billed, the dialog closes after the answer.
    answer(m, billing::QuoteNfeInvoice(context).bill(m_quote));
    QApplication::processEvents();
    accept();
}

} // namespace kd::quotes::printing
