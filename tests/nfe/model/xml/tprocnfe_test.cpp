/*
 * Checks how TProcNFe joins a signed note and its protocol into one nfeProc document. The input
 * arrives in three ways: both texts set directly, the path of the note plus the path of a saved
 * reply, or the path of the note plus the protocol's values set field by field. Each test fills a
 * fresh object, calls GerarXML and only then reads Gerador.ArquivoFormatoXML, XML_prot or the
 * alerts. The tests share the fixture nfe400.xml, so its key has to keep matching the one written
 * out here.
 */
#include "nfe/model/xml/tprocnfe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nfe/model/xml/timezone.h"
#include "notasdeteste.h"

namespace kd::nfe::xml {
namespace {

using namespace teste;
using codes::TnfeTipoAmbiente;

// Adds nothing to its base, whose set-up TEST_F runs before each test. The 4.00 case further down
// expects a -03:00 offset on a date built without one, so that result depends on the time zone in
// force.
class TProcNFeTest : public ComFusoFixo
{};

// The chNFe here is the key that the second test reads from nfe400.xml. There is no white space
// between the elements because the first test compares the joined text byte by byte.
const std::string ProtocoloRecebido
    = "<protNFe versao=\"4.00\"><infProt Id=\"ID135190000000001\"><tpAmb>2</tpAmb>"
      "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>35190511222333000181550010000001231102938471"
      "</chNFe><dhRecbto>2019-05-01T10:05:30-03:00</dhRecbto><nProt>135190000000001</nProt>"
      "<digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
      "</infProt></protNFe>";

// Searches for a part of an alert, so the text around it may vary. An empty list gives false.
bool temAlerta(const TProcNFe &p, const std::string &parte)
{
    return std::any_of(p.Gerador.ListaDeAlertas.begin(), p.Gerador.ListaDeAlertas.end(),
                       [&](const std::string &a) { return a.find(parte) != std::string::npos; });
}

TEST_F(TProcNFeTest, TextModeJoinsTheSignedNoteAndItsProtocolUnchanged)
{
    // Read as raw text and compared again below: a byte changed inside the signed part would no
    // longer match the note's digest.
    const std::string nfe = lerArquivo(Fixtures / "nfe400.xml");
    TProcNFe proc;
    proc.XML_NFe = nfe;
    proc.XML_prot = ProtocoloRecebido;
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    const std::string &xml = proc.Gerador.ArquivoFormatoXML;
    guardarArtefato("nfeProc.xml", xml);

    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                   "xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       + nfe + ProtocoloRecebido + "</nfeProc>");
    EXPECT_EQ(validarEsquema(xml, "procNFe_v4.00.xsd"), "");

    // With a note but no protocol, GerarXML returns true and still writes nothing. A true result
    // alone therefore does not mean that there is a document.
    TProcNFe semProtocolo;
    semProtocolo.XML_NFe = nfe;
    EXPECT_TRUE(semProtocolo.GerarXML());
    EXPECT_EQ(semProtocolo.Gerador.ArquivoFormatoXML, "");
}

TEST_F(TProcNFeTest, ReceiptReplyGivesTheProtocolOfThisKey)
{
    TProcNFe proc;
    proc.PathNFe = (Fixtures / "nfe400.xml").string();
    // The reply holds two protocols, and the one to take is chosen by the key read from the note.
    proc.PathRetConsReciNFe = (Fixtures / "retconsreci-dois-protocolos.xml").string();
    proc.Versao = "4.00";
    // The streamed front() runs only when the assertion fails, so an empty alert list does not
    // matter on success.
    ASSERT_TRUE(proc.GerarXML()) << proc.Gerador.ListaDeAlertas.front();
    EXPECT_EQ(proc.chNFe, "35190511222333000181550010000001231102938471");
    EXPECT_EQ(proc.nProt, "135190000000001");
    const std::string &xml = proc.Gerador.ArquivoFormatoXML;
    guardarArtefato("nfeProc.xml", xml);
    EXPECT_NE(xml.find("<nProt>135190000000001</nProt>"), std::string::npos);
    // Finding the right number is not enough: this makes sure that the other protocol was not
    // written as well.
    EXPECT_EQ(xml.find("135190000000009"), std::string::npos);
    EXPECT_EQ(validarEsquema(xml, "procNFe_v4.00.xsd"), "");

    // A number set before does not pick another note's protocol.
    TProcNFe outra;
    outra.PathNFe = proc.PathNFe;
    outra.PathRetConsReciNFe = proc.PathRetConsReciNFe;
    // nProt is input and output at once: it goes in as 999 and comes back as the number of the
    // protocol matched by key.
    outra.nProt = "999";
    ASSERT_TRUE(outra.GerarXML());
    EXPECT_EQ(outra.nProt, "135190000000001");
}

TEST_F(TProcNFeTest, StatusReplyOfACancelledNoteTakesTheCancellation)
{
    TProcNFe proc;
    proc.PathNFe = (Fixtures / "nfe400.xml").string();
    proc.PathRetConsSitNFe = (Fixtures / "retconssit-cancelada.xml").string();
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    // The Id is expected to be ID followed by the same number as nProt, here 135190000000077,
    // which is the cancellation's number and not the 135190000000001 of the authorisation.
    EXPECT_NE(proc.XML_prot.find("<infProt Id=\"ID135190000000077\"><tpAmb>2</tpAmb>"
                                 "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>"
                                 "35190511222333000181550010000001231102938471</chNFe>"
                                 "<dhRecbto>2019-05-02T09:00:00-03:00</dhRecbto>"
                                 "<nProt>135190000000077</nProt>"),
              std::string::npos)
        << proc.XML_prot;
    // Looked for separately, which leaves whatever stands between nProt and cStat unpinned.
    EXPECT_NE(proc.XML_prot.find("<cStat>101</cStat>"), std::string::npos);
}

TEST_F(TProcNFeTest, ProtocolFromTheValuesIsEscapedAndDatedByVersion)
{
    // One row gives the version and number to set, then the Id and date element expected from
    // them.
    struct Caso
    {
        const char *versao;
        const char *nProt;
        const char *id;
        const char *dhRecbto;
    };
    // A bare number gets the ID prefix, while one that already starts with ID does not get it
    // twice. The same date is written with its offset for 4.00 and without it for 2.00.
    for (const Caso &c : {Caso{"4.00", "135190000000001", "ID135190000000001",
                               "<dhRecbto>2019-05-01T10:05:30-03:00</dhRecbto>"},
                          Caso{"2.00", "ID135190000000001", "ID135190000000001",
                               "<dhRecbto>2019-05-01T10:05:30</dhRecbto>"}}) {
        SCOPED_TRACE(c.versao);
        TProcNFe proc;
        proc.PathNFe = (Fixtures / "nfe400.xml").string();
        proc.Versao = c.versao;
        // No reply path is set, so the protocol has to be built from the values that follow.
        proc.tpAmb = TnfeTipoAmbiente::taHomologacao;
        proc.verAplic = "SP<&>";
        proc.nProt = c.nProt;
        proc.dhRecbto = DateTime::fromDateTime(2019, 5, 1, 10, 5, 30);
        proc.cStat = 100;
        proc.xMotivo = "Autorizado & <ok>";
        proc.xMsg = "a&b";
        ASSERT_TRUE(proc.GerarXML());
        const std::string &p = proc.XML_prot;
        EXPECT_NE(p.find(std::string("<protNFe versao=\"") + c.versao + "\"><infProt Id=\"" + c.id
                         + "\"><tpAmb>2</tpAmb><verAplic>SP&lt;&amp;&gt;</verAplic>"),
                  std::string::npos)
            << p;
        EXPECT_NE(p.find(c.dhRecbto), std::string::npos) << p;
        // cMsg is never set here and is still expected, as 0, ahead of xMsg.
        EXPECT_NE(p.find("<xMotivo>Autorizado &amp; &lt;ok&gt;</xMotivo><cMsg>0</cMsg>"
                         "<xMsg>a&amp;b</xMsg></infProt></protNFe>"),
                  std::string::npos)
            << p;
    }
}

TEST_F(TProcNFeTest, MissingFilesAndValuesBecomeAlertsAndNoDocument)
{
    // One call has to report all three problems, so GerarXML must not stop at the first. With no
    // reply path set, the last alert names both kinds of reply; the cases below, which do set one,
    // get PROTOCOLO or SITUAÇÃO instead.
    TProcNFe semArquivo;
    semArquivo.PathNFe = "/nonexistent/nfe.xml";
    EXPECT_FALSE(semArquivo.GerarXML());
    EXPECT_TRUE(temAlerta(semArquivo, "XR04/NFE(NFE) - Arquivo não encontrado"));
    EXPECT_TRUE(
        temAlerta(semArquivo, "XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado"));
    EXPECT_TRUE(
        temAlerta(semArquivo, "XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Arquivo não encontrado"));
    EXPECT_EQ(semArquivo.Gerador.ArquivoFormatoXML, "");

    TProcNFe semRecibo;
    semRecibo.PathNFe = (Fixtures / "nfe400.xml").string();
    semRecibo.PathRetConsReciNFe = "/nonexistent/recibo.xml";
    EXPECT_FALSE(semRecibo.GerarXML());
    EXPECT_TRUE(temAlerta(semRecibo, "XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado"));

    // A reply does not make up for a missing NF-e file.
    TProcNFe semNota;
    semNota.PathNFe = "/nonexistent/nfe.xml";
    semNota.PathRetConsReciNFe = (Fixtures / "retconsreci-dois-protocolos.xml").string();
    EXPECT_FALSE(semNota.GerarXML());
    EXPECT_TRUE(temAlerta(semNota, "XR04/NFE(NFE) - Arquivo não encontrado"));

    TProcNFe semSituacao;
    semSituacao.PathNFe = semRecibo.PathNFe;
    semSituacao.PathRetConsSitNFe = "/nonexistent/sit.xml";
    EXPECT_FALSE(semSituacao.GerarXML());
    EXPECT_TRUE(temAlerta(semSituacao, "XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado"));

    // Text without the NFe start tag would give a broken document.
    TProcNFe quebrado;
    quebrado.XML_NFe = "<outro/>";
    quebrado.XML_prot = ProtocoloRecebido;
    // Unlike the note without a protocol in the first test, which returns true, this one is a
    // failure, though the output is empty in both.
    EXPECT_FALSE(quebrado.GerarXML());
    EXPECT_EQ(quebrado.Gerador.ArquivoFormatoXML, "");
}

} // namespace
} // namespace kd::nfe::xml
