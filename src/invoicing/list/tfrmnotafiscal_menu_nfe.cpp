// The invoice list's NF-e panel: the state-dependent buttons, the status window, and the
// actions that drive the window's component.

#include "invoicing/list/invoicenfeissue.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"

#include "invoicing/entry/tfrmcorrecao.h"
#include "invoicing/entry/tfrminutiliza_numeracao.h"
#include "invoicing/entry/tfrmnotafiscal_cancelar.h"
#include "invoicing/list/correctionletter.h"
#include "nfe/model/events/teventonfe.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"
#include "platform/os/paths.h"
#include "sales/list/salecancellation.h"

#include "frame/datamodule.h"
#include "frame/email.h"
#include "invoicing/nfebuild/invoicenfebuilder.h"
#include "invoicing/nfebuild/nfesettings.h"
#include "invoicing/nfebuild/nfesettingspage.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/tnfeenvevento.h"
#include "nfe/services/tnfeinutilizacao.h"
#include "nfe/services/tnferecepcao.h"
#include "nfe/services/tnfestatusservico.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/tfrmstatus.h"
#include "platform/os/secretprotector.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kd::invoicing {

using nfe::codes::TStatusFisNFe;

// Builds the NF-e strip and the hidden log panel below it. It has to run before setUpNFe(), which
// lays out its tabs inside m_pn_nfe_log. The object names given here are the keys by which
// nfeButton() and the reply code find the widgets later, so a renamed widget must be renamed in
// both places.
void Tfrmnotafiscal_menu::buildNFePanel(QLayout *column)
{
    m_pn_nfe = new QWidget(this);
    m_pn_nfe->setObjectName(QStringLiteral("pn_nfe"));
    auto *strip = new QVBoxLayout(m_pn_nfe);
    // The handler goes into the connection by value, because this lambda and its arguments are
    // gone by the time a button is clicked. A null handler leaves the button unconnected, as for
    // "Transmitir".
    const auto add = [&](const char *name, const char *caption, bool enabled,
                         void (Tfrmnotafiscal_menu::*run)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), m_pn_nfe);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        if (run)
            connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        strip->addWidget(b);
    };
    // The flag is the state before a row has been looked at. Buttons that need a note in a given
    // state start disabled and wait for gridRowChanged(); with usa_nfe other than "1" that method
    // returns early and these initial flags stay in force.
    add("bt_nfe_validar", "Enviar", false, &Tfrmnotafiscal_menu::bt_nfe_validarClick);
    add("bt_nfe_danfe", "DANFE", false, &Tfrmnotafiscal_menu::bt_nfe_danfeClick);
    add("bt_nfe_consultar", "Consultar", false, &Tfrmnotafiscal_menu::bt_nfe_consultarClick);
    add("bt_nfe_cancelar", "Cancelar", false, &Tfrmnotafiscal_menu::bt_nfe_cancelarClick);
    add("bt_nfe_exportar", "Email", false, &Tfrmnotafiscal_menu::bt_nfe_exportarClick);
    add("bt_nfe_status", "Status do Servidor", true, &Tfrmnotafiscal_menu::bt_nfe_statusClick);
    add("bt_log", "Configurações", true, &Tfrmnotafiscal_menu::bt_logClick);
    add("Btn_cce", "CCE", false, &Tfrmnotafiscal_menu::Btn_cceClick);
    add("btn_ImprCCe", "Imprimir CCe", true, &Tfrmnotafiscal_menu::btn_ImprCCeClick);
    add("btn_inul_num", "Inutilizar Numeração", true, &Tfrmnotafiscal_menu::btn_inul_numClick);
    add("bt_legenda", "Legenda", true, &Tfrmnotafiscal_menu::bt_legendaClick);
    // "Transmitir" is pressed by "Enviar" only.
    add("bt_nfe_assinar", "Transmitir", false, nullptr);
    nfeButton("bt_nfe_assinar")->setVisible(false);
    strip->addStretch(1);
    column->addWidget(m_pn_nfe);

    m_pn_nfe_log = new QWidget(this);
    m_pn_nfe_log->setObjectName(QStringLiteral("pn_nfe_log"));
    m_pn_nfe_log->setVisible(false);
    column->addWidget(m_pn_nfe_log);
}

// Gives null for a name buildNFePanel() did not create. The callers use the result unchecked, so a
// name passed here must match one of the add() calls exactly, case included ("Btn_cce", but
// "btn_ImprCCe").
QPushButton *Tfrmnotafiscal_menu::nfeButton(const char *name) const
{
    return m_pn_nfe->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Creates the component, then its log and settings pages, and then loads the stored settings into
// both. The order matters: the page is built on the component and the file name, the setup hook
// must see the loaded settings, and the status handler comes last. The action methods test m_fis,
// so before this has run they do nothing with NF-e.
void Tfrmnotafiscal_menu::setUpNFe()
{
    m_protector = std::make_unique<os::SecretProtector>();
    m_danfe = std::make_unique<nfe::danfe::TFisNFeDANFEFR>();
    m_fis = std::make_unique<nfe::services::TFisNFe>();
    // The component is handed a plain pointer to the DANFE object, while the window owns both.
    // m_danfe is declared before m_fis in the class, so members being destroyed in reverse order,
    // the component goes first.
    configureInvoiceComponent(*m_fis, m_danfe.get());
    const QString file = m_services.settingsFile.isEmpty() ? NFeSettingsPage::defaultFile()
                                                           : m_services.settingsFile;
    auto *layout = new QVBoxLayout(m_pn_nfe_log);
    auto *title = new QLabel(QStringLiteral("LOG Nota Fiscal Eletrônica"), m_pn_nfe_log);
    layout->addWidget(title);
    auto *pages = new QTabWidget(m_pn_nfe_log);
    auto *memoResp = new QPlainTextEdit(pages);
    memoResp->setObjectName(QStringLiteral("MemoResp"));
    pages->addTab(memoResp, QStringLiteral("Respostas"));
    auto *viewer = new QTextEdit(pages);
    viewer->setObjectName(QStringLiteral("WBResposta"));
    viewer->setReadOnly(true);
    pages->addTab(viewer, QStringLiteral("XML Resposta"));
    auto *memoLog = new QPlainTextEdit(pages);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    pages->addTab(memoLog, QStringLiteral("Log"));
    auto *settings = new NFeSettingsPage(*m_fis, *m_protector, file, pages);
    settings->setObjectName(QStringLiteral("Configuracoes"));
    // "Integração" lives elsewhere in the window, hence the search from the dialog itself. Its
    // visibility is set once from the page and then follows the signal; the connection is made
    // before Ler_Config_NFe() so that a change signalled while the settings load is not missed.
    if (auto *integracao = findChild<QPushButton *>(QStringLiteral("btnIntegracao"))) {
        integracao->setVisible(settings->settings().habIntegracao);
        connect(settings, &NFeSettingsPage::integrationShown, integracao,
                &QPushButton::setVisible);
    }
    // The settings are many: they scroll inside the panel instead of growing the window.
    auto *scroll = new QScrollArea(pages);
    scroll->setWidgetResizable(true);
    scroll->setWidget(settings);
    pages->addTab(scroll, QStringLiteral("Configurações"));
    layout->addWidget(pages, 1);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), m_pn_nfe_log);
    fechar->setObjectName(QStringLiteral("Button1"));
    // Closing hides the panel and keeps its contents: the last reply and the settings page are
    // still there when it is shown again.
    connect(fechar, &QPushButton::clicked, this, [this] { m_pn_nfe_log->setVisible(false); });
    layout->addWidget(fechar);
    // The stored settings reach the page and the component as the window opens; without
    // them every issue would go out with the component's defaults.
    settings->Ler_Config_NFe();
    // Runs after the settings are loaded, so what the hook changes on the component is not
    // overwritten by the file.
    if (m_services.setupNFe)
        m_services.setupNFe(*m_fis, *m_danfe);
    // Attached last, so status changes during the setup above open no status window. It also
    // replaces a handler the hook may have set.
    m_fis->OnStatusChange = [this](nfe::services::TFisNFe &) { showStatus(); };
}

// Mirrors the component's state in the shared status window. Idle hides a window that exists and
// does not create one, hence current() there and instance() on the other branch. A state without a
// text leaves the window as it was and is not added to m_statusTexts.
void Tfrmnotafiscal_menu::showStatus()
{
    const TStatusFisNFe status = m_fis->Status();
    if (status == TStatusFisNFe::stIdle) {
        if (dialogs::TfrmStatus *window = dialogs::TfrmStatus::current())
            window->hide();
    } else {
        const QString text = nfeStatusText(status);
        if (!text.isEmpty()) {
            dialogs::TfrmStatus *window = dialogs::TfrmStatus::instance();
            window->lblStatus->setText(text);
            window->show();
            window->raise();
            m_statusTexts << text;
        }
    }
    // The label has to be painted while the operation is still under way, without waiting for a
    // return to the event loop. Other pending events are delivered here too, so slots of this
    // window can run in the middle of an operation.
    QApplication::processEvents();
}

// Sets the state-dependent buttons from the NFE_SITUACAO of the current row. It works on the row
// in memory, so after an action that changes the state the list must be read again first, as
// refreshOn() does.
void Tfrmnotafiscal_menu::gridRowChanged()
{
    if (m_services.modulo.usa_nfe != QLatin1String("1") || !m_list->isOpen())
        return;
    // The list always reads NFE_SITUACAO: a row without it is a fault of the program, told as
    // such, never buttons left as they were for another note.
    NFeButtons b;
    // An empty list is treated as state 0, so the buttons do not keep the state of a row that is
    // gone.
    const int state = m_list->isEmpty() ? 0
                                        : m_list->field(QStringLiteral("NFE_SITUACAO")).asInt();
    // nfeButtonsFor() fills b only as far as it knows the state; when it returns false the buttons
    // are not touched.
    if (!nfeButtonsFor(state, b))
        return;
    nfeButton("bt_nfe_validar")->setEnabled(b.enviar);
    nfeButton("bt_nfe_assinar")->setEnabled(b.transmitir);
    nfeButton("bt_nfe_danfe")->setEnabled(b.danfe);
    nfeButton("bt_nfe_consultar")->setEnabled(b.consultar);
    nfeButton("bt_nfe_cancelar")->setEnabled(b.cancelar);
    nfeButton("bt_nfe_exportar")->setEnabled(b.email);
    nfeButton("Btn_cce")->setEnabled(b.cce);
    nfeButton("btn_ImprCCe")->setEnabled(b.imprimirCce);
}

// The common end of the actions that may change a note. The list is read again, the same invoice
// is looked up by its code because its row may have moved, and the buttons are set explicitly, so
// they follow the new state even if the selection itself did not change.
void Tfrmnotafiscal_menu::refreshOn(const QString &codigo)
{
    BfiltrarClick();
    selectInvoice(codigo);
    gridRowChanged();
}

// Issues the selected invoice: the builder makes the note, InvoiceNFeIssue sends it through the
// window's component, and the reply goes to the log panel before the list is refreshed. The code
// is taken once at the start and used to the end, since the refresh replaces the rows.
void Tfrmnotafiscal_menu::bt_nfe_validarClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    InvoiceNFeBuilder builder(m_services.modulo.Conexao, *m_fis);
    if (auto *page = findChild<NFeSettingsPage *>())
        builder.setCnpjAuth(page->cnpjAuth());
    auto &services = m_fis->WebServices();
    // Both replies are emptied because the choice below depends on which one is filled. If the
    // previous note left a protocol reply and this lot got no further than sending, the older
    // reply would otherwise be shown for this note.
    services.Enviar().RetWS.clear();
    services.Retorno().RetWS.clear();
    InvoiceNFeIssue(m_services.modulo.Conexao, *m_fis, builder).enviar(codigo);
    // The protocol's answer when the lot was processed, else the lot's own.
    showReply(services.Retorno().RetWS.isEmpty() ? services.Enviar().RetWS
                                                 : services.Retorno().RetWS);
    refreshOn(codigo);
}

// Puts a reply into "Respostas", passes it on to the "XML Resposta" viewer and opens the panel on
// the first of the two. An empty reply changes nothing, so callers can pass RetWS without testing
// whether an answer arrived.
void Tfrmnotafiscal_menu::showReply(const QByteArray &reply)
{
    if (reply.isEmpty())
        return;
    auto *memo = m_pn_nfe_log->findChild<QPlainTextEdit *>(QStringLiteral("MemoResp"));
    if (!memo)
        return;
    memo->setPlainText(QString::fromUtf8(reply));
    // The memo is what the viewer is filled from, so its text must be set before this call.
    NFeSettingsPage::Exibir_Retorno(
        memo, m_pn_nfe_log->findChild<QTextEdit *>(QStringLiteral("WBResposta")));
    if (auto *pages = m_pn_nfe_log->findChild<QTabWidget *>())
        pages->setCurrentWidget(memo);
    m_pn_nfe_log->setVisible(true);
}

// Asks the authority about the selected note and compares the recorded state before and after,
// because a query can reveal a cancellation made elsewhere.
void Tfrmnotafiscal_menu::bt_nfe_consultarClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    InvoiceNFeBuilder builder(m_services.modulo.Conexao, *m_fis);
    m_fis->WebServices().Consulta().RetWS.clear();
    // Reads the state from the database, not from the list, whose rows still date from before the
    // query. A missing row or a null state converts to 0 and so counts as not cancelled.
    const auto cancelled = [this, &codigo] {
        return db::scalar(m_services.modulo.Conexao,
                          QStringLiteral("select NFE_SITUACAO from c000061 where CODIGO = ?"),
                          {codigo})
                   .toInt()
               == 8;
    };
    // Must be read before consultar(), which may update the invoice. With 6 before and 8 after,
    // the cancellation is new and is carried on to the sale; with 8 both times it was handled
    // earlier, and repeating the query must not start it again.
    const bool wasCancelled = cancelled();
    InvoiceNFeIssue(m_services.modulo.Conexao, *m_fis, builder).consultar(codigo);
    showReply(m_fis->WebServices().Consulta().RetWS);
    // A cancellation the authority holds and this database did not record goes on as an
    // accepted event does.
    if (!wasCancelled && cancelled()) {
        afterCancellation(codigo, {});
        if (Tag == 100) {
            accept();
            return;
        }
    }
    refreshOn(codigo);
}

// Has two ways to the DANFE. A note with a stored XML path is loaded from that file, previewed and
// written as PDF; one without gets a temporary file from the builder, which is previewed and then
// removed.
void Tfrmnotafiscal_menu::bt_nfe_danfeClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    const QString file = db::scalar(m_services.modulo.Conexao,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    nfe::services::WorkerRunner runner(*m_fis);
    try {
        if (!file.isEmpty()) {
            if (!QFile::exists(file)) {
                dialogs::error(QStringLiteral("Erro"),
                               QStringLiteral("Arquivo XML não econtraddo!"));
                return;
            }
            // Loading goes through the runner, while the printing calls stay outside it. The
            // component's list of notes is shared by this window's actions, so it is cleared
            // first; otherwise a note left by an earlier action would be printed along with this
            // one.
            runner.run([&] {
                m_fis->NotasFiscais().Clear();
                m_fis->NotasFiscais().LoadFromFile(file);
                return true;
            });
            // The preview is a window: it is shown on this thread, never on the worker's.
            m_fis->NotasFiscais().Imprimir();
            m_fis->NotasFiscais().ImprimirPDF();
            return;
        }
        dialogs::ExibirDialogo(
            QStringLiteral("Sem XML, nota não enviada, será gerada uma prévia."),
            QApplication::applicationName(), dialogs::tdtInfo);
        InvoiceNFeBuilder builder(m_services.modulo.Conexao, *m_fis);
        const QString preview = builder.Gerar_NFe(codigo);
        if (preview.isEmpty())
            return;
        // Only the file this preview made goes; any other file of the note stays.
        struct RemovePreview
        {
            QString path;
            // A destructor does the removal so that it also happens when loading or printing
            // throws. The object lives to the end of the try block, so the file is still there
            // during LoadFromFile() and the preview, and is gone before the handler shows its
            // message.
            ~RemovePreview() { QFile::remove(path); }
        } removal{preview};
        runner.run([&] {
            m_fis->NotasFiscais().Clear();
            m_fis->NotasFiscais().LoadFromFile(preview);
            return true;
        });
        m_fis->NotasFiscais().Imprimir();
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"),
                       InvoiceNFeIssue::kFalha + QString::fromUtf8(e.what()));
    }
}

// Queries the service status and needs no selected invoice. On failure the message is shown and
// the panel is left as it was; on success the raw reply goes to the log tabs before the message
// box, which holds up the rest until it is closed.
void Tfrmnotafiscal_menu::bt_nfe_statusClick()
{
    if (!m_fis)
        return;
    if (auto *log = m_pn_nfe_log->findChild<QPlainTextEdit *>(QStringLiteral("memoLog")))
        log->clear();
    nfe::services::WorkerRunner runner(*m_fis);
    try {
        runner.run([&] { return m_fis->WebServices().StatusServico().Executar(); });
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    m_pn_nfe_log->setVisible(true);
    const auto &service = m_fis->WebServices().StatusServico();
    if (auto *memo = m_pn_nfe_log->findChild<QPlainTextEdit *>(QStringLiteral("MemoResp"))) {
        memo->setPlainText(QString::fromUtf8(service.RetWS));
        NFeSettingsPage::Exibir_Retorno(
            memo, m_pn_nfe_log->findChild<QTextEdit *>(QStringLiteral("WBResposta")));
    }
    dialogs::information(QApplication::applicationName(), service.Msg);
}

// Mails the PDF of the selected invoice to an address typed by the user; dismissing the prompt
// sends nothing. The attachment's path is worked out from the XML name and the DANFE component's
// PDF folder, as the invoice row read here holds only the XML path.
void Tfrmnotafiscal_menu::bt_nfe_exportarClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select NUMERO, NFE_XML from c000061 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return;
    const QString numero = q.value(0).toString().trimmed();
    const QString xml = q.value(1).toString().trimmed();
    QString dest;
    if (!dialogs::inputText(QStringLiteral("E-mail"), QStringLiteral("Por favor, diga o e-mail."),
                            &dest))
        return;
    // The PDF is where the DANFE component wrote it.
    QString name = QFileInfo(xml).fileName();
    // For a stored path ending in "123-NFe.xml" the file name becomes "123-nfe.pdf". The match
    // ignores case, so "123-nfe.xml" gives the same result.
    name.replace(QStringLiteral("-NFe.xml"), QStringLiteral("-nfe.pdf"), Qt::CaseInsensitive);
    QString folder = m_danfe->PathPDF();
    // Either separator is accepted at the end, so a configured "C:\pdf\" is not given a second
    // one, while "C:\pdf" becomes "C:\pdf/".
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    const QString attachment = folder + name;
    const QString subject = QStringLiteral("Nota Fiscal Eletrônica - ") + numero;
    if (m_services.sendMail)
        m_services.sendMail(dest, subject, attachment);
    else
        frame::EnviarFEmail(dest, subject, attachment, {});
}

void Tfrmnotafiscal_menu::bt_logClick()
{
    // The certificate, its password, the web service and the mail account are settings: the
    // user needs the right the main window's "Configurações" asks.
    if (m_services.hasRight && !m_services.hasRight(settingsRight())) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Acesso não permitido!"));
        return;
    }
    m_pn_nfe_log->setVisible(true);
}

} // namespace kd::invoicing

namespace kd::invoicing {

// Carries an invoice's cancellation on to the sale it came from. With Tag 100 it only raises a
// flag on the shared module, and the callers then close the list with accept(); otherwise the
// linked sale is cancelled here, with the log-in, user log and forms of this window passed along.
void Tfrmnotafiscal_menu::afterCancellation(const QString &codigo, const QString &motivo)
{
    (void)motivo;
    // Opened by the sale cancellation: it cancels its sale itself once the window closes.
    if (Tag == 100) {
        m_services.modulo.cancelou_venda_nf = true;
        return;
    }
    sales::CancellationServices services(m_services.modulo);
    services.autentica = m_services.autentica;
    services.userLog = m_services.userLog;
    services.forms = m_services.forms;
    InvoiceCancellation(m_services.modulo.Conexao).cancelLinkedSale(codigo, services);
}

// Cancels an authorised note by event. The checks and questions come first, so leaving at a prompt
// has sent nothing; after the event is sent, the linked sale is touched only for the two accepted
// statuses tested below.
void Tfrmnotafiscal_menu::bt_nfe_cancelarClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    const QString file = db::scalar(m_services.modulo.Conexao,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    if (file.isEmpty())
        return;
    if (!QFile::exists(file)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Arquivo XML não econtraddo!"));
        refreshOn(codigo);
        return;
    }
    InvoiceCancellation cancellation(m_services.modulo.Conexao, m_services.cancellationHook);
    // The accepted event reverses the receivables: a paid one refuses it before anything is
    // sent, as the local cancellation does.
    if (cancellation.hasPaidInstalment(codigo)) {
        dialogs::error(QStringLiteral("Aviso"), InvoiceCancellation::kPrestacaoPaga);
        refreshOn(codigo);
        return;
    }
    const QString title = QStringLiteral("WebServices Eventos: Cancelamento");
    QString lotText = QStringLiteral("1");
    if (!dialogs::inputText(title,
                            QStringLiteral("Identificador de controle do Lote de envio do Evento"),
                            &lotText))
        return;
    bool numeric = false;
    // Spaces around the number are tolerated: " 7 " gives 7. An empty text or "12a" fails the
    // conversion, and the event is given up with a message.
    const qint64 lot = lotText.trimmed().toLongLong(&numeric);
    if (!numeric) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Identificador de lote inválido!"));
        return;
    }
    // Asked again, with what was typed, until it is as long as the event takes.
    QString justificativa;
    for (;;) {
        if (!dialogs::inputText(title, QStringLiteral("Justificativa"), &justificativa))
            return;
        // The loop ends in two ways, a text of fitting length or a dismissed prompt, which gives
        // up the cancellation.
        if (InvoiceCancellation::justificationFits(justificativa))
            break;
        dialogs::warning(QStringLiteral("Atenção"), InvoiceCancellation::kJustificativaFora);
    }
    // Emptied so that, if sending throws before an answer arrives, showReply() in the handler
    // finds nothing to show instead of the previous event's reply.
    m_fis->WebServices().EnvEvento().RetWS.clear();
    QString reason;
    int status = 0;
    try {
        status = cancellation.sendCancellationEvent(*m_fis, codigo, lot, justificativa, reason);
    } catch (const std::exception &e) {
        showReply(m_fis->WebServices().EnvEvento().RetWS);
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        refreshOn(codigo);
        return;
    }
    showReply(m_fis->WebServices().EnvEvento().RetWS);
    dialogs::information(QApplication::applicationName(), reason);
    // Any other status is a refusal as far as this window goes: the reason has been shown, the
    // sale is left alone and the list is just read again.
    if (status == 135 || status == 155) {
        afterCancellation(codigo, justificativa.trimmed());
        if (Tag == 100) {
            accept();
            return;
        }
    }
    refreshOn(codigo);
}

// Cancels an invoice locally and then voids its number with the authority. The local part comes
// first and is not undone if the voiding fails. It does not need the NF-e component; the voiding
// is skipped when there is none.
void Tfrmnotafiscal_menu::bcancelarClick()
{
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    InvoiceCancellation cancellation(m_services.modulo.Conexao, m_services.cancellationHook);
    try {
        // Missing and non-local invoices leave silently, before the log-in is asked. An invoice
        // already cancelled is reported only after the log-in has been accepted.
        const LocalCancellation check = cancellation.checkLocal(codigo);
        if (check == LocalCancellation::Missing || check == LocalCancellation::NotLocal)
            return;
        // An unset log-in counts as refused, so a window opened without that service cannot
        // cancel.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Cancelar NF"), 4)) {
            dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            refreshOn(codigo);
            return;
        }
        if (check == LocalCancellation::AlreadyCancelled) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Esta nota fiscal já está CANCELADA!"));
            refreshOn(codigo);
            return;
        }
        Tfrmnotafiscal_cancelar confirm(this);
        runModal(confirm);
        if (!confirm.confirmed())
            return;
        // Asked before the unit of work: no prompt runs inside it.
        QString motivo;
        dialogs::inputText(QStringLiteral("Cancelar NF"),
                           QStringLiteral("Informe o motivo do Cancelamento:"), &motivo);
        // A paid instalment stops everything that follows: neither the linked sale nor the number
        // is touched. The test belongs here as well as in the earlier check because
        // cancelLocally() reports it as its own result.
        if (cancellation.cancelLocally(codigo, motivo) == LocalCancellation::PaidInstalment) {
            dialogs::error(QStringLiteral("Aviso"), InvoiceCancellation::kPrestacaoPaga);
            return;
        }
        afterCancellation(codigo, motivo);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        refreshOn(codigo);
        return;
    }
    // Has its own handler, since the invoice is already cancelled by now: an error here is shown,
    // and the closing or refreshing below still takes place.
    if (m_fis) {
        try {
            InvoiceCancellation::voidNumber(m_services.modulo.Conexao, *m_fis, codigo);
            if (auto *memo = m_pn_nfe_log->findChild<QPlainTextEdit *>(QStringLiteral("MemoResp")))
                memo->setPlainText(QString::fromUtf8(m_fis->WebServices().Inutilizacao().RetWS));
        } catch (const std::exception &e) {
            dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        }
    }
    // Reached after the voiding attempt, whatever its outcome, because accept() hands control back
    // to the sale cancellation that opened the list.
    if (Tag == 100) {
        accept();
        return;
    }
    refreshOn(codigo);
}

// Sends a correction letter for the selected invoice. The state is read from the database at the
// click, so a list that is out of date cannot let through a note that is no longer in state 6.
void Tfrmnotafiscal_menu::Btn_cceClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (db::scalar(modulo.Conexao,
                   QStringLiteral("select NFE_SITUACAO from c000061 where CODIGO = ?"), {codigo})
            .toInt()
        != 6)
        return;
    TfrmCorrecao dialog(this);
    runModal(dialog);
    // A dismissed dialog has no value and becomes an empty text, which ends the action like a text
    // of blanks does. The member keeps the last answer, so it is emptied in that case too.
    correcao = dialog.correcao().value_or(QString());
    if (correcao.trimmed().isEmpty())
        return;
    // The module's current branch has precedence; the invoice's own CODFILIAL serves when that
    // dataset is absent, closed or empty. The test keeps field() from being called on a dataset
    // without a row.
    const QString branch = modulo.qrFilial && modulo.qrFilial->isOpen()
                                   && !modulo.qrFilial->isEmpty()
                               ? modulo.qrFilial->field(QStringLiteral("CODIGO")).asString()
                               : m_list->field(QStringLiteral("CODFILIAL")).asString();
    CorrectionLetter letters(
        modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); });
    CorrectionResult result;
    try {
        result = letters.send(*m_fis, codigo, branch, correcao);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    // A letter that was answered but not recorded is not an exception: the authority's code and
    // reason are shown from the result. Exceptions from send() have already left through the
    // handler above.
    if (result.recorded)
        dialogs::TKernel_MensagemMemo::Mensagem(QStringLiteral("Sucesso "),
                                                QStringLiteral("Carta de Correção Homologada"),
                                                dialogs::icInformacaomm, {dialogs::mbOkmm});
    else
        dialogs::TKernel_MensagemMemo::Mensagem(
            QStringLiteral("Erro "),
            QStringLiteral("Ocorreu o seguinte erro ao enviar a carta de correção:\r\nCódigo: ")
                + QString::number(result.cStat) + QStringLiteral("\r\nMotivo: ") + result.xMotivo,
            dialogs::icErromm, {dialogs::mbOkmm});
}

// Prints the most recent correction letter of the selected invoice, found by its NUMERO and not by
// its code. Without a stored letter nothing happens.
void Tfrmnotafiscal_menu::btn_ImprCCeClick()
{
    if (!m_fis)
        return;
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    // No counter function is given: this path reads a stored letter and does not number a new one.
    CorrectionLetter letters(m_services.modulo.Conexao, {});
    const QString xml = letters.latestXml(m_list->field(QStringLiteral("NUMERO")).asString());
    if (xml.isEmpty())
        return;
    try {
        nfe::services::WorkerRunner(*m_fis).run([&] {
            // The same XML is read twice, once for the note and once for the event. Both lists are
            // cleared first, as they belong to the shared component and may still hold what an
            // earlier action loaded.
            m_fis->NotasFiscais().Clear();
            m_fis->NotasFiscais().LoadFromString(xml.toStdString());
            m_fis->EventoNFe().Evento.Clear();
            m_fis->EventoNFe().LerXMLFromString(xml.toStdString());
            return true;
        });
        // Its preview is a window of this thread (see the DANFE).
        m_danfe->setFastFileEvento(os::programPath(QStringLiteral("nfe\\danfe\\EVENTOS.xml")));
        m_fis->ImprimirEvento();
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Erro ao criar/imprimir CCe!\rMensagem: ")
                           + QString::fromUtf8(e.what()));
    }
}

void Tfrmnotafiscal_menu::bt_legendaClick()
{
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("TfrmNFE_legenda"), this);
}

// Opens the number voiding dialog with the CNPJ of one branch: that of the selected invoice, or
// the module's current branch when no invoice is selected or its branch is blank.
void Tfrmnotafiscal_menu::btn_inul_numClick()
{
    if (!m_fis)
        return;
    // The CNPJ of the selected invoice's own branch, not of the first company row.
    QString branch = selectedInvoice().isEmpty()
                         ? QString()
                         : m_list->field(QStringLiteral("CODFILIAL")).asString();
    if (branch.isEmpty() && m_services.modulo.qrFilial && m_services.modulo.qrFilial->isOpen()
        && !m_services.modulo.qrFilial->isEmpty())
        branch = m_services.modulo.qrFilial->field(QStringLiteral("CODIGO")).asString();
    const QString cnpj = db::scalar(m_services.modulo.Conexao,
                                    QStringLiteral("select CNPJ from c000004 where CODIGO = ?"),
                                    {branch})
                             .toString();
    // show() returns at once, so the dialog must outlive this method: it is allocated on the heap,
    // deletes itself on closing, and has this window as parent in case the list goes first.
    auto *dialog = new Tfrminutiliza_numeracao(*m_fis, cnpj, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace kd::invoicing
