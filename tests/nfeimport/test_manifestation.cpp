/*
 * Drives the manifestation window against a local tax authority: synchronising note summaries,
 * sending signed events about a note, downloading its XML and handing it to the import. A test
 * puts rows in NOTAS_MANIFESTACAO, sets the replies and the scripted dialog answers, and then
 * calls the window's method, so both must be ready before the call. The method goes through
 * TFisNFe, which SetUp points at the local server. The outcome is read in three places: the
 * requests recorded, the database rows, and the status line or dialog texts. The window, the
 * component and the module's running flag are shared within a test.
 */
#include "importtest.h"

#include "distreplies.h"

#include "companycertificates.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/tfisnfe.h"
#include "nfeimport/manifestation/tfrmmanifestacao.h"
#include "nfeimport/manifestation/tsincronizamanifestacao.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "platform/ui/formregistry.h"
#include "taxauthoritystandin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace kd::testing {
namespace {

using Reply = kd::nfe::test::StandinReply;
using nfeimport::manifestation::TfrmManifestacao;

// These paths must match the ones in the services table, since the server answers and records
// requests by path.
const QByteArray kDistPath = "/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
const QByteArray kEventPath = "/an/NFeRecepcaoEvento4.asmx";
const QString kCnpjLoja = QStringLiteral("11222333000181");
// Digits 7 to 20 of both keys are the issuer's CNPJ, 22333444000190, which a test later expects in
// CNPJ_EMI.
const QString kChave1 = QStringLiteral("35220522333444000190550010000004561000004564");
const QString kChave2 = QStringLiteral("35220522333444000190550010000004571000004570");

// Only the key and the event type vary. The description says Cancelamento even for type 210200, so
// a test that tells the types apart shows that the program goes by tpEvento and not by the text.
QByteArray resEvento(const QString &chave, const QByteArray &tipo)
{
    return "<resEvento versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<cOrgao>35</cOrgao><CNPJ>22333444000190</CNPJ><chNFe>"
           + chave.toLatin1() + "</chNFe><dhEvento>2022-05-21T08:00:00-03:00</dhEvento><tpEvento>"
           + tipo
           + "</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
             "<dhRecbto>2022-05-21T08:00:05-03:00</dhRecbto><nProt>135220000000888</nProt>"
             "</resEvento>";
}

// The reply has two statuses: 128 for the lot and, inside it, cStat for the event. The callers
// vary the inner one. A protocol number is added for 135 alone, so replies with 573 or 650 come
// without one.
QByteArray retEnvEvento(const QString &chave, int cStat, const QByteArray &motivo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">"
           "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_1.4.0</verAplic><cOrgao>91</cOrgao>"
           "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
           "<retEvento versao=\"1.00\"><infEvento Id=\"ID891220000000001\"><tpAmb>2</tpAmb>"
           "<verAplic>AN_1.4.0</verAplic><cOrgao>91</cOrgao><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>"
           + chave.toLatin1()
           + "</chNFe><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
             "<dhRegEvento>2022-05-20T09:10:00-03:00</dhRegEvento>"
           + (cStat == 135 ? QByteArray("<nProt>891220000000001</nProt>") : QByteArray())
           + "</infEvento></retEvento></retEnvEvento></nfeResultMsg></soap12:Body>"
             "</soap12:Envelope>";
}

// Gives each test a folder of its own, named after suite and test. It needs a running test: gtest
// has no current test info outside of one, and the pointer would be null.
QString artifactDir()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QLatin1String(info->test_suite_name()) + QLatin1Char('.')
                        + QLatin1String(info->name());
    QDir().mkpath(dir);
    return dir;
}

// The artifact, and the run's own copy that the checks read: a run beside this one rewrites
// the artifact with its own certificate's signature.
QString keep(const QString &name, const QByteArray &bytes)
{
    QFile f(artifactDir() + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The second folder comes from KARDOMIR_TEST_TMP, or from the system's temporary folder when
    // that is not set. Runs that work side by side need different values to stay apart.
    const QString own = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                        + QStringLiteral("/artifacts/") + QLatin1String(info->test_suite_name())
                        + QLatin1Char('.') + QLatin1String(info->name());
    QDir().mkpath(own);
    QFile copy(own + QLatin1Char('/') + name);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    // The name of the run's own copy is returned, not that of the artifact. Both files are closed
    // as the function ends, so outside tools called afterwards read the complete bytes.
    return copy.fileName();
}

// python3-xmlschema, independent of libxml2: empty when the document is valid. With
// `detail`, the first detEvento of the document is checked against that schema too.
QString schemaErrors(const QString &file, const QString &schema, const QString &detail = {})
{
    const QString folder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/");
    // With -c the script sees the document as argv[1], the schema as argv[2] and the optional
    // detail schema as argv[3].
    QStringList args{
        QStringLiteral("-c"),
        QStringLiteral("import sys, xmlschema\n"
                       "import xml.etree.ElementTree as ET\n"
                       "xmlschema.XMLSchema(sys.argv[2]).validate(sys.argv[1])\n"
                       "if len(sys.argv) > 3:\n"
                       "    ns = '{http://www.portalfiscal.inf.br/nfe}'\n"
                       "    det = ET.parse(sys.argv[1]).getroot().find('.//' + ns + 'detEvento')\n"
                       "    xmlschema.XMLSchema(sys.argv[3]).validate(det)\n"),
        file, folder + schema};
    // The script tests for more than three entries in argv, so this argument must be left out
    // altogether when there is no detail schema; an empty one would be opened as a schema.
    if (!detail.isEmpty())
        args << folder + detail;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    // A Python traceback ends with the actual error, so the last 600 characters are the useful
    // part.
    return QString::fromUtf8(p.readAllStandardError()).right(600);
}

bool xmlsec1Verifies(const QString &file, const QString &pem, const char *element)
{
    QProcess tool;
    // Without a DTD xmlsec1 does not know that Id identifies the element, and the signature's
    // reference could not be resolved. The option names the attribute together with the namespace
    // and the element that carries it, infEvento or infNFe.
    tool.start(QStringLiteral("xmlsec1"),
               {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), pem,
                QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QLatin1String(element),
                file});
    tool.waitForFinished(30000);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class ManifestationTest : public ImportTest
{
protected:
    static const nfe::ssl::test::CompanyCertificates &certs()
    {
        return nfe::ssl::test::CompanyCertificates::get();
    }

    void SetUp() override
    {
        // The base comes first, because the folder, the module and the scripted dialogs used below
        // belong to it.
        ImportTest::SetUp();
        ASSERT_TRUE(certs().error.isEmpty()) << certs().error.toStdString();
        nfe::codes::registerNFeEventCodes();
        // This time zone object serves the whole process. A fixed -03:00 keeps the times in the
        // events independent of the machine, and TearDown sets it back.
        nfe::xml::InstanciaTimeZoneConf().SetModoDeteccao(
            nfe::xml::TTimeZoneModoDeteccao::tzManual);
        nfe::xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
        // Created before the component is configured, since its port has to go into the services
        // table.
        standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certs().servidorPem, certs().servidorKey, certs().caPem);
        fis = std::make_unique<nfe::services::TFisNFe>();
        auto &cfg = fis->Configuracoes();
        cfg.Geral().setSSLLib(nfe::services::TSSLLib::libOpenSSL);
        cfg.Geral().setSSLCryptLib(nfe::ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(nfe::ssl::xsLibXml2);
        cfg.Certificados().setArquivoPFX(certs().empresa.pfx);
        cfg.Certificados().setSenha(certs().empresa.password.toUtf8());
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = nfe::codes::TnfeTipoAmbiente::taHomologacao;
        cfg.WebServices().setArquivoCA(certs().caPem);
        cfg.WebServices().TimeZoneConf.SetModoDeteccao(nfe::xml::TTimeZoneModoDeteccao::tzManual);
        cfg.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        // Kept as a member because the download tests build the expected path of the saved note
        // from it.
        salvar = m_folder.filePath(QStringLiteral("salvar"));
        cfg.Arquivos().setPathSalvar(salvar);
        cfg.Arquivos().PathEvento = m_folder.filePath(QStringLiteral("eventos"));
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        QFile table(QStringLiteral(KARDOMIR_FIXTURES
                                   "/nfeimport/replies/FisNFeServicos-manifestacao.ini"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QByteArray text = table.readAll();
        text.replace("{PORT}", QByteArray::number(standin->port()));
        const QString services = m_folder.filePath(QStringLiteral("servicos.ini"));
        QFile out(services);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // Closed explicitly, so the text is on disk before the component is told to use the file.
        out.close();
        cfg.Arquivos().setIniServicos(services);
        // Pauses that the component takes through this hook cost no time in the tests.
        fis->Aguardar = [](int) {};

        // The company (C000004, CNPJ 11.222.333/0001-81) is the one of ImportTest.
        m_forms.add(nfeimport::Tfrmimporta_nfe::className(), [this](QWidget *owner) -> QDialog * {
            nfeimport::ImportServices s(*m_modulo);
            s.forms = &m_forms;
            s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime");
            return new nfeimport::Tfrmimporta_nfe(std::move(s), owner);
        });
    }

    void TearDown() override
    {
        // The window goes first, because it refers to the component and to the module that the
        // base takes down afterwards.
        window.reset();
        nfe::xml::InstanciaTimeZoneConf().SetModoDeteccao(
            nfe::xml::TTimeZoneModoDeteccao::tzSistema);
        ImportTest::TearDown();
    }

    // The window is built at the first call and reused for the rest of the test, so a test can
    // prepare rows and settings before it opens.
    TfrmManifestacao &form()
    {
        if (!window) {
            nfeimport::manifestation::ManifestationServices s(*m_modulo, *fis);
            s.forms = &m_forms;
            // The member is looked up at the time of the call, so a test may set m_runDialog after
            // the window exists. Without one the result is 0, which is QDialog::Rejected.
            s.runDialog = [this](QDialog &d) { return m_runDialog ? m_runDialog(d) : 0; };
            window = std::make_unique<TfrmManifestacao>(std::move(s));
            window->show();
        }
        return *window;
    }

    // A distribution reply, checked against its schema before the stand-in serves it.
    Reply distReply(const QByteArray &body, int delayMs = 0)
    {
        // The bare answer is what the schema describes, so it is checked before the SOAP envelope
        // is put around it. The counter gives the replies of one test different file names.
        const QString file = keep(QStringLiteral("retDistDFeInt-%1.xml").arg(++m_replies), body);
        EXPECT_EQ(schemaErrors(file, QStringLiteral("retDistDFeInt_v1.01.xsd")), QString());
        return Reply::with(200, soapDist(body), delayMs);
    }

    void storedRow(const QString &chave, const QString &sitConf, const QString &sitNF = "0")
    {
        // The row is dated today at midnight, which puts it inside the period that selectRow asks
        // for. SIT_CONF is the manifestation already on record and SIT_NF the situation of the
        // note.
        sql(QStringLiteral("insert into NOTAS_MANIFESTACAO (COD, CHAVE_NOTA, DATA_ENTRADA, "
                           "EMITENTE, VALOR_NF, TIPO_NF, SIT_NF, SIT_CONF) values (NEXT VALUE "
                           "FOR GEN_NOTAS_MANIFESTACAO, ?, ?, 'FORNECEDOR', 10, 'S', ?, ?)"),
            {chave, QDateTime(QDate::currentDate(), QTime(0, 0)), sitNF, sitConf});
    }

    QString column(const QString &chave, const QString &name)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the key is
        // bound. The result is trimmed so that padding does not disturb comparisons.
        return value(QStringLiteral("select %1 from NOTAS_MANIFESTACAO where CHAVE_NOTA = ?")
                         .arg(name),
                     {chave})
            .toString()
            .trimmed();
    }

    void selectRow(const QString &chave)
    {
        // The start is moved far back so that the stored row falls within the period. The row has
        // to be stored before this call, because the grid is filled by the query and not by the
        // insert.
        form().findChild<QDateEdit *>(QStringLiteral("EdtDataIni"))->setDate(QDate(2000, 1, 1));
        form().consultarPeriodo();
        auto *grid = form().findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
        // Column 4 holds the key. If no row matches, the selection stays as the query left it and
        // nothing is reported here.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 4)->text() == chave)
                grid->setCurrentCell(r, 0);
    }

    // Copies the requests of one path in the order they came in. It is a snapshot: after another
    // call of the window it has to be taken again.
    QList<kd::nfe::test::RecordedRequest> requestsTo(const QByteArray &path) const
    {
        QList<kd::nfe::test::RecordedRequest> out;
        for (const auto &r : standin->requests())
            if (r.path == path)
                out << r;
        return out;
    }

    // Members are destroyed in reverse order, so the window goes before the component it uses, and
    // the component before the server.
    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> standin;
    std::unique_ptr<nfe::services::TFisNFe> fis;
    std::unique_ptr<TfrmManifestacao> window;
    std::function<int(QDialog &)> m_runDialog;
    QString salvar;
    int m_replies = 0;
};

TEST_F(ManifestationTest, AFirstSynchronisationStoresTheSummariesWithTheNsuReached)
{
    // This answer stays in place for any number of requests, unlike answerOnce. It carries two
    // summaries and, as third document, an event about the first of them.
    standin->answer(
        kDistPath,
        distReply(
            retDist(138, 3, 3,
                    docZip(1, "resNFe_v1.01",
                           resNFe(kChave1.toLatin1(), "Distribuidora São João Ltda", "1234.565"))
                        + docZip(2, "resNFe_v1.01",
                                 resNFe(kChave2.toLatin1(), "Outro Fornecedor", "10.00"))
                        + docZip(3, "resEvento_v1.01", resEvento(kChave1, "210200")))));
    form().sincronizar();

    ASSERT_EQ(standin->requests().size(), 1);
    // A first run asks from NSU 0, written with fifteen digits, and gives the company's CNPJ
    // without punctuation.
    EXPECT_NE(standin->requests().front().body.indexOf(
                  "<CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000000</ultNSU>"),
              -1)
        << standin->requests().front().body.toStdString();
    // The event counts neither as a note nor as a manifestation: two notes are reported, and
    // SIT_CONF of the first stays 0.
    EXPECT_EQ(form().status(), QStringLiteral("Sincronização Finalizada! (1) Consultas Realizadas "
                                              "e ( 2 ) Notas Encontradas"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS_MANIFESTACAO")), 2);
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "0");
    EXPECT_EQ(column(kChave2, "SIT_CONF"), "0");
    EXPECT_EQ(column(kChave1, "EMITENTE"), "Distribuidora São João Ltda");
    EXPECT_EQ(column(kChave1, "TIPO_NF"), "S");
    EXPECT_EQ(column(kChave1, "SIT_NF"), "0");
    EXPECT_EQ(column(kChave1, "CNPJ_EMI"), "22333444000190");
    // The value is rounded half up to cents: 1234.565 becomes 1234.57.
    EXPECT_DOUBLE_EQ(
        value("select VALOR_NF from NOTAS_MANIFESTACAO where CHAVE_NOTA = ?", {kChave1})
            .value<double>(),
        1234.57);
    EXPECT_EQ(value("select DATA_ENTRADA from NOTAS_MANIFESTACAO where CHAVE_NOTA = ?", {kChave1})
                  .toDate(),
              QDate(2022, 5, 19));
    EXPECT_NE(column(kChave1, "COD"), column(kChave2, "COD"));
    // The next run will start from this NSU, the one reached by the answer.
    EXPECT_EQ(value("select ULTNSU from C000001").toString().trimmed(), "000000000000003");
    EXPECT_FALSE(m_modulo->EMSincronizacaoMani);
    EXPECT_TRUE(form().findChild<QWidget *>(QStringLiteral("pnlBotoes"))->isEnabled());

    // The period query shows them by their issue date, both ends included.
    auto *grid = form().findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
    // Start and end on the issue date itself: both rows must appear, which shows that the limits
    // belong to the period. One day later neither does.
    form().findChild<QDateEdit *>(QStringLiteral("EdtDataIni"))->setDate(QDate(2022, 5, 19));
    form().findChild<QDateEdit *>(QStringLiteral("EdtDataFin"))->setDate(QDate(2022, 5, 19));
    form().consultarPeriodo();
    EXPECT_EQ(grid->rowCount(), 2);
    form().findChild<QDateEdit *>(QStringLiteral("EdtDataIni"))->setDate(QDate(2022, 5, 20));
    form().findChild<QDateEdit *>(QStringLiteral("EdtDataFin"))->setDate(QDate(2022, 5, 30));
    form().consultarPeriodo();
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(ManifestationTest, TheRunGoesOnWhileTheServiceHasMoreAndStopsAtNothingNew)
{
    // A starting point other than zero shows that the first request uses the stored NSU.
    sql(QStringLiteral("update C000001 set ULTNSU = '000000000000040'"));
    standin->answerOnce(
        kDistPath, distReply(retDist(138, 41, 42,
                                     docZip(41, "resNFe_v1.01",
                                            resNFe(kChave1.toLatin1(), "Fornecedor", "5.00")))));
    // This answer claims that there are documents up to 99, yet the next one brings nothing. The
    // empty answer must end the run, whatever maxNSU had promised.
    standin->answerOnce(
        kDistPath, distReply(retDist(138, 42, 99,
                                     docZip(42, "resNFe_v1.01",
                                            resNFe(kChave2.toLatin1(), "Fornecedor", "6.00")))));
    standin->answer(kDistPath, distReply(retDist(137, 42, 42)));
    // The window's clock is replaced, so the waiting hour can be tested without waiting.
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 15));
    form().sincronizacao().agora = [&now] { return now; };
    form().sincronizar();

    const auto sent = requestsTo(kDistPath);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_NE(sent[0].body.indexOf("<ultNSU>000000000000040</ultNSU>"), -1);
    EXPECT_NE(sent[1].body.indexOf("<ultNSU>000000000000041</ultNSU>"), -1);
    EXPECT_NE(sent[2].body.indexOf("<ultNSU>000000000000042</ultNSU>"), -1);
    EXPECT_EQ(form().status(), QStringLiteral("Sincronização Finalizada! (3) Consultas Realizadas "
                                              "e ( 2 ) Notas Encontradas"));
    // The moment of the empty answer is stored with the company, and the waiting time is counted
    // from it.
    EXPECT_EQ(value("select ULTNSU_DATA from C000001").toDateTime(), now);

    // Within the hour the service is not asked again.
    form().sincronizar();
    // Still three requests: the second call ends before the network. 10:15 plus one hour gives the
    // 11:15 in the message.
    EXPECT_EQ(requestsTo(kDistPath).size(), 3);
    EXPECT_EQ(
        form().status(),
        QStringLiteral("Nenhum documento novo. Aguarde até 11:15 para sincronizar novamente."));
    // One second past the hour, at 11:15:01, the service may be asked again.
    const QDateTime later = now.addSecs(3601);
    form().sincronizacao().agora = [&later] { return later; };
    form().sincronizar();
    EXPECT_EQ(requestsTo(kDistPath).size(), 4);
}

TEST_F(ManifestationTest, AServiceThatAlwaysHasMoreIsAskedElevenTimes)
{
    // maxNSU always ahead: the run ends at its limit, every answer kept.
    standin->answer(kDistPath, distReply(retDist(138, 5, 900)));
    // The same answer comes back each time, so the NSU stays at 5 with 900 still ahead and only
    // the limit on queries can end the run.
    form().sincronizar();
    EXPECT_EQ(requestsTo(kDistPath).size(), 11);
    EXPECT_EQ(form().status(), QStringLiteral("Sincronização Finalizada! (11) Consultas "
                                              "Realizadas e ( 0 ) Notas Encontradas"));
}

TEST_F(ManifestationTest, ARefusedAnswerEndsTheRunAndKeepsTheAnswersBefore)
{
    standin->answerOnce(
        kDistPath, distReply(retDist(138, 7, 9,
                                     docZip(7, "resNFe_v1.01",
                                            resNFe(kChave1.toLatin1(), "Fornecedor", "5.00")))));
    // The first answer said 7 of 9, so the run asks again and meets the refusal there. What the
    // first one brought is stored on its own and must survive the error.
    standin->answer(kDistPath, distReply(retDist(656, 7, 9)));
    form().sincronizar();
    EXPECT_TRUE(form().status().startsWith(QStringLiteral("Erro na Sincronização... ")))
        << form().status().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS_MANIFESTACAO")), 1);
    EXPECT_EQ(value("select ULTNSU from C000001").toString().trimmed(), "000000000000007");
    // The flag must be cleared after an error too, because a synchronisation called while it is
    // set does nothing.
    EXPECT_FALSE(m_modulo->EMSincronizacaoMani);
    EXPECT_TRUE(form().findChild<QWidget *>(QStringLiteral("pnlBotoes"))->isEnabled());
}

TEST_F(ManifestationTest, TheWindowLivesWhileTheServiceTakesItsTime)
{
    // The answer takes three seconds, long enough for the timer to fire about thirty times if the
    // window keeps handling events.
    standin->answer(kDistPath, distReply(retDist(137, 0, 0), 3000));
    int ticks = 0;
    bool pressedDuringRun = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 3) {
            // A second press while the run goes on does nothing.
            pressedDuringRun = m_modulo->EMSincronizacaoMani;
            form().sincronizar();
        }
    });
    timer.start(100);
    form().sincronizar();
    timer.stop();
    // Ten ticks of the possible thirty leave room for a slow machine; a blocking call would leave
    // almost none.
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(pressedDuringRun);
    EXPECT_EQ(requestsTo(kDistPath).size(), 1);
}

TEST_F(ManifestationTest, KnownKeysFollowTheirSituationAndKeepTheirManifestation)
{
    // Both notes already have a manifestation, 4 and 1, which the answer must not overwrite.
    storedRow(kChave1, "4");
    storedRow(kChave2, "1");
    // The two ways in which a note's situation changes: for the first key an event of type 110111,
    // for the second a new summary whose last argument is 3. Both end as SIT_NF 2.
    standin->answer(
        kDistPath,
        distReply(retDist(138, 12, 12,
                          docZip(11, "resEvento_v1.01", resEvento(kChave1, "110111"))
                              + docZip(12, "resNFe_v1.01",
                                       resNFe(kChave2.toLatin1(), "Fornecedor", "6.00", 3)))));
    form().sincronizar();
    EXPECT_EQ(column(kChave1, "SIT_NF"), "2");
    EXPECT_EQ(column(kChave2, "SIT_NF"), "2");
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "4");
    EXPECT_EQ(column(kChave2, "SIT_CONF"), "1");
    // A summary for a known key updates its row and adds none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS_MANIFESTACAO")), 2);
}

TEST_F(ManifestationTest, AcknowledgementIsOneSignedEventAtTheNationalEnvironment)
{
    storedRow(kChave1, "0");
    selectRow(kChave1);
    standin->answer(
        kEventPath,
        Reply::with(200, retEnvEvento(kChave1, 135, "Evento registrado e vinculado a NF-e")));
    form().enviarManifestacao();

    const auto sent = requestsTo(kEventPath);
    ASSERT_EQ(sent.size(), 1);
    const QByteArray body = sent.front().body;
    // The lot is cut out of the SOAP body so that it can be checked as a document of its own. The
    // 12 is the length of the closing tag, which has to be part of it.
    const qsizetype from = body.indexOf("<envEvento");
    const qsizetype to = body.indexOf("</envEvento>");
    ASSERT_GE(from, 0);
    const QByteArray lot = body.mid(from, to + 12 - from);
    EXPECT_NE(lot.indexOf("<cOrgao>91</cOrgao>"), -1) << lot.toStdString();
    EXPECT_NE(lot.indexOf("<tpEvento>210210</tpEvento>"), -1);
    EXPECT_NE(lot.indexOf("<CNPJ>11222333000181</CNPJ>"), -1);
    // The Id is made of ID, the event type, the 44 digits of the key and the sequence as two
    // digits.
    EXPECT_NE(lot.indexOf("Id=\"ID210210" + kChave1.toLatin1() + "01\""), -1);
    // The space after the name keeps the search to the opening tag of evento itself.
    EXPECT_EQ(lot.count("<evento "), 1);
    const QString file = keep(QStringLiteral("envEvento.xml"), lot);
    EXPECT_EQ(schemaErrors(file, QStringLiteral("envEvento_v1.00.xsd"),
                           QStringLiteral("e210210_v1.00.xsd")),
              QString());
    // Put beside the artifact so that its signature can be checked later with the certificate that
    // made it.
    QFile::copy(certs().empresa.pem, artifactDir() + QStringLiteral("/certificado.pem"));
    EXPECT_TRUE(xmlsec1Verifies(file, certs().empresa.pem, "infEvento"));

    EXPECT_EQ(form().status(), QStringLiteral("Evento associado a nota com sucesso..."));
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "4");
}

TEST_F(ManifestationTest, EachAnswerOfTheEventDecidesTheRow)
{
    // One row per answer: the choice in the opMani list, the status and reason the authority
    // returns, and what the row and the status line must then show.
    struct Case
    {
        const char *name;
        int opMani;
        int cStat;
        QByteArray motivo;
        QString sitConf;
        QString status;
    };
    // The list position is not the code stored: positions 0, 1, 2 and 3 become SIT_CONF 4, 1, 3
    // and 2. Status 573 is taken as success because the event is already registered, while 650
    // leaves the row at 0.
    const Case cases[] = {
        {"duplicate counts as done", 0, 573, "Rejeicao: Duplicidade de Evento", "4",
         "Evento associado a nota com sucesso..."},
        {"confirmation", 1, 135, "Evento registrado", "1",
         "Evento associado a nota com sucesso..."},
        {"not done", 2, 135, "Evento registrado", "3", "Evento associado a nota com sucesso..."},
        {"unknown", 3, 135, "Evento registrado", "2", "Evento associado a nota com sucesso..."},
        {"refused", 0, 650, "Rejeicao: Evento nao atende o Schema", "0",
         "ERRO : 650 - Rejeicao: Evento nao atende o Schema"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window is the same for all cases, so the table is emptied and the row chosen again
        // to start each one from SIT_CONF 0.
        sql(QStringLiteral("delete from NOTAS_MANIFESTACAO"));
        storedRow(kChave1, "0");
        selectRow(kChave1);
        form().findChild<QComboBox *>(QStringLiteral("opMani"))->setCurrentIndex(c.opMani);
        // Only this choice asks the clerk for a reason. The text has 27 characters, within the 15
        // to 255 allowed.
        if (c.opMani == 2)
            m_script.answerText(QStringLiteral("Mercadoria nao foi entregue"));
        standin->answer(kEventPath, Reply::with(200, retEnvEvento(kChave1, c.cStat, c.motivo)));
        form().enviarManifestacao();
        EXPECT_EQ(form().status(), c.status);
        EXPECT_EQ(column(kChave1, "SIT_CONF"), c.sitConf);
    }
    // Requests add up over the cases: index 2 is the third case, the one with a reason, and the
    // last is the refused acknowledgement, which must not carry one.
    const QByteArray last = requestsTo(kEventPath).last().body;
    EXPECT_NE(requestsTo(kEventPath)[2].body.indexOf("<xJust>Mercadoria nao foi entregue</xJust>"),
              -1);
    EXPECT_EQ(last.indexOf("<xJust>"), -1);
}

TEST_F(ManifestationTest, ANotDoneOperationWithoutAReasonSendsNothing)
{
    storedRow(kChave1, "0");
    selectRow(kChave1);
    form().findChild<QComboBox *>(QStringLiteral("opMani"))->setCurrentIndex(2);
    // Five characters are below the minimum of 15, so a message follows that needs an Ok. The
    // second attempt cancels the question itself.
    m_script.answerText(QStringLiteral("curta"));
    m_script.answer(dialogs::Button::Ok);
    form().enviarManifestacao();
    m_script.reject();
    form().enviarManifestacao();
    EXPECT_TRUE(standin->requests().isEmpty());
    // Call 0 is the question for the reason, call 1 the message about its length.
    EXPECT_EQ(m_script.calls()[1].text,
              QStringLiteral("A justificativa deve ter de 15 a 255 caracteres."));
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "0");
}

// "Enviar Manifestação" with no note chosen, with the authority out of reach and without a
// certificate: each time the clerk reads what happened and what to do, never the library.
TEST_F(ManifestationTest, NoNoteChosenNoNetworkOrNoCertificateAreSaidInTheClerksWords)
{
    // The answer has to be queued before the call, since the message box opens inside it. The
    // calls add up over the test, hence the sizes 1, 2 and 3.
    m_script.answer(dialogs::Button::Ok);
    form().enviarManifestacao();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Escolha na lista a nota que vai receber a manifestação."));

    storedRow(kChave1, "0");
    selectRow(kChave1);
    // A note is chosen by now, so the missing certificate is the one thing that can stop the
    // sending.
    fis->Configuracoes().Certificados().setArquivoPFX(QString());
    m_script.answer(dialogs::Button::Ok);
    form().enviarManifestacao();
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("O certificado digital da empresa não está configurado")))
        << m_script.calls().last().text.toStdString();

    // The certificate is put back, which leaves the unreachable server as the only obstacle.
    fis->Configuracoes().Certificados().setArquivoPFX(certs().empresa.pfx);
    standin.reset(); // nothing listens on the authority's port any more
    m_script.answer(dialogs::Button::Ok);
    form().enviarManifestacao();
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("Não foi possível falar com a SEFAZ (Ambiente Nacional)")))
        << m_script.calls().last().text.toStdString();
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "0");

    // The synchronisation says the same in its status line.
    form().sincronizar();
    EXPECT_EQ(form().status(),
              QStringLiteral("Erro na Sincronização... Não foi possível falar com a SEFAZ "
                             "(Ambiente Nacional): confira a conexão com a internet e tente de "
                             "novo em alguns minutos."));
}

class DownloadTest : public ManifestationTest
{
protected:
    // The fixture note with an accented issuer, signed by the company certificate.
    QByteArray signedProcNFe()
    {
        QFile in(unsignedFixture());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray xml = in.readAll();
        // Replaced before signing: a change inside infNFe afterwards would break the signature.
        // The accents make an encoding slip on the way visible.
        xml.replace("<xNome>FORNECEDOR NOVO DE TESTE LTDA</xNome>",
                    "<xNome>FORNECEDOR SÃO JOÃO AÇÚCAR LTDA</xNome>");
        // Only the NFe element is handed over for signing. The 6 is the length of its closing tag,
        // and what surrounds the element is put back unchanged.
        const qsizetype from = xml.indexOf("<NFe ");
        const qsizetype to = xml.indexOf("</NFe>") + 6;
        QByteArray signedNFe = fis->SSL().Assinar(xml.mid(from, to - from), QStringLiteral("NFe"),
                                                  QStringLiteral("infNFe"));
        // An XML declaration may stand only at the very start of a document, so one that comes
        // with the signed part is cut off before it goes back inside.
        if (signedNFe.startsWith("<?xml"))
            signedNFe = signedNFe.mid(signedNFe.indexOf("?>") + 2).trimmed();
        return xml.left(from) + signedNFe + xml.mid(to);
    }

    QString downloadedFile() const
    {
        // The folder 202612 is the fixture note's month of emission, December 2026.
        return salvar + QStringLiteral("/202612/Down/") + kKey + QStringLiteral("-nfe.xml");
    }
};

TEST_F(DownloadTest, OnlyAnAcknowledgedNoteIsDownloaded)
{
    // The three states that must be turned away; the tests below download with 4 and with 1.
    for (const char *state : {"0", "2", "3"}) {
        SCOPED_TRACE(state);
        sql(QStringLiteral("delete from NOTAS_MANIFESTACAO"));
        storedRow(kKey, QString::fromLatin1(state));
        selectRow(kKey);
        form().downloadXml();
        EXPECT_EQ(form().status(),
                  QStringLiteral("Você precisa primeiro Manifestar ciência de operação!"));
    }
    // The check has to come before both the network and the dialog that asks where to save.
    EXPECT_TRUE(standin->requests().isEmpty());
    EXPECT_TRUE(m_script.calls().isEmpty()) << "no save dialog";
}

TEST_F(DownloadTest, TheNoteIsKeptAsReceivedAndImportedFromThatFile)
{
    const QByteArray proc = signedProcNFe();
    const QString original = keep(QStringLiteral("procNFe-enviado.xml"), proc);
    QFile::copy(certs().empresa.pem, artifactDir() + QStringLiteral("/certificado.pem"));
    // Proves that the signature is valid before the download, so a failure further down can be put
    // down to the way through the program.
    ASSERT_TRUE(xmlsec1Verifies(original, certs().empresa.pem, "infNFe"));
    standin->answer(kDistPath, distReply(retDist(138, 0, 0, docZip(77, "procNFe_v4.00", proc))));
    storedRow(kKey, "4");
    selectRow(kKey);
    // The name is given without an extension; the program adds .xml, as the check of the copy
    // shows.
    const QString copy = m_folder.filePath(QStringLiteral("copia"));
    m_script.answerText(copy);
    form().downloadXml();

    // The note is asked for by its key, not by NSU, and with a single request.
    ASSERT_EQ(requestsTo(kDistPath).size(), 1);
    EXPECT_NE(requestsTo(kDistPath).front().body.indexOf("<consChNFe><chNFe>" + kKey.toLatin1()),
              -1);
    EXPECT_EQ(form().status(), QStringLiteral("Documento localizado"));
    QFile saved(downloadedFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << downloadedFile().toStdString();
    const QByteArray bytes = saved.readAll();
    // Compared byte for byte: the file must be what the authority sent, not XML that was parsed
    // and written again.
    EXPECT_EQ(bytes, proc);
    EXPECT_NE(bytes.indexOf("FORNECEDOR SÃO JOÃO AÇÚCAR LTDA"), -1);
    const QString kept = keep(QStringLiteral("procNFe-baixado.xml"), bytes);
    EXPECT_TRUE(xmlsec1Verifies(kept, certs().empresa.pem, "infNFe"));
    EXPECT_FALSE(fis->Configuracoes().WebServices().Visualizar);
    EXPECT_TRUE(fis->Configuracoes().Geral().Salvar) << "restored after the call";
    QFile copied(copy + QStringLiteral(".xml"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), proc);

    // Present already: no second query, the dialog still offered.
    m_script.reject();
    form().downloadXml();
    EXPECT_EQ(requestsTo(kDistPath).size(), 1);

    QString shownKey;
    // Takes the place of the modal loop. The window is shown, pending events run so that its
    // fields are filled, the key is read, and Rejected closes it without importing.
    m_runDialog = [&shownKey](QDialog &d) {
        d.show();
        QCoreApplication::processEvents();
        if (auto *eid = d.findChild<QLineEdit *>(QStringLiteral("eid")))
            shownKey = eid->text();
        return int(QDialog::Rejected);
    };
    form().importarNota();
    EXPECT_EQ(shownKey, kKey);

    // The copy saved by the clerk still exists, so this shows that the import relies on the
    // component's own file.
    QFile::remove(downloadedFile());
    shownKey.clear();
    m_script.answer(dialogs::Button::Ok);
    form().importarNota();
    // The import window must not have been opened at all; shownKey was cleared for that.
    EXPECT_TRUE(shownKey.isEmpty());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O arquivo XML para importação esta ausente."));
}

TEST_F(DownloadTest, ARefusedDownloadIsShownAndChangesNothing)
{
    // State 1 allows the download, so the refusal here comes from the service and not from the
    // check of the state.
    standin->answer(kDistPath, distReply(retDist(656, 0, 0)));
    storedRow(kKey, "1");
    selectRow(kKey);
    m_script.answer(dialogs::Button::Ok);
    form().downloadXml();
    EXPECT_FALSE(QFileInfo::exists(downloadedFile()));
    ASSERT_EQ(m_script.calls().size(), 1) << "the error box, no save dialog";
    EXPECT_EQ(m_script.calls().front().title, QStringLiteral("Erro"));
    // The setting has to be on again after a failed download as well, not only after a good one.
    EXPECT_TRUE(fis->Configuracoes().Geral().Salvar);
    EXPECT_EQ(column(kKey, "SIT_CONF"), "1");
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(ManifestationTest, OpeningLoadsTheCompanyAndTheSettingsUnlessARunGoesOn)
{
    struct Case
    {
        const char *name;
        bool running;
        bool raises;
        int loads;
        QStringList messages;
    };
    // In the last case the loading would throw, but it must not even be tried while a run goes on,
    // so no message is expected.
    const Case cases[] = {
        {"settings loaded", false, false, 1, {}},
        {"settings refused", false, true, 1, {QStringLiteral("Erro ao buscar os parâmetros")}},
        {"during a run", true, true, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_script.clear();
        if (!c.messages.isEmpty())
            m_script.answer(dialogs::Button::Ok);
        m_modulo->EMSincronizacaoMani = c.running;
        // Emptied so that each opening has to fetch the company again, which happens during a run
        // too.
        m_modulo->sCNPJEmpresa.clear();
        int loads = 0;
        // The window is built here and not through form(), because each case needs its own loading
        // function and a fresh opening.
        nfeimport::manifestation::ManifestationServices s(*m_modulo, *fis);
        s.iniciaNFe = [&](nfe::services::TFisNFe &) {
            ++loads;
            if (c.raises)
                throw std::runtime_error("ini");
        };
        TfrmManifestacao opened(std::move(s));
        opened.show();
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(m_modulo->sCNPJEmpresa, kCnpjLoja);
        QStringList shown;
        for (const auto &call : m_script.calls())
            shown << call.text;
        EXPECT_EQ(shown, c.messages);
        // A failure to load the settings is reported, but the window still opens.
        EXPECT_TRUE(opened.isVisible());
        EXPECT_LE(opened.width(), 1366);
        EXPECT_LE(opened.height(), 768);
    }
    // The last case leaves the flag set, and a synchronisation would then be ignored.
    m_modulo->EMSincronizacaoMani = false;
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(ManifestationTest, ALotTheAuthorityDidNotProcessIsShownAndChangesNothing)
{
    storedRow(kChave1, "0");
    selectRow(kChave1);
    // Only the status of the lot changes; the event inside still says 135. A program that read the
    // inner status alone would wrongly record the acknowledgement.
    const QByteArray notProcessed = QByteArray(retEnvEvento(kChave1, 135, "x"))
                                        .replace("<cStat>128</cStat>", "<cStat>580</cStat>");
    standin->answer(kEventPath, Reply::with(200, notProcessed));
    m_script.answer(dialogs::Button::Ok);
    form().enviarManifestacao();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().front().title, QStringLiteral("Erro"));
    EXPECT_EQ(column(kChave1, "SIT_CONF"), "0");
    // The component must be idle again after the error, ready for the next operation.
    EXPECT_TRUE(fis->Status() == nfe::codes::TStatusFisNFe::stIdle);
}

} // namespace
} // namespace kd::testing
