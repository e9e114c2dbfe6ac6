#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "testcertificates.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <vector>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;

namespace {

// An answer is registered under this path, which must be the one the services table gives for SP
// at layout 4.00; a request to another path would not get the prepared reply.
const QByteArray caminho400 = "/ws/NFeStatusServico4.asmx";

// The posted body is compared with this byte for byte, so the XML declaration, the order of the
// namespaces and the lack of line breaks all matter. The 2 and the 35 follow from the fixture's
// settings, homologation and SP.
const QByteArray envelope400
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
      "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
      "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
      "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body>"
      "</soap12:Envelope>";

using StatusServico = StandinTest;

TEST_F(StatusServico, InOperationAt400PostsTheEnvelopeWithTheCertificateAndReadsTheReply)
{
    standin->answer(caminho400, Reply::with(200, reply(QStringLiteral("status-107.xml"))));
    fis->Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    std::vector<codes::TStatusFisNFe> estados;
    fis->OnStatusChange = [&](TFisNFe &sender) { estados.push_back(sender.Status()); };

    EXPECT_TRUE(status().Executar());

    const auto pedidos = standin->requests();
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(pedidos.size(), 1);
    const kd::nfe::test::RecordedRequest &pedido = pedidos.first();
    EXPECT_EQ(pedido.method, "POST");
    // The subject is the one the server received in the handshake, which shows that the company
    // certificate was presented and not merely loaded.
    EXPECT_TRUE(pedido.clientSubject.contains(QStringLiteral("EMPRESA TESTE LTDA:11222333000181")))
        << pedido.clientSubject.toStdString();
    EXPECT_EQ(pedido.body, envelope400);
    EXPECT_EQ(pedido.header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
    // libcurl adds a Content-Type of its own to a POST unless it is given one. A count of 1 shows
    // that the service's value took its place and was not sent beside it.
    EXPECT_EQ(pedido.headerCount("Content-Type"), 1);
    EXPECT_EQ(pedido.header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(pedido.header("Accept-Charset"), "utf-8");
    // libcurl may put Expect: 100-continue on a POST by itself, which makes the client pause for
    // an interim answer; none may go out here.
    EXPECT_EQ(pedido.headerCount("Expect"), 0);

    EXPECT_EQ(status().cStat, 107);
    EXPECT_EQ(status().xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(status().versao, QStringLiteral("4.00"));
    EXPECT_EQ(status().TMed, 3);
    EXPECT_EQ(status().dhRecbto, document::DateTime::fromDateTime(2026, 12, 17, 10, 20, 30));
    // With AjustaAguardaConsultaRet on, the reply's mean time of 3 seconds becomes the wait before
    // a query, in milliseconds: 3 x 1000 = 3000.
    EXPECT_EQ(fis->Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    // The handler is called on entering the service and again on the return to idle, so two states
    // in this order are the whole sequence.
    EXPECT_EQ(estados, (std::vector{codes::TStatusFisNFe::stNFeStatusServico,
                                    codes::TStatusFisNFe::stIdle}));

    const QStringList arquivos = arquivosSalvos();
    const QRegularExpression nome(QStringLiteral("^\\d{14}-(ped-sta|sta)(-soap)?\\.xml$"));
    ASSERT_EQ(arquivos.size(), 4) << arquivos.join(' ').toStdString();
    for (const QString &arquivo : arquivos)
        EXPECT_TRUE(nome.match(arquivo).hasMatch()) << arquivo.toStdString();
    // The pattern ends in -sta.xml right after the fourteen digits, which leaves out both the
    // ped-sta file and the ones with -soap; the remaining file holds the bare reply.
    const QString resposta
        = artefatos + QLatin1Char('/')
          + arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}-sta\\.xml$"))).first();
    EXPECT_TRUE(readFile(resposta).contains("<cStat>107</cStat>"));
}

// A lot of notes or a distribution loop makes one call after another: one handshake for all.
TEST_F(StatusServico, CallsInARowShareOneConnection)
{
    standin->setKeepAlive(true);
    standin->answer(caminho400, Reply::with(200, reply(QStringLiteral("status-107.xml"))));

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(status().Executar());

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 5);
    EXPECT_EQ(standin->connections(), 1);
    for (const kd::nfe::test::RecordedRequest &pedido : pedidos)
        EXPECT_TRUE(
            pedido.clientSubject.contains(QStringLiteral("EMPRESA TESTE LTDA:11222333000181")));
}

TEST_F(StatusServico, AStoppedServiceAnswersFalseWithItsReasonAndNoException)
{
    standin->answer(caminho400, Reply::with(200, reply(QStringLiteral("status-108.xml"))));

    EXPECT_FALSE(status().Executar());

    EXPECT_EQ(status().cStat, 108);
    EXPECT_EQ(status().xMotivo,
              QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"));
    // Msg joins the reason and the authority's remark with a CR LF, while xMotivo stays the reason
    // alone.
    EXPECT_EQ(status().Msg, status().xMotivo + QStringLiteral("\r\nManutenção programada"));
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

TEST_F(StatusServico, Layout310SendsTheHeaderWithStateAndDataVersion)
{
    // The layout version changes more than the XML: the call goes to another path, carries a SOAP
    // header with state and version, and uses an action without the operation name at its end.
    fis->Configuracoes().Geral().VersaoDF = codes::TnfeVersaoDF::ve310;
    standin->answer("/ws/nfestatusservico2.asmx",
                    Reply::with(200, reply(QStringLiteral("status-107-v310.xml"))));

    EXPECT_TRUE(status().Executar());

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos.first().body.contains(
        "<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
        "NfeStatusServico2\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"
        "</soap12:Header>"))
        << pedidos.first().body.toStdString();
    EXPECT_EQ(pedidos.first().header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\"");
    // The header element is the frame's again after the call.
    EXPECT_EQ(status().HeaderElement, QStringLiteral("nfeCabecMsg"));
}

TEST_F(StatusServico, TheTablesOwnNamespaceAndAStarActionAreUsedAndAPrefixedResultIsRead)
{
    // Another state selects another row of the table, with its own path and a namespace ending in
    // /mg, which must reach the envelope unchanged.
    fis->Configuracoes().WebServices().setUF(QStringLiteral("MG"));
    standin->answer("/nfe2/services/NFeStatusServico4",
                    Reply::with(200, reply(QStringLiteral("status-107-prefixed.xml"))));

    EXPECT_TRUE(status().Executar());

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos.first().body.contains(
        "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/mg\">"));
    // Here the header is left out entirely and not sent with some placeholder value, unlike the SP
    // calls, which carry an action.
    EXPECT_EQ(pedidos.first().headerCount("SOAPAction"), 0);
    EXPECT_EQ(status().cUF, 31);
}

struct Falha
{
    const char *nome;
    kd::nfe::test::StandinReply resposta;
    // Chooses the branch of the loop: true expects Executar to succeed, false expects an exception
    // whose text is then checked.
    bool aceita;
    const char *trecho; // in the message raised
};

TEST_F(StatusServico, RepliesOutsideTheAcceptedStatusesRaiseWithTheReplyBody)
{
    const QByteArray falta = reply(QStringLiteral("soap-fault.xml"));
    // Success is not the whole 2xx range: 202 is accepted, yet 203 is refused although it carries
    // the same good body.
    const Falha casos[] = {
        {"202 accepted", Reply::with(202, reply(QStringLiteral("status-107.xml"))), true, ""},
        {"500 fault", Reply::with(500, falta), false,
         "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: "},
        {"203", Reply::with(203, reply(QStringLiteral("status-107.xml"))), false,
         "Erro HTTP: 203"},
    };
    for (const Falha &caso : casos) {
        SCOPED_TRACE(caso.nome);
        standin->answer(caminho400, caso.resposta);
        if (caso.aceita) {
            EXPECT_TRUE(status().Executar());
            continue;
        }
        try {
            status().Executar();
            ADD_FAILURE() << "no exception";
        } catch (const EFisDFeException &e) {
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_TRUE(msg.startsWith(QStringLiteral(
                "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\n"
                "Erro Interno: ")))
                << msg.toStdString();
            EXPECT_TRUE(msg.contains(QString::fromUtf8(caso.trecho))) << msg.toStdString();
            // The reply body closes the message, so the text of a SOAP fault reaches whoever reads
            // the error.
            EXPECT_TRUE(msg.endsWith(QString::fromUtf8(caso.resposta.body))) << msg.toStdString();
        }
        // The HTTP status stays readable on the facade after the exception; the accepted case has
        // already left through continue.
        EXPECT_EQ(fis->SSL().HTTPResultCode(), caso.resposta.status);
    }
}

TEST_F(StatusServico, TransportFailuresNameTheirCause)
{
    // A port where nothing listens.
    int fechada = 0;
    {
        kd::nfe::test::TaxAuthorityStandin efemero(
            certificados().servidorPem, certificados().servidorKey, certificados().caPem);
        fechada = efemero.port();
    }
    auto semServidor = componente(certificados().empresa.pfx, certificados().empresa.password,
                                  fechada);
    EXPECT_THROW(semServidor->WebServices().StatusServico().Executar(), EFisDFeException);
    // No HTTP answer came, so the result code is 0 and the cause is found in the internal error
    // code. Callers can tell a refused connection from an HTTP error by this pair.
    EXPECT_EQ(semServidor->SSL().HTTPResultCode(), 0);
    EXPECT_NE(semServidor->SSL().InternalErrorCode(), 0);

    // A server whose certificate another authority signed.
    const auto &outros = kd::net::test::TestCertificates::get();
    // This server shows a certificate from the other test set, while the component trusts the
    // company set's authority. The refusal therefore comes from the client side.
    kd::nfe::test::TaxAuthorityStandin estranho(outros.serverPem, outros.serverKey,
                                                certificados().caPem);
    // A good answer is prepared so that, if the server were accepted, the call would succeed and
    // reach ADD_FAILURE instead of failing for another reason.
    estranho.answer(caminho400, Reply::with(200, reply(QStringLiteral("status-107.xml"))));
    auto desconfiado = componente(certificados().empresa.pfx, certificados().empresa.password,
                                  estranho.port());
    try {
        desconfiado->WebServices().StatusServico().Executar();
        ADD_FAILURE() << "an untrusted server was accepted";
    } catch (const EFisDFeException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("certificate"),
                                                         Qt::CaseInsensitive))
            << e.what();
    }
    EXPECT_EQ(desconfiado->SSL().HTTPResultCode(), 0);
    // The handshake broke off before any HTTP was sent, so no tax data went to the untrusted
    // server.
    EXPECT_TRUE(estranho.requests().isEmpty());

    // No client certificate: the stand-in refuses the handshake.
    ssl::TDFeSSL anonimo;
    anonimo.setSSLHttpLib(ssl::TSSLHttpLib::httpOpenSSL);
    anonimo.UseCertificateHTTP = false;
    // The server's authority is trusted here so that the missing client certificate is the one
    // thing left to stop the call.
    anonimo.CAFileHTTPS = certificados().caPem;
    try {
        anonimo.Enviar("<x/>", standin->url(QString::fromLatin1(caminho400)), QString());
        ADD_FAILURE() << "a call without certificate went through";
    } catch (const EFisDFeException &e) {
        // TLS 1.3 refuses after the handshake: the send or the read fails, with libcurl's text.
        const auto causa = QRegularExpression(QStringLiteral("URL: [^\r]*\r\n([^\r]+)\r\n"))
                               .match(QString::fromUtf8(e.what()));
        // The pattern asks for some text on the line below the URL and leaves its wording open, as
        // that depends on whether the send or the read fails first.
        EXPECT_TRUE(causa.hasMatch()) << e.what();
    }
    EXPECT_NE(anonimo.InternalErrorCode(), 0);
    EXPECT_TRUE(standin->waitForFailedHandshake(30000));
    EXPECT_TRUE(standin->requests().isEmpty());
}

TEST_F(StatusServico, AnExpiredCertificateStopsTheCallBeforeAnythingIsPosted)
{
    auto vencido = componente(certificados().vencido.pfx, certificados().vencido.password,
                              standin->port());
    standin->answer(caminho400, Reply::with(200, reply(QStringLiteral("status-107.xml"))));
    try {
        vencido->WebServices().StatusServico().Executar();
        ADD_FAILURE() << "an expired certificate was used";
    } catch (const EFisDFeException &e) {
        const QString msg = QString::fromUtf8(e.what());
        // Two neighbouring dates are accepted, because an instant near midnight falls on either
        // day according to the time zone. The $ also requires the date to be the end of the
        // message.
        EXPECT_TRUE(
            QRegularExpression(
                QStringLiteral(
                    "\nData de Validade do Certificado já expirou: (01/01/2021|31/12/2020)$"))
                .match(msg)
                .hasMatch())
            << msg.toStdString();
    }
    EXPECT_TRUE(standin->requests().isEmpty());
}

TEST_F(StatusServico, ARetryingErrorHandlerMakesThreePostsAndThenFails)
{
    standin->answer(caminho400, Reply::with(500, reply(QStringLiteral("soap-fault.xml"))));
    int chamadas = 0;
    std::vector<int> codigos;
    fis->OnTransmitError = [&](int http, int, const QString &, const QByteArray &, const QString &,
                               bool &retentar, bool &) {
        codigos.push_back(http);
        // The counter goes up before the comparison: calls 1 and 2 ask for another try, call 3
        // gives 3 <= 2, which is false, and the error is raised. That makes three posts.
        retentar = ++chamadas <= 2;
    };
    EXPECT_THROW(status().Executar(), EFisDFeException);
    EXPECT_EQ(standin->requests().size(), 3);
    // The handler is consulted after the last failure too, so it sees one call per post and not
    // one per retry.
    EXPECT_EQ(codigos, (std::vector{500, 500, 500}));
}

TEST_F(StatusServico, AHandledTransmissionErrorGoesOnWithAnEmptyReply)
{
    standin->answer(caminho400, Reply::with(500, reply(QStringLiteral("soap-fault.xml"))));
    // Marking the error as handled suppresses the transmission exception, but the service then has
    // an empty reply to read and raises its own, different message.
    fis->OnTransmitError = [](int, int, const QString &, const QByteArray &, const QString &,
                              bool &, bool &tratado) { tratado = true; };
    try {
        status().Executar();
        ADD_FAILURE() << "an empty reply was read";
    } catch (const EFisDFeException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(
            QStringLiteral("\nErro ao obter resposta do webservice.")))
            << e.what();
    }
}

TEST_F(StatusServico, ARedirectionIsFollowedOnlyToTheSameHost)
{
    const QByteArray outroHost = "https://localhost:" + QByteArray::number(standin->port())
                                 + caminho400;
    standin->answer(caminho400, Reply::redirect(302, outroHost));
    try {
        status().Executar();
        ADD_FAILURE() << "a redirection to another host was followed";
    } catch (const EFisDFeException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Erro HTTP: 302")))
            << e.what();
    }
    EXPECT_EQ(standin->requests().size(), 1);

    standin->answer("/ws/novo", Reply::with(200, reply(QStringLiteral("status-107.xml"))));
    // Status 307 obliges the client to repeat the same method and body, where a client may turn a
    // POST into a GET after a 302. The relative address keeps the host.
    standin->answer(caminho400, Reply::redirect(307, "/ws/novo"));
    EXPECT_TRUE(status().Executar());
    const auto pedidos = standin->requests();
    // One request remains from the refused redirection, then come the redirected post and its
    // repetition, so index 2 is the one that reached the new path.
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos.at(2).path, "/ws/novo");
    EXPECT_EQ(pedidos.at(2).method, "POST");
    EXPECT_EQ(pedidos.at(2).body, envelope400);
}

// Counts the threads of this process: Linux keeps one directory per thread under /proc/self/task.
// The test compares two counts, so threads that already run do not matter.
int threadsDoProcesso()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

TEST_F(StatusServico, TheSendThreadGivesUpOnASilentServerAndLeavesNothingRunning)
{
    const int antes = threadsDoProcesso();
    fis->Configuracoes().WebServices().TimeOutPorThread = true;
    fis->Configuracoes().WebServices().TimeOut = 1000;
    standin->answer(caminho400, Reply::silence());
    try {
        status().Executar();
        ADD_FAILURE() << "a silent server gave an answer";
    } catch (const EFisDFeException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(
            QStringLiteral("\nTimeout - Não foi possível obter a resposta do servidor")))
            << e.what();
    }
    fis.reset();
    EXPECT_TRUE(standin->waitForSilentClose(30000));
    EXPECT_EQ(threadsDoProcesso(), antes);
}

TEST_F(StatusServico, TheSendThreadWaitsMillisecondsBelowASecond)
{
    fis->Configuracoes().WebServices().TimeOutPorThread = true;
    fis->Configuracoes().WebServices().TimeOut = 900;
    // A reply after 100 ms comes within 900: the time-out is not whole seconds rounded down.
    standin->answer(caminho400, Reply::with(200, reply(QStringLiteral("status-107.xml")), 100));
    EXPECT_TRUE(status().Executar());

    // A server that stays silent is given up after the 900 ms: read as seconds, the send would
    // wait a quarter of an hour.
    standin->answer(caminho400, Reply::silence());
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(status().Executar(), EFisDFeException);
    // The transfer keeps its own clock, which may end a millisecond or so before this one;
    // a time-out rounded down to whole seconds would end at once.
    EXPECT_GE(elapsed.elapsed(), 800);
    // The upper bound is far above 0.9 seconds to leave room for a slow machine, yet far below the
    // 900 seconds that a wrong unit would give.
    EXPECT_LT(elapsed.elapsed(), 60000);
}

TEST_F(StatusServico, ADirectSendGivesUpWhenTheServerStaysSilent)
{
    // TimeOutPorThread is left alone here, so this covers the limit on a direct send, whereas the
    // two tests before it turn the send thread on.
    fis->Configuracoes().WebServices().TimeOut = 1000;
    standin->answer(caminho400, Reply::silence());
    EXPECT_THROW(status().Executar(), EFisDFeException);
    EXPECT_EQ(fis->SSL().InternalErrorCode(), 28); // libcurl's time-out
    // The component is still alive at this point, so the connection was closed by giving up on the
    // transfer and not by destroying the component.
    EXPECT_TRUE(standin->waitForSilentClose(30000));
}

} // namespace
