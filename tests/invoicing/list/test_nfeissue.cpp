#include "../nfebuild/buildfixture.h"

#include "invoicing/list/correctionletter.h"
#include "invoicing/list/invoicecancellation.h"
#include "invoicing/list/invoicenfeissue.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfeproccheck.h"
#include "nfereplies.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "taxauthoritystandin.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

namespace kd::invoicing::test {
namespace {

using dialogs::Button;
using Reply = kd::nfe::test::StandinReply;

// A file that cannot be opened gives an empty array, so a missing reply fixture turns into an
// empty reply body and not into a failure at this point.
QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stored invoice of the build tests, issued by a branch in SP in homologation and sent
// to the tax-authority stand-in with the company certificate.
class NFeIssueTest : public NFeBuildTest
{
public:
    void SetUp() override
    {
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        m_standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certs.servidorPem, certs.servidorKey, certs.caPem);
        // State, city and municipality code have to agree: 3550308 begins with 35, the state code
        // of SP, and the services table is read for SP as well.
        setBranch(QStringLiteral("UF"), QStringLiteral("SP"));
        setBranch(QStringLiteral("IE"), QStringLiteral("110042490114"));
        setBranch(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"));
        setBranch(QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("3550308"));
        setBranch(QStringLiteral("CEP"), QStringLiteral("01001-000"));
        setHeader(QStringLiteral("PLACA_UF"), QStringLiteral("SP"));
        // A reference, so these settings land in the m_fis that the builder and the issue use
        // later.
        auto &c = m_fis.Configuracoes();
        c.Geral().setSSLLib(nfe::services::TSSLLib::libOpenSSL);
        c.WebServices().setUF(QStringLiteral("SP"));
        c.WebServices().Ambiente = nfe::codes::TnfeTipoAmbiente::taHomologacao;
        c.WebServices().setArquivoCA(certs.caPem);
        c.Arquivos().Salvar = true;
        c.Arquivos().setPathSalvar(m_folder.filePath(QStringLiteral("salvar")));
        QFile table(QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/FisNFeServicos-standin.ini"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QByteArray text = table.readAll();
        // The event service beside the note services.
        text.replace("[NFe_SP_H]\n", "[NFe_SP_H]\nRecepcaoEvento_4.00=https://127.0.0.1:{PORT}/ws/"
                                     "NFeRecepcaoEvento4.asmx\n");
        text.replace("{PORT}", QByteArray::number(m_standin->port()));
        const QString services = m_folder.filePath(QStringLiteral("servicos.ini"));
        QFile out(services);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // Closed explicitly so that the buffered text is on disk before the component gets the
        // path.
        out.close();
        c.Arquivos().setIniServicos(services);
        m_pdfFolder = m_folder.filePath(QStringLiteral("PDF"));
        QDir().mkpath(m_pdfFolder);
        m_danfe.setPathPDF(m_pdfFolder + QLatin1Char('/'));
        m_danfe.setFastFile(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/nfe/danfe/DANFE.xml"));
        m_danfe.MostraPreview = false;
        // The clock is a callback that reads m_now at the time of the build, so a test may change
        // m_now after SetUp and still affect the next note.
        m_builder = std::make_unique<InvoiceNFeBuilder>(db(), m_fis, [this] { return m_now; });
        m_builder->setCnpjAuth(QStringLiteral("11222333000181"));
    }

    // The key and DigestValue the issue will send, from a build of the same invoice.
    void noteOfTheInvoice()
    {
        // The note is read back from the file and signed here because its DigestValue exists once
        // it has been signed. The result matches what enviar sends as long as the invoice row and
        // m_now stay the same between the two builds, so change the invoice before calling this,
        // not after.
        m_file = m_builder->Gerar_NFe(QStringLiteral("000001"));
        // Emptied before loading so that index 0 below is the note just read.
        m_fis.NotasFiscais().Clear();
        m_fis.NotasFiscais().LoadFromFile(m_file);
        m_fis.NotasFiscais().Assinar();
        // Refers into the list that is cleared a few lines down, so key and digest are copied out
        // before that.
        nfe::notes::NotaFiscal &note = m_fis.NotasFiscais()[0];
        // The ID is the text NFe followed by the 44-digit key; mid(3) drops the prefix, so
        // NFe3526... becomes 3526...
        m_key = QByteArray::fromStdString(note.NFe().infNFe.ID).mid(3);
        m_digest = QByteArray::fromStdString(note.NFe().signature.DigestValue);
        // List and file are removed so that the call under test starts as if no build had taken
        // place.
        m_fis.NotasFiscais().Clear();
        QFile::remove(m_file);
    }

    // Sending takes two exchanges: the lot is received with 103, then the query of its receipt
    // brings the outcome of the note. cStat and motivo belong to that second reply, so a rejection
    // still begins with an accepted lot. Call noteOfTheInvoice first, or the reply carries an
    // empty key and digest.
    void answer(int cStat, const QByteArray &motivo)
    {
        m_standin->answer(kLote, Reply::with(200, issueRetEnvi103()));
        m_standin->answer(kRecibo, Reply::with(200, issueRetReci(m_key, cStat, motivo, m_digest)));
    }

    // The query names no invoice: this and xml() rely on c000061 holding a single row. A null
    // state reads as 0, which is none of the states tested here.
    int state()
    {
        return db::scalar(db(), QStringLiteral("select NFE_SITUACAO from c000061")).toInt();
    }
    QString xml()
    {
        return db::scalar(db(), QStringLiteral("select NFE_XML from c000061")).toString();
    }
    // The path is put together from m_key and so means nothing before noteOfTheInvoice has run.
    QString pdf() const
    {
        return m_pdfFolder + QLatin1Char('/') + m_key + QStringLiteral("-nfe.pdf");
    }

    // One answer is queued for each dialog a test expects, in the order in which they appear;
    // calls() then gives the texts that were shown.
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> m_standin;
    std::unique_ptr<InvoiceNFeBuilder> m_builder;
    QString m_pdfFolder;
    // Empty until noteOfTheInvoice fills them.
    QByteArray m_key, m_digest;
};

// Shows the order of the steps after a yes from the authority: commit of state 6 with the nfeProc
// path, then the print, then the PDF. The print fails here, yet enviar returns true and the PDF is
// still written, because neither step can undo the authorisation.
TEST_F(NFeIssueTest, AnAuthorisedNoteCommitsSixWithItsNfeProcAndThenItsPdf)
{
    noteOfTheInvoice();
    answer(100, "Autorizado o uso da NF-e");
    InvoiceNFeIssue issue(db(), m_fis, *m_builder);
    // The workstation has no printer: the print fails after the authorisation was committed.
    m_script.answer(Button::Ok);
    EXPECT_TRUE(issue.enviar(QStringLiteral("000001")));
    // Fatal on purpose, since the next line indexes the first call.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(InvoiceNFeIssue::kFalha));

    QStringList paths;
    for (const auto &request : m_standin->requests())
        paths << QString::fromLatin1(request.path);
    // Comparing the whole list also catches a lot sent twice or a receipt queried again.
    EXPECT_EQ(paths, (QStringList{QString::fromLatin1(kLote), QString::fromLatin1(kRecibo)}));
    EXPECT_EQ(state(), 6);
    EXPECT_TRUE(xml().endsWith(QString::fromLatin1(m_key) + QStringLiteral("-nfe.xml")))
        << xml().toStdString();
    const QString proc = readText(xml());
    EXPECT_TRUE(proc.startsWith(QStringLiteral("<?xml"))
                || proc.contains(QStringLiteral("<nfeProc")));
    // The protocol number comes from the authority's reply, so finding it in the stored file shows
    // that the reply was joined to the note.
    EXPECT_TRUE(proc.contains(QStringLiteral("<nProt>135260000000001</nProt>")));
    keepArtifact(xml());
    // The signature and the procNFe schema, by tools that share nothing with the component.
    EXPECT_EQ(independentNfeProcCheck(xml(), m_pem), QString());
    EXPECT_TRUE(QFileInfo::exists(pdf())) << pdf().toStdString();
    // The expectation above does not stop the test; this guard keeps a missing PDF from causing a
    // row of follow-up failures.
    if (QFileInfo::exists(pdf())) {
        keepArtifact(pdf());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf(), QStringLiteral("-")});
        // False on a timeout and also when pdftotext cannot be started, so a machine without the
        // tool fails here and not at the text comparison.
        ASSERT_TRUE(text.waitForFinished(30000));
        // simplified() turns line breaks and runs of spaces into single spaces, so the layout of
        // the page does not get in the way of the searches below.
        const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("135260000000001"))) << page.toStdString();
        QString formatted;
        // The DANFE shows the key in groups of four: 44 digits give 11 groups, as in 12345678
        // becoming "1234 5678 ". The last space is trimmed before the search.
        for (int i = 0; i < m_key.size(); i += 4)
            formatted += QString::fromLatin1(m_key.mid(i, 4)) + u' ';
        EXPECT_TRUE(page.contains(formatted.trimmed())) << page.toStdString();
    }
}

// The lot's reply is held back for 2000 ms. Within that time the event loop must go on running and
// the invoice row must be free for another connection, otherwise the second workstation's update
// could not finish.
TEST_F(NFeIssueTest, TheWindowLivesDuringASlowReplyAndHoldsNoLock)
{
    noteOfTheInvoice();
    m_standin->answer(kLote, Reply::with(200, issueRetEnvi103(), 2000));
    m_standin->answer(
        kRecibo, Reply::with(200, issueRetReci(m_key, 100, "Autorizado o uso da NF-e", m_digest)));
    QStringList texts;
    // Empty texts and repeats are dropped, so texts keeps one entry for each distinct message, in
    // order of first appearance, however often the component reports a state.
    m_fis.OnStatusChange = [&texts](nfe::services::TFisNFe &fis) {
        const QString text = nfeStatusText(fis.Status());
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    };
    // A second workstation writes the invoice while the lot waits for its reply.
    std::unique_ptr<db::Connection> other = m_database.connect(QStringLiteral("other"));
    bool updated = false;
    // The timer fires on this thread, from the event loop that enviar keeps running while it
    // waits, at 1000 ms of the 2000 ms delay. Were enviar to block without an event loop, the
    // update would not have run by the time updated is checked.
    QTimer::singleShot(1000, [&] {
        db::exec(*other, QStringLiteral("update c000061 set OBS5 = 'outra estacao'"));
        updated = true;
    });
    InvoiceNFeIssue issue(db(), m_fis, *m_builder);
    m_script.answer(Button::Ok); // no printer
    EXPECT_TRUE(issue.enviar(QStringLiteral("000001")));
    EXPECT_TRUE(updated);
    // The other station's text must still be there after state 6 was committed: the issue may not
    // write back an older copy of the whole row.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("select OBS5 from c000061")).toString(),
              QStringLiteral("outra estacao"));
    EXPECT_EQ(state(), 6);
    EXPECT_TRUE(texts.contains(QStringLiteral("Enviando dados da NFe, Aguarde...")));
    // The component polls the receipt in its "RetRecepcao" state.
    EXPECT_TRUE(texts.contains(QStringLiteral("Recebendo Dados da NFe, Aguarde...")))
        << texts.join(u'|').toStdString();
}

// Two failures follow the authorisation, first the print and then the PDF. Each one gets its own
// dialog, and neither changes the result of enviar, the state or the stored nfeProc.
TEST_F(NFeIssueTest, AnUnwritablePdfFolderLeavesTheAuthorisationCommitted)
{
    noteOfTheInvoice();
    answer(100, "Autorizado o uso da NF-e");
    // /proc takes no new folders, not even from root, so creating this path fails whichever user
    // runs the tests.
    m_danfe.setPathPDF(QStringLiteral("/proc/kardomir-sem-pasta/"));
    m_script.answer(Button::Ok); // no printer
    m_script.answer(Button::Ok); // no PDF folder
    EXPECT_TRUE(InvoiceNFeIssue(db(), m_fis, *m_builder).enviar(QStringLiteral("000001")));
    EXPECT_EQ(state(), 6);
    EXPECT_TRUE(readText(xml()).contains(QStringLiteral("<nProt>135260000000001</nProt>")));
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_TRUE(m_script.calls()[1].text.startsWith(InvoiceNFeIssue::kFalha));
}

// No reply is queued and no key is computed, because the call has to stop before it talks to the
// authority.
TEST_F(NFeIssueTest, WithoutACertificateTheClerkIsToldWhereToSetOne)
{
    // File and serial number are two ways to name a certificate; both are emptied so that neither
    // can stand in for the other.
    m_fis.Configuracoes().Certificados().setArquivoPFX(QString());
    m_fis.Configuracoes().Certificados().setNumeroSerie(QString());
    m_script.answer(Button::Ok);
    EXPECT_FALSE(InvoiceNFeIssue(db(), m_fis, *m_builder).enviar(QStringLiteral("000001")));
    ASSERT_EQ(m_script.calls().size(), 1);
    // Compared whole, so the message must be the general failure prefix followed directly by the
    // instructions.
    EXPECT_EQ(m_script.calls()[0].text,
              InvoiceNFeIssue::kFalha + InvoiceNFeIssue::semCertificadoText());
    EXPECT_NE(state(), 6);
}

// The lot is accepted, but the query of its receipt gets no answer, so the outcome of the note is
// unknown. State 4 fits that: NFeButtons below offers sending again as well as the query for it.
TEST_F(NFeIssueTest, ASilentAuthorityLeavesStateFourWithTheTimeOut)
{
    noteOfTheInvoice();
    m_standin->answer(kLote, Reply::with(200, issueRetEnvi103()));
    m_standin->answer(kRecibo, Reply::silence());
    m_fis.Configuracoes().WebServices().TimeOut = 1000;
    m_fis.Configuracoes().WebServices().setTentativas(1);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(InvoiceNFeIssue(db(), m_fis, *m_builder).enviar(QStringLiteral("000001")));
    EXPECT_EQ(state(), 4);
    ASSERT_FALSE(m_script.calls().isEmpty());
    // The last dialog is the one examined, whatever came before it; the assertion above keeps
    // last() off an empty list.
    const QString message = m_script.calls().last().text;
    EXPECT_TRUE(message.startsWith(InvoiceNFeIssue::kFalhaEnvio)) << message.toStdString();
    // The message has to name the step that failed, here the query of the receipt and not the
    // sending of the lot.
    EXPECT_TRUE(message.contains(QStringLiteral("WebService Retorno de Recepção:")))
        << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf()));
}

TEST(NFeSendingFailureTest, TheCommonNetworkFailuresAreSaidInPortugueseWithTheOriginal)
{
    const QString cause = QStringLiteral("Couldn't connect to server: Failed to connect to "
                                         "127.0.0.1 port 9 after 0 ms");
    // Known causes are put in Portuguese with the library's own words kept in parentheses, so that
    // support still sees address and port.
    EXPECT_EQ(InvoiceNFeIssue::causaEmPortugues(cause),
              QStringLiteral("não foi possível conectar ao servidor da SEFAZ (") + cause + ')');
    EXPECT_TRUE(InvoiceNFeIssue::causaEmPortugues(QStringLiteral("Timeout was reached"))
                    .startsWith(QStringLiteral("o servidor da SEFAZ não respondeu a tempo")));
    // A text that matches no known network failure comes back unchanged, without parentheses.
    EXPECT_EQ(InvoiceNFeIssue::causaEmPortugues(QStringLiteral("Lote não processado")),
              QStringLiteral("Lote não processado"));
}

// Both outcomes make enviar return false and leave no PDF, but they are stored differently.
// Rejection 539 leaves state 4 and a file without nfeProc. Denial 302 is a final answer with a
// protocol: it gives state 7 and the file becomes an nfeProc.
TEST_F(NFeIssueTest, RejectionsAndDenials)
{
    struct Case
    {
        int cStat;
        const char *motivo;
        int state;
        bool nfeProc;
    };
    for (const Case &c :
         {Case{539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave", 4, false},
          Case{302, "Uso Denegado: Irregularidade fiscal do destinatario", 7, true}}) {
        SCOPED_TRACE(c.cStat);
        // The first round leaves the row in state 4, so the second one is put back to 3 before key
        // and digest are taken again.
        setHeader(QStringLiteral("NFE_SITUACAO"), 3);
        noteOfTheInvoice();
        answer(c.cStat, c.motivo);
        InvoiceNFeIssue issue(db(), m_fis, *m_builder);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(issue.enviar(QStringLiteral("000001")));
        EXPECT_EQ(state(), c.state);
        ASSERT_FALSE(m_script.calls().isEmpty());
        // The script lives through both rounds, so last() is used to get the message of the
        // current one.
        const QString message = m_script.calls().last().text;
        EXPECT_TRUE(message.startsWith(InvoiceNFeIssue::kFalha)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.motivo))) << message.toStdString();
        EXPECT_EQ(readText(xml()).contains(QStringLiteral("<nfeProc")), c.nfeProc);
        EXPECT_FALSE(QFileInfo::exists(pdf()));
    }
}

TEST_F(NFeIssueTest, CancelledAndAuthorisedNotesAreNotRebuilt)
{
    const QString proc = m_folder.filePath(QStringLiteral("autorizada-nfe.xml"));
    QFile file(proc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Of an authorised note this file has just the nfeProc root, with no signature or protocol, so
    // the refusal cannot depend on those.
    file.write("<nfeProc versao=\"4.00\">autorizada</nfeProc>");
    file.close();
    setHeader(QStringLiteral("NFE_XML"), proc);
    InvoiceNFeIssue issue(db(), m_fis, *m_builder);

    setHeader(QStringLiteral("NFE_SITUACAO"), 8);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(issue.enviar(QStringLiteral("000001")));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Esta nota já foi cancelada!"));

    setHeader(QStringLiteral("NFE_SITUACAO"), 6);
    // Yes answers the question asked for an authorised note, Ok closes the refusal that follows
    // it.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(issue.enviar(QStringLiteral("000001")));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O XML autorizado desta nota não será substituído!"));
    EXPECT_EQ(state(), 6);
    EXPECT_EQ(xml(), proc);
    EXPECT_EQ(readText(proc), QStringLiteral("<nfeProc versao=\"4.00\">autorizada</nfeProc>"));
    EXPECT_TRUE(m_standin->requests().isEmpty());
}

// Starts from a really authorised note, then sends three cancellation events for it. 573 leaves
// the invoice as it was; 135 and 155 both move it to state 8 and store the clerk's reason.
TEST_F(NFeIssueTest, TheCancellationEventMarksTheInvoiceOn135And155Only)
{
    noteOfTheInvoice();
    answer(100, "Autorizado o uso da NF-e");
    m_script.answer(Button::Ok); // no printer
    ASSERT_TRUE(InvoiceNFeIssue(db(), m_fis, *m_builder).enviar(QStringLiteral("000001")));
    // Path and content are remembered here and compared after each event, since a cancellation
    // must not touch the authorised file.
    const QString proc = xml();
    const QString procText = readText(proc);
    struct Case
    {
        int cStat;
        const char *motivo;
        int state;
    };
    // 573 has to stay first: it expects SITUACAO_A and MOTIVO empty, and the loop puts back the
    // two state columns but not these two, which an accepted event fills.
    for (const Case &c : {Case{573, "Rejeicao: Duplicidade de Evento", 6},
                          Case{135, "Evento registrado e vinculado a NF-e", 8},
                          Case{155, "Cancelamento homologado fora de prazo", 8}}) {
        SCOPED_TRACE(c.cStat);
        setHeader(QStringLiteral("NFE_SITUACAO"), 6);
        setHeader(QStringLiteral("SITUACAO"), 1);
        m_standin->answer("/ws/NFeRecepcaoEvento4.asmx",
                          Reply::with(200, issueRetEnvEvento(m_key, c.cStat, c.motivo)));
        QString reason;
        InvoiceCancellation cancellation(db());
        // The authority's code is the return value and its reason comes back through the last
        // argument, for refusals as well.
        EXPECT_EQ(cancellation.sendCancellationEvent(m_fis, QStringLiteral("000001"), 7,
                                                     QStringLiteral("Cliente desistiu da compra"),
                                                     reason),
                  c.cStat);
        EXPECT_EQ(reason, QString::fromLatin1(c.motivo));
        EXPECT_EQ(state(), c.state);
        // Joins three columns for one comparison. In SQL a null makes the whole concatenation
        // null, hence the coalesce: a refused event gives "1||", an accepted one "2|C|" and the
        // reason.
        const QString marks = db::scalar(db(), QStringLiteral("select SITUACAO || '|' || "
                                                              "coalesce(SITUACAO_A, '') || '|' || "
                                                              "coalesce(MOTIVO, '') from c000061"))
                                  .toString();
        EXPECT_EQ(marks, c.state == 8 ? QStringLiteral("2|C|Cliente desistiu da compra")
                                      : QStringLiteral("1||"));
        // The nfeProc stays what the authorisation left.
        EXPECT_EQ(xml(), proc);
        EXPECT_EQ(readText(proc), procText);
    }
}

// The extra company row has a lower code than the invoice's branch. Code that took the first
// company found would send that row's CNPJ and series 9; the request must have the branch's CNPJ
// and series 1.
TEST_F(NFeIssueTest, VoidingUsesTheInvoicesOwnBranch)
{
    // A first company row of another CNPJ and series.
    Row(QStringLiteral("C000004"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000000"))
        .set(QStringLiteral("COD_EMP"), 9)
        .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
        .set(QStringLiteral("CNPJ"), QStringLiteral("99.888.777/0001-66"))
        .set(QStringLiteral("CONHECIMENTO"), QStringLiteral("9"))
        .insert(db());
    // This column supplies the series, seen as <serie>1</serie> in the request below.
    setBranch(QStringLiteral("CONHECIMENTO"), QStringLiteral("1"));
    m_standin->answer("/ws/NFeInutilizacao4.asmx",
                      Reply::with(200, readFileBytes(QStringLiteral(
                                           KARDOMIR_FIXTURES "/nfe/replies/retinutnfe-102.xml"))));
    try {
        InvoiceCancellation::voidNumber(db(), m_fis, QStringLiteral("000001"));
    } catch (const std::exception &) {
        // The stored reply answers another range; only the request matters here.
    }
    const auto requests = m_standin->requests();
    ASSERT_EQ(requests.size(), 1);
    const QByteArray body = requests[0].body;
    EXPECT_EQ(requests[0].path, QByteArray("/ws/NFeInutilizacao4.asmx"));
    EXPECT_TRUE(body.contains("<CNPJ>11222333000181</CNPJ>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<serie>1</serie>")) << body.toStdString();
    // Voiding works on a range of numbers; for one invoice, here note 57, first and last are the
    // same.
    EXPECT_TRUE(body.contains("<nNFIni>57</nNFIni><nNFFin>57</nNFFin>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<xJust>Inutilizacao por conta de cancelamento</xJust>"));
    EXPECT_TRUE(body.contains("<ano>26</ano>")) << body.toStdString();
}

// A letter's number follows the letters recorded so far. 135 records number 1; 573 is sent as
// number 2 but not recorded; the next letter is therefore 2 again and is recorded with 136.
TEST_F(NFeIssueTest, CorrectionLettersAreNumberedAndRecordedOnlyWhenRegistered)
{
    noteOfTheInvoice();
    answer(100, "Autorizado o uso da NF-e");
    m_script.answer(Button::Ok); // no printer
    ASSERT_TRUE(InvoiceNFeIssue(db(), m_fis, *m_builder).enviar(QStringLiteral("000001")));
    int codes = 0;
    // Gives out row codes 000001, 000002 and so on. The final rows hold 000001 and 000002 for
    // three letters sent, so a refused letter must not use up a code.
    CorrectionLetter letters(db(), [&codes](const QString &counter) {
        EXPECT_EQ(counter, QStringLiteral("777777"));
        return QString::number(++codes).rightJustified(6, u'0');
    });
    struct Case
    {
        int cStat;
        const char *motivo;
        int sequence;
        bool recorded;
    };
    for (const Case &c : {Case{135, "Evento registrado e vinculado a NF-e", 1, true},
                          Case{573, "Rejeicao: Duplicidade de Evento", 2, false},
                          Case{136, "Evento registrado, mas nao vinculado a NF-e", 2, true}}) {
        SCOPED_TRACE(c.cStat);
        // The reply repeats the event type of a correction letter, 110110, and the number this
        // letter is expected to have.
        m_standin->answer(
            "/ws/NFeRecepcaoEvento4.asmx",
            Reply::with(200, issueRetEnvEvento(m_key, c.cStat, c.motivo, "110110", c.sequence)));
        const CorrectionResult r = letters.send(
            m_fis, QStringLiteral("000001"), QStringLiteral("000001"),
            QStringLiteral("Corrige o peso bruto dos volumes para 4,5 kg"));
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(r.sequence, c.sequence);
        EXPECT_EQ(r.recorded, c.recorded);
    }
    // Ordered by letter number so that the rows can be compared with a fixed list.
    QSqlQuery q = db::exec(db(),
                           QStringLiteral("select CODIGO, CODNOTA, NUMCCE, CHAVE, PROTOCOLO, "
                                          "AMBIENTE, IDSTATUS, XMLCCE from NFE_CCE order by "
                                          "NUMCCE"));
    QStringList rows;
    while (q.next()) {
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                            q.value(6).toString()}
                    .join(u'|');
        // The stored XML is too long to compare whole; the event's protocol in it shows that the
        // authority's reply was saved with the letter.
        EXPECT_TRUE(q.value(7).toString().contains(QStringLiteral("135260000000077")));
    }
    const QString key = QString::fromLatin1(m_key);
    // Two rows for three letters. The 2 before the last field is the homologation environment, and
    // the last field is the code with which the event was registered.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("000001|000057|1|") + key
                                     + QStringLiteral("|135260000000077|2|135"),
                                 QStringLiteral("000002|000057|2|") + key
                                     + QStringLiteral("|135260000000077|2|136")}));
}

// A rejected note in state 4 is queried twice. The first answer says the authority does not know
// it and nothing changes; the second brings an authorisation, which must be committed as if it had
// come from the sending.
TEST_F(NFeIssueTest, ConsultarCommitsSixOnlyOn100)
{
    noteOfTheInvoice();
    answer(539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave");
    m_script.answer(Button::Ok);
    InvoiceNFeIssue issue(db(), m_fis, *m_builder);
    ASSERT_FALSE(issue.enviar(QStringLiteral("000001")));
    ASSERT_EQ(state(), 4);
    // 217 goes first because it expects the state 4 left by the rejection; after 100 the row is in
    // state 6.
    for (const int cStat : {217, 100}) {
        SCOPED_TRACE(cStat);
        const QByteArray motivo = cStat == 100 ? "Autorizado o uso da NF-e"
                                               : "Rejeicao: NF-e nao consta na base de dados";
        // A note the authority does not know has no protocol, so protNFe is sent with 100 alone.
        // It repeats key and digest of the note so that the component can match the two.
        const QByteArray prot
            = cStat != 100
                  ? QByteArray()
                  : "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                    "<chNFe>"
                        + m_key
                        + "</chNFe><dhRecbto>2026-03-10T14:06:01-03:00"
                          "</dhRecbto><nProt>135260000000001</nProt><digVal>"
                        + m_digest + "</digVal><cStat>100</cStat><xMotivo>" + motivo
                        + "</xMotivo></infProt></protNFe>";
        m_standin->answer(
            "/ws/NFeConsultaProtocolo4.asmx",
            Reply::with(200,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                        "NFeConsultaProtocolo4\"><retConsSitNFe versao=\"4.00\" "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>SP</verAplic><cStat>"
                            + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo
                            + "</xMotivo><cUF>35</cUF><dhRecbto>2026-03-10T14:06:01-03:00"
                              "</dhRecbto><chNFe>"
                            + m_key + "</chNFe>" + prot
                            + "</retConsSitNFe></nfeResultMsg></soap12:Body>"
                              "</soap12:Envelope>"));
        m_script.answer(Button::Ok);
        EXPECT_EQ(issue.consultar(QStringLiteral("000001")), cStat == 100);
        EXPECT_EQ(state(), cStat == 100 ? 6 : 4);
        // The authority's reason is shown to the clerk in both cases, success included.
        EXPECT_TRUE(m_script.calls().last().text.contains(QString::fromLatin1(motivo)))
            << m_script.calls().last().text.toStdString();
    }
}

TEST(NFeButtons, FollowTheState)
{
    // The braces in the table fill NFeButtons in the order in which its members are declared, so
    // moving or inserting a member there changes the meaning of these rows.
    struct Case
    {
        int state;
        NFeButtons expected;
    };
    // Every note not authorised yet previews its DANFE, after a failed "Enviar" too.
    for (const Case &c : {Case{3, {true, false, true, false, false, false, false, false}},
                          Case{4, {true, true, true, true, false, false, false, false}},
                          Case{5, {false, true, true, true, false, false, false, false}},
                          Case{6, {false, false, true, true, true, true, true, true}},
                          Case{7, {true, true, true, true, false, false, false, false}},
                          Case{8, {false, false, false, true, false, false, false, false}}}) {
        NFeButtons b;
        ASSERT_TRUE(nfeButtonsFor(c.state, b));
        // Turns the flags into a list so that one comparison covers the eight of them and a
        // failure prints both sets.
        const auto flags = [](const NFeButtons &x) {
            return QList<bool>{x.enviar,   x.transmitir, x.danfe, x.consultar,
                               x.cancelar, x.email,      x.cce,   x.imprimirCce};
        };
        EXPECT_EQ(flags(b), flags(c.expected)) << c.state;
    }
    // State 0 is not in the table: the function returns false and must leave the caller's flags
    // alone. consultar is set beforehand because a reset to false would otherwise go unnoticed.
    NFeButtons kept;
    kept.consultar = true;
    EXPECT_FALSE(nfeButtonsFor(0, kept));
    EXPECT_TRUE(kept.consultar);
}

} // namespace
} // namespace kd::invoicing::test
