/*
 * Checks how TinutNFe writes a request to void a range of invoice numbers as XML, and how it reads
 * such XML back. The writing tests take the request built by pedido(), change what they need and
 * call GerarXML(), which must run before ID, the alerts and the XML in Gerador are looked at. The
 * reading tests pass LerXMLFromString() a stored document or freshly written XML and compare the
 * request, its signature and the reply in RetInutNFe.
 */
#include "nfe/model/voiding/tinutnfe.h"

#include "nfe/model/xml/fisexception.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kd::nfe::voiding {
namespace {

const std::string CNPJEmpresa = "11.222.333/0001-81";

// Gives a request that GerarXML() accepts as it stands, so a test that changes one field knows
// what caused the refusal. The CNPJ is punctuated and the year has four digits, so the writer has
// to reduce both.
TinutNFe pedido(int cUF = 35, std::string cnpj = CNPJEmpresa)
{
    TinutNFe inut;
    inut.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    inut.cUF = cUF;
    inut.ano = 2022;
    inut.CNPJ = std::move(cnpj);
    inut.modelo = 55;
    inut.serie = 1;
    inut.nNFIni = 10;
    inut.nNFFin = 12;
    inut.xJust = "Numeracao pulada por erro no sistema";
    inut.Versao = "4.00";
    return inut;
}

bool temAlerta(const TinutNFe &inut, const std::string &texto)
{
    return std::any_of(inut.Gerador.ListaDeAlertas.begin(), inut.Gerador.ListaDeAlertas.end(),
                       [&](const std::string &a) { return a.find(texto) != std::string::npos; });
}

// "(absent)" keeps a missing element apart from an empty one, which gives "". The opening tag is
// matched without attributes, and only its first occurrence counts.
std::string elemento(const std::string &xml, const std::string &tag)
{
    const size_t a = xml.find("<" + tag + ">");
    if (a == std::string::npos)
        return "(absent)";
    const size_t inicio = a + tag.size() + 2;
    return xml.substr(inicio, xml.find("</" + tag + ">", inicio) - inicio);
}

TEST(TinutNFe, TheIdentifierJoinsStateYearIssuerModelSeriesAndRange)
{
    TinutNFe inut = pedido();
    ASSERT_TRUE(inut.GerarXML()) << inut.Gerador.ListaDeAlertas.front();
    // After "ID" come 35, 22, 11222333000181, 55, 001, 000000010 and 000000012: the year is cut to
    // two digits, the series filled to three and both numbers to nine. The file name drops the
    // "ID".
    EXPECT_EQ(inut.ID, "ID35221122233300018155001000000010000000012");
    EXPECT_EQ(inut.ObterNomeArquivo(), "35221122233300018155001000000010000000012-ped-inu.xml");
    const std::string &xml = inut.Gerador.ArquivoFormatoXML;
    // rfind() from position 0 can match only at the start, so a result of 0 means that the XML
    // begins with this text. That fixes the order of the elements as well as their values.
    EXPECT_EQ(xml.rfind("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                        "<infInut Id=\"ID35221122233300018155001000000010000000012\">"
                        "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>22</ano>"
                        "<CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie>"
                        "<nNFIni>10</nNFIni><nNFFin>12</nNFFin>",
                        0),
              0u)
        << xml;
    EXPECT_EQ(inut.ano, 22) << "the property keeps the reduced year";
    EXPECT_EQ(xml.find("<Signature"), std::string::npos);

    // A two-digit year forms the same identifier.
    TinutNFe doisDigitos = pedido();
    doisDigitos.ano = 22;
    doisDigitos.GerarXML();
    EXPECT_EQ(doisDigitos.ID, inut.ID);
}

TEST(TinutNFe, AnIndividualIssuerOfMatoGrossoIsACpfAnywhereElseItIsRefused)
{
    TinutNFe mt = pedido(51, "123.456.789-09");
    EXPECT_TRUE(mt.GerarXML()) << mt.Gerador.ListaDeAlertas.front();
    // The 11 digits are filled with three zeros on the left to take the 14 places of the issuer,
    // while the CPF element keeps them unfilled.
    EXPECT_EQ(mt.ID, "ID5122" "00012345678909" "55001000000010000000012");
    EXPECT_EQ(elemento(mt.Gerador.ArquivoFormatoXML, "CPF"), "12345678909");
    EXPECT_EQ(elemento(mt.Gerador.ArquivoFormatoXML, "CNPJ"), "(absent)");

    TinutNFe sp = pedido(35, "123.456.789-09");
    EXPECT_FALSE(sp.GerarXML());
    // A refused request still leaves its XML in Gerador. Here the 11 digits land in the CNPJ
    // element as they are, hence the alert about the length.
    EXPECT_EQ(elemento(sp.Gerador.ArquivoFormatoXML, "CNPJ"), "12345678909");
    EXPECT_TRUE(temAlerta(sp, "ID de inutilização inválido"));
    EXPECT_TRUE(temAlerta(sp, "Tamanho menor que o mínimo permitido"));
    EXPECT_TRUE(temAlerta(sp, "Conteúdo inválido"));
}

TEST(TinutNFe, WhatTheWriterRecordsAsAlerts)
{
    struct Caso
    {
        const char *nome;
        void (*mudar)(TinutNFe &);
        const char *alerta;
    };
    const Caso casos[] = {
        {"final below initial", [](TinutNFe &i) { i.nNFIni = 9; i.nNFFin = 5; },
         "O numero final não pode ser menor que o inicial"},
        {"short justification", [](TinutNFe &i) { i.xJust = "Pulou nota"; },
         "Tamanho menor que o mínimo permitido"},
        {"check digits of the CNPJ", [](TinutNFe &i) { i.CNPJ = "11222333000182"; },
         "Conteúdo inválido"},
        {"no state", [](TinutNFe &i) { i.cUF = 99; }, "Conteúdo inválido"},
    };
    // Two cases expect the same alert text, so the trace name is what tells them apart in a
    // failure. Each case starts from a new request, so no earlier change or alert reaches it.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TinutNFe inut = pedido();
        c.mudar(inut);
        EXPECT_FALSE(inut.GerarXML());
        EXPECT_TRUE(temAlerta(inut, c.alerta));
    }

    TinutNFe umNumero = pedido();
    // The range 10 to 10 passes: the final number is refused only when it is below the initial
    // one.
    umNumero.nNFFin = umNumero.nNFIni;
    EXPECT_TRUE(umNumero.GerarXML()) << "one number is a range";
}

TEST(TinutNFe, LineBreaksOfTheJustificationAreSentAsSemicolons)
{
    TinutNFe inut = pedido();
    // "\r\n" counts as one break. Replacing it byte by byte would put two semicolons after
    // "emissao".
    inut.xJust = "Erro no sistema de emissao\r\nnumeracao pulada\nsem uso";
    ASSERT_TRUE(inut.GerarXML());
    EXPECT_EQ(elemento(inut.Gerador.ArquivoFormatoXML, "xJust"),
              "Erro no sistema de emissao;numeracao pulada;sem uso");
}

TEST(TinutNFe, TheSignatureIsWrittenAfterTheGroupOnceItHasItsReference)
{
    TinutNFe inut = pedido();
    inut.signature.URI = "#ID35221122233300018155001000000010000000012";
    inut.signature.DigestValue = "ZGlnZXN0";
    inut.signature.SignatureValue = "YXNzaW5hdHVyYQ==";
    inut.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
    ASSERT_TRUE(inut.GerarXML());
    const std::string &xml = inut.Gerador.ArquivoFormatoXML;
    const size_t fimGrupo = xml.find("</infInut>");
    const size_t assinatura = xml.find("<Signature");
    // npos is the largest size_t, so a missing signature would pass the next comparison; this
    // check stops the test first. A missing </infInut> makes that comparison fail by itself.
    ASSERT_NE(assinatura, std::string::npos);
    EXPECT_GT(assinatura, fimGrupo);
    EXPECT_LT(assinatura, xml.find("</inutNFe>"));
    EXPECT_NE(xml.find("<DigestValue>ZGlnZXN0</DigestValue>"), std::string::npos);
}

// The request and the reply both have an infInut group with an Id of its own and mostly the same
// element names, so the reader must keep the two apart. The reply has no xJust.
const std::string ProcInut =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ProcInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<infInut Id=\"ID35221122233300018155001000000010000000012\"><tpAmb>2</tpAmb>"
    "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>22</ano><CNPJ>11222333000181</CNPJ>"
    "<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
    "<xJust>Numeração pulada por erro no sistema</xJust></infInut>"
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference "
    "URI=\"#ID35221122233300018155001000000010000000012\"><DigestValue>ZGln</DigestValue>"
    "</Reference></SignedInfo><SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data>"
    "<X509Certificate>Y2Vy</X509Certificate></X509Data></KeyInfo></Signature></inutNFe>"
    "<retInutNFe versao=\"4.00\"><infInut Id=\"ID135220000000099\"><tpAmb>2</tpAmb>"
    "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>102</cStat>"
    "<xMotivo>Inutilização de número homologado</xMotivo><cUF>35</cUF><ano>22</ano>"
    "<CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
    "<nNFFin>12</nNFFin><dhRecbto>2022-05-19T10:20:30-03:00</dhRecbto>"
    "<nProt>135220000000099</nProt></infInut></retInutNFe></ProcInutNFe>";

TEST(TinutNFe, AStoredVoidingLoadsBackWithItsReply)
{
    TinutNFe inut;
    ASSERT_TRUE(inut.LerXMLFromString(ProcInut));
    EXPECT_EQ(inut.XML, ProcInut);
    EXPECT_EQ(inut.ID, "ID35221122233300018155001000000010000000012");
    EXPECT_EQ(inut.Versao, "4.00");
    EXPECT_EQ(inut.tpAmb, codes::TnfeTipoAmbiente::taHomologacao);
    EXPECT_EQ(inut.cUF, 35);
    EXPECT_EQ(inut.ano, 22);
    EXPECT_EQ(inut.CNPJ, "11222333000181");
    EXPECT_EQ(inut.serie, 1);
    EXPECT_EQ(inut.nNFIni, 10);
    EXPECT_EQ(inut.nNFFin, 12);
    EXPECT_EQ(inut.xJust, "Numeração pulada por erro no sistema");
    EXPECT_EQ(inut.signature.URI, "#ID35221122233300018155001000000010000000012");
    EXPECT_EQ(inut.signature.DigestValue, "ZGln");
    EXPECT_EQ(inut.signature.SignatureValue, "c2ln");
    EXPECT_EQ(inut.signature.X509Certificate, "Y2Vy");

    const TRetInutNFe &r = inut.RetInutNFe;
    // This is the Id of the request, not the ID135220000000099 that the reply's own infInut
    // carries. The xJust checked below also comes from the request.
    EXPECT_EQ(r.Id, "ID35221122233300018155001000000010000000012");
    EXPECT_EQ(r.versao, "4.00");
    EXPECT_EQ(r.cStat, 102);
    EXPECT_EQ(r.xMotivo, "Inutilização de número homologado");
    EXPECT_EQ(r.verAplic, "SP_NFE_PL009_V4");
    EXPECT_EQ(r.nProt, "135220000000099");
    EXPECT_EQ(r.xJust, "Numeração pulada por erro no sistema");
    EXPECT_EQ(r.nNFFin, 12);
    EXPECT_EQ(r.dhRecbto.year(), 2022);
    // The hour stays as written with its -03:00 offset; converted to UTC it would be 13.
    EXPECT_EQ(r.dhRecbto.hour(), 10);

    // Written again, the loaded request gives the same group and its signature.
    inut.GerarXML();
    EXPECT_NE(inut.Gerador.ArquivoFormatoXML.find("<DigestValue>ZGln</DigestValue>"),
              std::string::npos);
}

TEST(TinutNFe, ARequestWithoutItsReplyLoadsWithNoProtocol)
{
    TinutNFe escrito = pedido();
    ASSERT_TRUE(escrito.GerarXML());
    TinutNFe lido;
    EXPECT_TRUE(lido.LerXMLFromString(escrito.Gerador.ArquivoFormatoXML));
    EXPECT_EQ(lido.ID, escrito.ID);
    // Without a reply the status stays 0 and the protocol empty, yet RetInutNFe still takes the
    // number range from the request. A status of 0 therefore doesn't mean that the load failed.
    EXPECT_EQ(lido.RetInutNFe.cStat, 0);
    EXPECT_EQ(lido.RetInutNFe.nProt, "");
    EXPECT_EQ(lido.RetInutNFe.nNFIni, 10);

    TinutNFe nada;
    // An unexpected root element is reported by the return value, a file that doesn't exist by an
    // exception, so a caller has to handle both.
    EXPECT_FALSE(nada.LerXMLFromString("<retConsStatServ/>"));
    EXPECT_THROW(nada.LerXML("/nonexistent/inut.xml"), EFisDFeException);
}

TEST(TinutNFe, AWindows1252FileIsReadWithItsAccents)
{
    std::string latin = ProcInut;
    const std::string utf8 = "Numeração";
    // Swaps 11 UTF-8 bytes for 9 single-byte characters while the XML declaration goes on saying
    // UTF-8, so the reader can't rely on the declaration. The escape \xE3 ends before the "o",
    // which is no hexadecimal digit.
    latin.replace(latin.find(utf8), utf8.size(), "Numera\xE7\xE3o");
    TinutNFe inut;
    ASSERT_TRUE(inut.LerXMLFromString(latin));
    EXPECT_EQ(inut.xJust, "Numeração pulada por erro no sistema");
}

} // namespace
} // namespace kd::nfe::voiding
