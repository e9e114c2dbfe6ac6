/*
 * Builds, signs, validates and transmits an invoice's NF-e, and consults one already sent, keeping
 * NFE_SITUACAO and NFE_XML in step with what happened. enviar stores state 4 once the XML is valid
 * and hands over to transmitir, which stores 6 on authorisation or 7 on a denial. Each state is
 * committed by itself before the next stage, so a failure later on leaves the last stage reached.
 * The network work goes through WorkerRunner, errors end in dialogs, and the calls answer true
 * only for an authorised note.
 */
#include "invoicing/list/invoicenfeissue.h"

#include "invoicing/list/invoicecancellation.h"
#include "invoicing/nfebuild/invoicenfebuilder.h"
#include "nfe/services/schemarefusal.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>

#include <exception>

namespace kd::invoicing {

const QString InvoiceNFeIssue::kFalha = QStringLiteral("Erro ao criar/imprimir NFe!\rMensagem: ");
// Used only when the authority gave no answer at all; everything else that fails is told with
// kFalha.
const QString InvoiceNFeIssue::kFalhaEnvio = QStringLiteral(
    "Não foi possível enviar a NF-e à SEFAZ!\rCausa: ");

QString InvoiceNFeIssue::semCertificadoText()
{
    return QStringLiteral("Nenhum certificado digital está configurado para assinar a NF-e. "
                          "Informe o arquivo do certificado (ou o número de série do "
                          "certificado instalado) e a senha na lista de notas fiscais, botão "
                          "\"Configurações\", página \"Certificado\".");
}

QString InvoiceNFeIssue::causaEmPortugues(const QString &cause)
{
    // The network library words its failures in English; the common ones said as a shop
    // understands them, the original kept for whoever has to look further.
    static const std::pair<const char *, const char *> known[] = {
        {"Couldn't connect to server", "não foi possível conectar ao servidor da SEFAZ"},
        {"Could not connect to server", "não foi possível conectar ao servidor da SEFAZ"},
        {"Couldn't resolve host", "o endereço do servidor da SEFAZ não foi encontrado"},
        {"Could not resolve host", "o endereço do servidor da SEFAZ não foi encontrado"},
        {"Timeout was reached", "o servidor da SEFAZ não respondeu a tempo"},
        {"SSL", "a conexão segura com a SEFAZ falhou (certificado ou protocolo)"},
        {"certificate", "a conexão segura com a SEFAZ falhou (certificado ou protocolo)"},
        {"Failure when receiving data", "a conexão com a SEFAZ caiu durante a resposta"},
    };
    // The search ignores case and the first entry found wins, so the order of the table matters.
    // "SSL certificate problem" matches "SSL" before "certificate" and gives the secure connection
    // text followed by the original in brackets.
    for (const auto &[english, portuguese] : known) {
        if (cause.contains(QLatin1String(english), Qt::CaseInsensitive))
            return QString::fromUtf8(portuguese) + QStringLiteral(" (") + cause + QLatin1Char(')');
    }
    // A cause that is not in the table is shown unchanged.
    return cause;
}

namespace {

// A schema's English refusal said in Portuguese, naming its field.
QString errorText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    // The signing component names its own fields; the clerk needs to know what to set, and
    // where.
    if (text.contains(QLatin1String("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie")))
        return InvoiceNFeIssue::semCertificadoText();
    return nfe::services::schemaRefusalsInPortuguese(text);
}

// The denials of the authority: the number is spent and the nfeProc is the record of it.
bool isDenial(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

} // namespace

QString nfeStatusText(nfe::codes::TStatusFisNFe status)
{
    switch (status) {
    case nfe::codes::TStatusFisNFe::stNFeStatusServico:
        return QStringLiteral("Verificando Status do Servico, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeRecepcao:
        return QStringLiteral("Enviando dados da NFe, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeRetRecepcao:
        return QStringLiteral("Recebendo Dados da NFe, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeConsulta:
        return QStringLiteral("Consultando NFe, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeCancelamento:
        return QStringLiteral("Enviando Cancelamento de NFe, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeInutilizacao:
        return QStringLiteral("Enviando Pedido de Inutilização, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeRecibo:
        return QStringLiteral("Consultando Recibo de Lote, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeCadastro:
        return QStringLiteral("Consultando Cadastro, Aguarde...");
    case nfe::codes::TStatusFisNFe::stNFeEmail:
        return QStringLiteral("Enviando Email, Aguarde...");
    // A status without a text of its own gives an empty string.
    default:
        return {};
    }
}

// Fills b only for a state it knows. For any other it answers false and leaves b as it was, so the
// caller must test the result before using b.
bool nfeButtonsFor(int nfeState, NFeButtons &b)
{
    // The eight flags are given by position, so they follow the order of the members of
    // NFeButtons; reordering that type would silently change which buttons are enabled. States 4
    // and 5, for example, differ only in the first flag.
    switch (nfeState) {
    case 3:
        b = {true, false, true, false, false, false, false, false};
        return true;
    // A note not authorised yet still previews its DANFE.
    case 4:
    case 7:
        b = {true, true, true, true, false, false, false, false};
        return true;
    case 5:
        b = {false, true, true, true, false, false, false, false};
        return true;
    case 6:
        b = {false, false, true, true, true, true, true, true};
        return true;
    case 8:
        b = {false, false, false, true, false, false, false, false};
        return true;
    default:
        return false;
    }
}

InvoiceNFeIssue::InvoiceNFeIssue(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                                 InvoiceNFeBuilder &builder)
    : m_connection(connection)
    , m_fisNFe(fisNFe)
    , m_builder(builder)
{
}

// Writes the state and the path together, so every caller must pass the path that belongs to the
// new state. It commits on its own and must not be counted on to join a larger unit of work.
void InvoiceNFeIssue::setState(const QString &codigo, int state, const QString &xml)
{
    db::Transaction work(m_connection);
    db::exec(m_connection,
             QStringLiteral("update c000061 set NFE_SITUACAO = ?, NFE_XML = ? where CODIGO = ?"),
             {state, xml, codigo});
    work.commit();
}

bool InvoiceNFeIssue::enviar(const QString &codigo)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select coalesce(NFE_SITUACAO, 0) from c000061 where "
                                          "CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return false;
    const int state = q.value(0).toInt();
    q = QSqlQuery();
    // No is the default button, and anything other than Yes stops the sending.
    const auto ask = [](const QString &text) {
        return dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), text,
                                dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               == dialogs::Button::Yes;
    };
    // States without a case, such as 0 or 3, go on without a question. States 4, 5 and 7 go on
    // after a Yes, while 6 and 8 never get past this switch.
    switch (state) {
    case 4:
        if (!ask(QStringLiteral("Esta nota já foi validada! Deseja prosseguir?")))
            return false;
        break;
    case 5:
        if (!ask(QStringLiteral("Esta nota já foi validada e transmitida! Deseja prosseguir?")))
            return false;
        break;
    case 6:
        if (!ask(QStringLiteral(
                "Esta nota já foi validada/aceita pela receita! Deseja prosseguir?")))
            return false;
        // A rebuild would replace the authorised nfeProc with a note the authority refuses.
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("O XML autorizado desta nota não será substituído!"));
        return false;
    case 7:
        if (!ask(QStringLiteral("Esta nota já foi validada e rejeitada! Deseja prosseguir?")))
            return false;
        break;
    case 8:
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Esta nota já foi cancelada!"));
        return false;
    default:
        break;
    }

    nfe::services::WorkerRunner runner(m_fisNFe);
    QString file;
    try {
        file = m_builder.Gerar_NFe(codigo);
        // Lets the waiting window events be handled between the building of the XML and the
        // signing.
        QApplication::processEvents();
        if (file.isEmpty() || !QFile::exists(file)) {
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Arquivo XML não encontrado!"));
            return false;
        }
        // Clearing first leaves this note as the only one loaded. Signing has to come before
        // validating, because the NF-e schema requires the signature element.
        runner.run([&] {
            m_fisNFe.NotasFiscais().Clear();
            m_fisNFe.NotasFiscais().LoadFromFile(file);
            m_fisNFe.NotasFiscais().Assinar();
            m_fisNFe.NotasFiscais().Validar();
            return true;
        });
        // Reached only when no step above threw. The state and path are committed before sending,
        // so a note whose transmission fails stays at 4 with its XML on record, which is where
        // consultar looks for it.
        setState(codigo, 4, file);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), kFalha + errorText(e));
        return false;
    }
    return transmitir(codigo, file);
}

// Loads the signed file again and sends it. Returns true once the authorisation is committed, even
// if printing fails afterwards.
bool InvoiceNFeIssue::transmitir(const QString &codigo, const QString &file)
{
    nfe::services::WorkerRunner runner(m_fisNFe);
    QString nfeProc;
    try {
        runner.run([&] {
            m_fisNFe.NotasFiscais().Clear();
            m_fisNFe.NotasFiscais().LoadFromFile(file);
            return m_fisNFe.Enviar(0, false, false, false);
        });
    } catch (const std::exception &e) {
        // An exception does not tell whether the authority replied, so the note's status is looked
        // at: above 0 there was an answer. With no status, "Couldn't connect to server" is shown
        // under kFalhaEnvio with its Portuguese wording.
        bool answered = false;
        if (m_fisNFe.NotasFiscais().Count() > 0) {
            nfe::notes::NotaFiscal &note = m_fisNFe.NotasFiscais()[0];
            answered = note.cStat() > 0;
            // A denial such as 302 stores state 7 with the note's own file. Other refusals write
            // nothing, so the invoice keeps the state 4 that enviar gave it.
            if (isDenial(note.cStat())) {
                try {
                    setState(codigo, 7, note.CalcularNomeArquivoCompleto());
                } catch (const std::exception &db) {
                    dialogs::error(QStringLiteral("Erro"), kFalha + errorText(db));
                    return false;
                }
            }
        }
        // An answer of the authority is told as it stands; no answer is a failed sending.
        dialogs::error(QStringLiteral("Erro"), answered
                                                   ? kFalha + errorText(e)
                                                   : kFalhaEnvio + causaEmPortugues(errorText(e)));
        return false;
    }
    // Index 0 is this invoice's note, because the job cleared the list before loading the one
    // file.
    nfe::notes::NotaFiscal &note = m_fisNFe.NotasFiscais()[0];
    // The sending can end without an exception and the note still not be authorised. The status
    // and message are shown, and the stored state is left alone.
    if (!note.Autorizada()) {
        dialogs::error(QStringLiteral("Erro"), kFalha + QString::number(note.cStat()) + u'-'
                                                   + QString::fromStdString(note.Msg()));
        return false;
    }
    try {
        // From here on NFE_XML points to the file name the component works out for the authorised
        // note, not necessarily to the one that was sent.
        nfeProc = note.CalcularNomeArquivoCompleto();
        setState(codigo, 6, nfeProc);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), kFalha + errorText(e));
        return false;
    }
    // The authorisation is committed: a printer or PDF failure undoes nothing, and a
    // printer that fails still leaves the PDF. Printing runs on this thread: its preview is a
    // window, and windows and their painters live on the thread of the event loop.
    for (const auto print :
         {&nfe::notes::TNotasFiscais::Imprimir, static_cast<void (nfe::notes::TNotasFiscais::*)()>(
                                                    &nfe::notes::TNotasFiscais::ImprimirPDF)}) {
        // The try is inside the loop so that a failure of the first output does not skip the
        // second. The cast in the list above picks the overload of ImprimirPDF that takes no
        // arguments.
        try {
            (m_fisNFe.NotasFiscais().*print)();
        } catch (const std::exception &e) {
            dialogs::error(QStringLiteral("Erro"), kFalha + errorText(e));
        }
    }
    // The note is dropped only now, since both outputs work on the loaded list.
    m_fisNFe.NotasFiscais().Clear();
    return true;
}

// Asks the authority about the note stored in NFE_XML and brings the invoice in line with the
// reply. False covers a cancelled note and any other status as well as a failure.
bool InvoiceNFeIssue::consultar(const QString &codigo)
{
    const QString file = db::scalar(m_connection,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    // No path means that no XML has been stored for this invoice, so there is nothing to ask
    // about.
    if (file.isEmpty())
        return false;
    if (!QFile::exists(file)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Arquivo XML não econtraddo!"));
        return false;
    }
    nfe::services::WorkerRunner runner(m_fisNFe);
    try {
        runner.run([&] {
            m_fisNFe.NotasFiscais().Clear();
            m_fisNFe.NotasFiscais().LoadFromFile(file);
            return m_fisNFe.Consultar();
        });
        // The reply is held by the component, so it is read only after run has returned.
        const nfe::services::TNFeConsulta &reply = m_fisNFe.WebServices().Consulta();
        // A cancellation the authority holds is recorded here too (an accepted event whose
        // write failed).
        const bool cancelled
            = InvoiceCancellation(m_connection).completeFromConsult(codigo, reply);
        // Cancellation takes precedence. A reply with status 100 that also lists an accepted
        // cancellation event has just been recorded as state 8, and must not be set back to 6
        // here.
        const bool authorised = reply.cStat == 100 && !cancelled;
        if (authorised)
            setState(codigo, 6, file);
        // The authority's own wording is shown whatever the result, also when nothing was written.
        dialogs::ExibirDialogo(reply.XMotivo, QApplication::applicationName(), dialogs::tdtInfo);
        return authorised;
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), kFalha + errorText(e));
        return false;
    }
}

} // namespace kd::invoicing
