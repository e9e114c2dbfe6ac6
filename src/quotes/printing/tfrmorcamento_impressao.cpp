/*
 * Prints one quote in the model picked in the combo box, or bills it as a return invoice. The
 * first show loads the customer block and the configured model and copy count; bgravarClick then
 * sends the choice to its routine and closes the window unless that routine reports failure. A4
 * goes through the report engine, while the carta and the roll are built as text from freshly
 * loaded print data. The return invoice runs two dialogs in turn, which pass the number and the
 * remarks back through the data module.
 */
#include "quotes/printing/tfrmorcamento_impressao.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicenumbering.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "quotes/billing/quotebilling.h"
#include "quotes/printing/quotecarta.h"
#include "quotes/printing/quotereports.h"
#include "quotes/printing/quoteroll.h"
#include "quotes/printing/tfrmnf_obs.h"
#include "salesdocs/printing/tfrmvenda_nf.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::quotes::printing {

// Also called by the billing options, so it depends on nothing of this window; the caller supplies
// a customer block already loaded by positionCustomer.
bool printQuoteRoll(const PrintServices &s, const QString &quote,
                    const QuoteCustomerBlock &customer)
{
    const QuotePrintData data = loadPrintData(*s.billing.modulo, quote, customer);
    return printText(s, quoteRoll(data));
}

Tfrmorcamento_impressao::Tfrmorcamento_impressao(PrintServices services, QString quote,
                                                 QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_quote(std::move(quote))
{
    setObjectName(QStringLiteral("frmorcamento_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Orçamento"), this);
    title->setObjectName(QStringLiteral("ltitulo"));
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    // The order must follow enum Model, because the index is used both in the switch of
    // bgravarClick and as the configured value.
    m_combo_modelo->addItems(
        {QStringLiteral("Papel A4"), QStringLiteral("Formulário Contínuo - Carta"),
         QStringLiteral("NFE - Devolução"), QStringLiteral("Bobina - 40 Colunas")});
    row->addWidget(m_combo_modelo, 1);
    row->addWidget(new QLabel(QStringLiteral("Vias:"), this));
    m_evias = new QSpinBox(this);
    m_evias->setObjectName(QStringLiteral("evias"));
    m_evias->setRange(0, 100);
    row->addWidget(m_evias);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bgravar->setAutoDefault(false);
    m_bcancelar->setAutoDefault(false);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(m_bcancelar);
    layout->addLayout(buttons);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Escape is bound to an action of the window and ends in reject(), the same as the Sair
    // button.
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(Qt::Key_Escape);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    m_combo_modelo->installEventFilter(this);
    m_evias->installEventFilter(this);
}

void Tfrmorcamento_impressao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once only: showing the window again must not overwrite the model and copies the user picked.
    if (!m_prepared)
        prepare();
}

void Tfrmorcamento_impressao::prepare()
{
    m_prepared = true;
    frame::Tfrmmodulo &m = *m_services.billing.modulo;
    m_customer = positionCustomer(m, m_quote);
    QSqlQuery q = db::exec(m.Conexao, db::Dialect(m.Conexao).firstRows(
                                          QStringLiteral("select ORCAMENTO_TIPONOTA, "
                                                         "ORCAMENTO_QTDE_VIAS_NOTA from c000001"),
                                          1));
    if (q.next()) {
        // NULL is turned into -1 because toInt() would make it 0, which is Papel A4. A stored 2
        // picks the return invoice, while 7 or NULL leaves the box without a choice.
        const int tipo = q.value(0).isNull() ? -1 : q.value(0).toInt();
        m_combo_modelo->setCurrentIndex(tipo >= 0 && tipo <= 3 ? tipo : -1);
        // The spin box holds the value within 0 to 100, and NULL becomes 0.
        m_evias->setValue(q.value(1).toInt());
    }
}

bool Tfrmorcamento_impressao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the model or copies field only moves to the print button; it takes a
            // further key or click to print.
            m_bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Tfrmorcamento_impressao::bgravarClick()
{
    // The click can be run from code without showing the window, and the routines need the
    // customer block.
    if (!m_prepared)
        prepare();
    bool done = true;
    switch (m_combo_modelo->currentIndex()) {
    case PapelA4:
        done = tpa4logoClick();
        break;
    case Carta:
        done = tpcartaClick();
        break;
    case NfeDevolucao:
        // This routine reports no result, so done stays true and the window closes after it, also
        // when the number dialog was cancelled or the billing refused.
        TPBobinaClick();
        break;
    case Bobina:
        done = tpa4Click();
        break;
    default:
        break;
    }
    if (done)
        accept();
    return done;
}

bool Tfrmorcamento_impressao::tpa4logoClick()
{
    report::Report report;
    QuoteReportSources sources;
    if (!prepareQuoteReport(*m_services.billing.modulo, m_services.programFolder, m_quote, sources,
                            m_header, report)) {
        // The reason for the failure is held by the report itself; returning false keeps the
        // window open.
        dialogs::error(QStringLiteral("Erro"), report.errorString());
        return false;
    }
    showReport(m_services, report);
    return true;
}

bool Tfrmorcamento_impressao::tpcartaClick()
{
    const QuotePrintData data = loadPrintData(*m_services.billing.modulo, m_quote, m_customer);
    // The copies field is used by this model only.
    return printText(m_services, quoteCartaCopies(data, m_evias->value()));
}

void Tfrmorcamento_impressao::TPBobinaClick()
{
    frame::Tfrmmodulo &m = *m_services.billing.modulo;
    // The branch's one counter proposes; the billing takes the number under its lock.
    const QString proposal = invoicing::InvoiceNumbering(m.Conexao).proposal(
        QStringLiteral("000001"));
    salesdocs::Tfrmvenda_nf numberDialog(m, this);
    // Called from a quote: no sale's number changes.
    numberDialog.setProperty("Tag", 50);
    // Without a proposal the numbering starts at 1; the user can still change the number in the
    // dialog.
    numberDialog.setNumero(proposal.isEmpty() ? QStringLiteral("1") : proposal);
    // Leaving the number dialog without accepting ends here, before anything is billed.
    if (numberDialog.exec() != QDialog::Accepted)
        return;
    // The dialog hands its number over through the data module, so it is read only after
    // acceptance.
    const QString number = m.numero_nf;

    Tfrmnf_obs remarks(m, this);
    remarks.setLines(billing::QuoteReturnInvoice::offeredRemarks(m.Conexao, m_quote));
    // The result is not checked: Tfrmnf_obs stores its lines however it closes, so the obs_nf
    // fields read below are those just shown. Closing it does not stop the invoice.
    remarks.exec();

    const billing::BillingOutcome outcome = billing::QuoteReturnInvoice(
                                                billing::windowContext(m_services.billing, this))
                                                .bill(m_quote, number,
                                                      {m.obs_nf1, m.obs_nf2, m.obs_nf3});
    // A refusal, such as one over the number, is shown here; with none there is no message.
    if (outcome.refusal)
        dialogs::message(outcome.refusal->icon, outcome.refusal->title, outcome.refusal->text);
}

bool Tfrmorcamento_impressao::tpa4Click()
{
    return printQuoteRoll(m_services, m_quote, m_customer);
}

} // namespace kd::quotes::printing
