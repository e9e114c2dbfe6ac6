/*
 * Runs the status service from envelope to parsed reply, with the OnTransmit hook in place of the
 * network. The hook records each request and answers with respostaSimulada, which a test may alter
 * before calling Executar. Results are then read from the service, the saved files, the log hook
 * or the raised exception. The clock is replaced through Agora wherever a time stamp matters.
 */
#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QRegularExpression>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;

namespace {

// The frame without a network: OnTransmit answers with a reply of the fixtures.
class CallFrame : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first, because the lines below change the component it provides.
        StandinTest::SetUp();
        fis->Configuracoes().Certificados().setArquivoPFX(QString());
        // Captures the fixture and reads the reply at call time, so a test can still change
        // respostaSimulada after SetUp.
        fis->OnTransmit = [this](const QByteArray &dados, const QString &url, const QString &,
                                 const QString &, QByteArray &resposta, int &http, int &interno) {
            enviados.append(dados);
            urls.append(url);
            resposta = respostaSimulada;
            // HTTP 200 with internal error 0 reports a successful transmission, leaving the
            // outcome to the content of the reply.
            http = 200;
            interno = 0;
        };
        respostaSimulada = reply(QStringLiteral("status-107.xml"));
    }

    QByteArray respostaSimulada;
    QList<QByteArray> enviados;
    QStringList urls;
};

// A service that saves nothing.
class StatusSemArquivos : public TNFeStatusServico
{
public:
    using TNFeStatusServico::TNFeStatusServico;
    void Clear() override
    {
        // The base runs first, so that any file endings it sets are gone afterwards; the opposite
        // order could bring them back.
        TNFeStatusServico::Clear();
        ArqEnv.clear();
        ArqResp.clear();
    }
};

TEST_F(CallFrame, TheEnvelopeCarriesAHeaderOnlyWithAHeaderElement)
{
    TNFeStatusServico &s = status();
    // MontarEnvelope is called directly, without Executar, so the fields it draws on are filled by
    // hand.
    s.Servico = QStringLiteral("urn:servico");
    s.DadosMsg = "<pedido/>";
    s.VersaoServico = QStringLiteral("3.10");
    s.MontarEnvelope();
    const QByteArray inicio
        = "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
    EXPECT_EQ(s.EnvelopeSoap,
              inicio
                  + "<soap12:Header><nfeCabecMsg xmlns=\"urn:servico\"><cUF>35</cUF>"
                    "<versaoDados>3.10</versaoDados></nfeCabecMsg></soap12:Header>"
                    "<soap12:Body><nfeDadosMsg xmlns=\"urn:servico\"><pedido/></nfeDadosMsg>"
                    "</soap12:Body></soap12:Envelope>");
    // Without a header element the whole soap12:Header is dropped, not left empty, and the second
    // build replaces the first envelope instead of adding to it.
    s.HeaderElement.clear();
    s.MontarEnvelope();
    EXPECT_EQ(s.EnvelopeSoap, inicio
                                  + "<soap12:Body><nfeDadosMsg xmlns=\"urn:servico\"><pedido/>"
                                    "</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

TEST_F(CallFrame, EachSavedFileTakesItsOwnTimeStamp)
{
    QDateTime relogio(QDate(2026, 12, 17), QTime(10, 20, 30));
    // Each reading moves the clock on by one second, so the first one yields 10:20:31. Four files
    // stamped 31 to 34 show one reading per file, in the order they are saved.
    fis->Agora = [&relogio] { return relogio = relogio.addSecs(1); };
    EXPECT_TRUE(status().Executar());
    EXPECT_EQ(arquivosSalvos(), (QStringList{QStringLiteral("20261217102031-ped-sta.xml"),
                                             QStringLiteral("20261217102032-ped-sta-soap.xml"),
                                             QStringLiteral("20261217102033-sta.xml"),
                                             QStringLiteral("20261217102034-sta-soap.xml")}));
    // The saved SOAP request must match, byte for byte, what the transmit hook received.
    EXPECT_EQ(readFile(artefatos + QStringLiteral("/20261217102032-ped-sta-soap.xml")),
              enviados.first());
}

TEST_F(CallFrame, NothingIsSavedWithoutFileEndings)
{
    // Built directly on the component, since status() would not give the subclass with its emptied
    // endings.
    StatusSemArquivos s(*fis);
    EXPECT_TRUE(s.Executar());
    EXPECT_TRUE(arquivosSalvos().isEmpty());
}

TEST_F(CallFrame, AnEmptyLogLineReachesNoHookAndVisualizarShowsTheSummary)
{
    int linhas = 0;
    fis->OnGerarLog = [&linhas](const QString &, bool &) { ++linhas; };
    // An empty line is dropped before the hook, so the counter stays at zero.
    status().RegistrarLog(QString(), true);
    EXPECT_EQ(linhas, 0);

    fis->Configuracoes().WebServices().Visualizar = true;
    // Has to be alive before Executar, as it answers the dialog that Visualizar opens; one answer
    // is queued for the single expected call.
    kd::dialogs::ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    EXPECT_TRUE(status().Executar());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_TRUE(script.calls().first().text.contains(QStringLiteral("Status Código: 107\r\n")));
    EXPECT_EQ(linhas, 2); // "Inicio TNFeStatusServico" and the summary
}

TEST_F(CallFrame, AnUnreadableReplyRaisesTheServiceTextAndTheCause)
{
    // Transmission still reports HTTP 200, so the failure comes from reading the reply. The
    // message joins the service text, the cause and the raw reply.
    respostaSimulada = "<html>gateway</html>";
    try {
        status().Executar();
        ADD_FAILURE() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante "
                                 "tente novamente.\nErro ao obter resposta do webservice.\n"
                                 "<html>gateway</html>"));
    }
    // The component returns to idle even when the call ends in an exception.
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);

    // A log hook that takes the error turns it into a false result.
    fis->OnGerarLog = [](const QString &msg, bool &tratado) {
        tratado = msg.startsWith("ERRO: ");
    };
    EXPECT_FALSE(status().Executar());
}

TEST_F(CallFrame, TheVirtualAuthoritysReceiptTimeIsCorrectedBehindItsHostSetting)
{
    struct Caso
    {
        const char *nome;
        const char *uf;
        const char *host;
        int horaEsperada;
    };
    // The reply says 10:20:30 in all rows. Only the RS setting together with a host moves it back
    // one hour, to 09:20:30; SP keeps 10 although a host is set.
    const Caso casos[] = {
        {"RS authority, host set", "RS", "127.0.0.1", 9},
        {"RS authority, no host set", "RS", "", 10},
        {"another authority", "SP", "sefazrs.rs.gov.br", 10},
    };
    fis->Agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(11, 21, 30)); };
    // The reply names code 43 in every row, so the differences between rows come from the settings
    // alone.
    respostaSimulada.replace("<cUF>35</cUF>", "<cUF>43</cUF>");
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        fis->Configuracoes().WebServices().setUF(QString::fromLatin1(caso.uf));
        fis->Configuracoes().WebServices().HostAutorizadorVirtualRS = QString::fromLatin1(
            caso.host);
        EXPECT_TRUE(status().Executar());
        EXPECT_EQ(status().dhRecbto,
                  document::DateTime::fromDateTime(2026, 12, 17, caso.horaEsperada, 20, 30));
    }
}

TEST_F(CallFrame, ANoReceiptTimeLeavesTheLogLineEmpty)
{
    // The call still succeeds without this element, and the log keeps its label with nothing after
    // it.
    respostaSimulada.replace("<dhRecbto>2026-12-17T10:20:30-03:00</dhRecbto>", "");
    EXPECT_TRUE(status().Executar());
    EXPECT_TRUE(
        status().TextoLog().contains(QStringLiteral("\r\nRecebimento: \r\nTempo Médio: 3\r\n")));
}

TEST_F(CallFrame, AnInternalErrorOfTheTransmitHookFailsTheCall)
{
    // Replaces the hook from SetUp and leaves the reply and HTTP status untouched; the nonzero
    // internal error alone must fail the call.
    fis->OnTransmit = [](const QByteArray &, const QString &, const QString &, const QString &,
                         QByteArray &, int &, int &interno) { interno = 12; };
    try {
        status().Executar();
        ADD_FAILURE() << "no exception";
    } catch (const EFisDFeException &e) {
        // Compares only the end, where the cause follows the service text.
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("\nErro ao Transmitir")));
    }
}

TEST_F(CallFrame, AMissingAddressStopsTheCallBeforeAnythingIsBuilt)
{
    fis->Configuracoes().WebServices().setUF(QStringLiteral("AC"));
    EXPECT_THROW(status().Executar(), EFisDFeException);
    // The transmit hook records every request it gets, so an empty list proves that nothing was
    // sent.
    EXPECT_TRUE(enviados.isEmpty());
}

} // namespace
