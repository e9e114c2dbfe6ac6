/*
 * Checks, without any network, the XML text that the status and receipt requests generate and the
 * fields that the reply readers take from stored or inline XML. Requests are compared as whole
 * strings, so element order and spacing count as much as values. For replies, the text is put into
 * Leitor.Arquivo, the read method is called, and the fields are looked at after it answers true. A
 * document of another kind is expected to give false and no exception.
 */
#include "fixture.h"
#include "nfe/services/receiptmessages.h"
#include "nfe/services/statusmessages.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>

using namespace kd::nfe;
using namespace kd::nfe::services;

namespace {

std::string respostaFixture(const char *nome)
{
    return services::test::readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/")
                                    + QString::fromLatin1(nome))
        .toStdString();
}

// This is the complete attribute, name and quotes included, because it is placed as it stands
// inside a start tag, both by the generators and in the hand-written reply further down.
const std::string nameSpace = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

TEST(StatusMessages, TheStatusRequestWithAndWithoutTheStateCode)
{
    TConsStatServ comUF("4.00", true, "", nameSpace);
    comUF.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    comUF.cUF = 35;
    EXPECT_TRUE(comUF.GerarXML());
    EXPECT_EQ(comUF.Gerador.ArquivoFormatoXML,
              "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
              "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");

    // The flag false leaves cUF out altogether. tpAmb is not set on this object, so the 1 in the
    // expected text is the default of a new request.
    TConsStatServ semUF("4.00", false, "", nameSpace);
    EXPECT_TRUE(semUF.GerarXML());
    EXPECT_EQ(semUF.Gerador.ArquivoFormatoXML,
              "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
              "<tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServ>");
}

TEST(StatusMessages, TheStatusReplyIsReadAsWrittenWithoutTheOffset)
{
    TRetConsStatServ retorno;
    retorno.Leitor.Arquivo = respostaFixture("status-108.xml");
    ASSERT_TRUE(retorno.LerXml());
    EXPECT_EQ(retorno.versao, "4.00");
    EXPECT_EQ(retorno.tpAmb, codes::TnfeTipoAmbiente::taHomologacao);
    EXPECT_EQ(retorno.cStat, 108);
    EXPECT_EQ(retorno.cUF, 35);
    EXPECT_EQ(retorno.tMed, 1);
    // The expected time has no offset: the clock reading in the reply is kept as written and not
    // converted to another zone.
    EXPECT_EQ(retorno.dhRecbto, document::DateTime::fromDateTime(2026, 12, 17, 10, 20, 30));
    EXPECT_EQ(retorno.xObs, "Manutenção programada");

    // A reply to a lot has another root element, which is enough for the status reader to answer
    // false.
    TRetConsStatServ outro;
    outro.Leitor.Arquivo = respostaFixture("retenvinfe-103.xml");
    EXPECT_FALSE(outro.LerXml());
}

// A reply the reader refuses answers false as one of another kind does, but why it was
// refused is kept in the log.
TEST(StatusMessages, AnUnreadableReplyIsRefusedWithItsReasonInTheLog)
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture. A static
    // list is reachable without capture, and it is cleared because it would keep its entries if
    // the test ran again in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    TRetConsStatServ retorno;
    retorno.Leitor.Arquivo = "<retConsStatServ " + nameSpace
                             + " versao=\"4.00\"><cStat>107</cStat>"
                               "<dhRecbto>2026-13-45T10:20:30-03:00</dhRecbto></retConsStatServ>";
    const bool lido = retorno.LerXml();
    // The former handler is put back before the first assertion, since a failing ASSERT leaves the
    // function and would keep this one installed for the tests that follow.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(lido);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("retConsStatServ")))
        << logged.first().toStdString();
    // The reply says month 13 and day 45. The reason logged shows them day first, so 2026-13-45 is
    // looked for as 45/13/2026.
    EXPECT_TRUE(logged.first().contains(QStringLiteral("45/13/2026")))
        << logged.first().toStdString();
}

TEST(StatusMessages, TheReceiptQueryRecordsAlertsForABadReceiptNumber)
{
    struct Caso
    {
        const char *nRec;
        bool valido;
        const char *alerta;
    };
    // One rule is broken at a time: the second number has 14 digits where the valid one has 15,
    // and the third has the full 15 characters but ends in a letter.
    const Caso casos[] = {
        {"351000000012345", true, ""},
        {"35100000001234", false, "Tamanho menor que o mínimo permitido"},
        {"35100000001234A", false, "Conteúdo inválido"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nRec);
        TConsReciDFe pedido("4.00", "NFe", nameSpace);
        pedido.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
        pedido.nRec = caso.nRec;
        EXPECT_EQ(pedido.GerarXML(), caso.valido);
        // A bad number is still written into the XML unchanged. The refusal shows in the false
        // result and in the alert list, so a caller has to look at those and not at whether there
        // is text.
        EXPECT_EQ(pedido.Gerador.ArquivoFormatoXML,
                  "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                  "<tpAmb>2</tpAmb><nRec>"
                      + std::string(caso.nRec) + "</nRec></consReciNFe>");
        std::string alertas;
        for (const std::string &a : pedido.Gerador.ListaDeAlertas)
            alertas += a + "\n";
        EXPECT_NE(alertas.find(caso.alerta), std::string::npos) << alertas;
        // The file name keeps the digits alone: 35100000001234A loses its letter and gives the
        // same name as the 14-digit case.
        EXPECT_EQ(pedido.ObterNomeArquivo(),
                  std::string(caso.valido ? "351000000012345" : "35100000001234")
                      + "-ped-rec.xml");
    }
}

TEST(StatusMessages, AProcessedLotGivesItsProtocolsInOrder)
{
    TRetConsReciDFe retorno("NFe");
    retorno.Leitor.Arquivo = respostaFixture("retconsreci-104.xml");
    ASSERT_TRUE(retorno.LerXML());
    EXPECT_EQ(retorno.cStat, 104);
    EXPECT_EQ(retorno.nRec, "351000000012345");
    // This is a fatal assertion because Items(0) to Items(2) are read below.
    ASSERT_EQ(retorno.ProtDFe.Count(), 3u);
    const TProtDFeCollectionItem &primeiro = retorno.ProtDFe.Items(0);
    EXPECT_EQ(primeiro.Id, "ID135260000000001");
    EXPECT_EQ(primeiro.chDFe, "35261211222333000181550010000000011000000010");
    EXPECT_EQ(primeiro.nProt, "135260000000001");
    EXPECT_EQ(primeiro.cStat, 100);
    EXPECT_EQ(primeiro.dhRecbto, document::DateTime::fromDateTime(2026, 12, 17, 10, 20, 31));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the stored text begins with this tag.
    EXPECT_EQ(primeiro.XMLprotDFe.rfind("<protNFe versao=\"4.00\">", 0), 0u);
    EXPECT_NE(primeiro.XMLprotDFe.find("</protNFe>"), std::string::npos);
    // The number of the second protocol must not occur here: each item keeps its own protNFe
    // element and not the rest of the lot.
    EXPECT_EQ(primeiro.XMLprotDFe.find("135260000000002"), std::string::npos);
    const TProtDFeCollectionItem &segundo = retorno.ProtDFe.Items(1);
    // The lot was processed with 104 while this note was rejected with 539, so the lot's status
    // says nothing about a single note.
    EXPECT_EQ(segundo.cStat, 539);
    EXPECT_EQ(segundo.cMsg, 7);
    EXPECT_EQ(segundo.xMsg, "Chave diferente");
    EXPECT_EQ(retorno.ProtDFe.Items(2).nProt, "135260000000003");
}

TEST(StatusMessages, ALotInProcessingHasNoProtocols)
{
    TRetConsReciDFe retorno("NFe");
    retorno.Leitor.Arquivo = respostaFixture("retconsreci-105.xml");
    // A lot still being processed is a good reply, so reading it succeeds; the caller tells it
    // apart by cStat 105 and the empty list.
    ASSERT_TRUE(retorno.LerXML());
    EXPECT_EQ(retorno.cStat, 105);
    EXPECT_EQ(retorno.ProtDFe.Count(), 0u);
}

TEST(StatusMessages, TheLotReplyReadsItsReceiptAndRefusesAnotherRoot)
{
    TretEnvNFe retorno;
    retorno.Leitor.Arquivo = respostaFixture("retenvinfe-103.xml");
    ASSERT_TRUE(retorno.LerXml());
    EXPECT_EQ(retorno.cStat, 103);
    EXPECT_EQ(retorno.infRec.nRec, "351000000012345");
    EXPECT_EQ(retorno.infRec.tMed, 1);
    EXPECT_EQ(retorno.infRec.dhRecbto, document::DateTime::fromDateTime(2022, 5, 19, 10, 20, 30));

    TretEnvNFe sincrono;
    // The text is well formed and even carries a cStat, so the root element's name is what makes
    // the reader refuse it.
    sincrono.Leitor.Arquivo = "<retConsSitNFe versao=\"4.00\"><cStat>100</cStat></retConsSitNFe>";
    EXPECT_FALSE(sincrono.LerXml());
}

} // namespace
