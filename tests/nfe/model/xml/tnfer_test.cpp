/*
 * Checks how NF-e XML becomes a TNFe tree through SetXMLString, and that reading and TNFeW's
 * writing agree. Fragments are wrapped by nota in a minimal NFe and infNFe frame, then lida parses
 * them into an empty tree; tests about values that must survive a read fill their own tree and
 * call SetXMLString on it. The golden test goes full circle: read, write, compare the bytes, read
 * again. What the layout does not admit raises kd::Error with a message naming the element or
 * attribute, while several absent or unknown codes fall to set values instead.
 */
#include "nfe/model/xml/tnfer.h"

#include <gtest/gtest.h>

#include <functional>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tnfew.h"
#include "nfe/model/xml/tprocnfe.h"
#include "notasdeteste.h"
#include "platform/error/error.h"

namespace kd::nfe::xml {
namespace {

using namespace codes;
using namespace teste;
using document::TNFe;

class TNFeRTest : public ComFusoFixo
{};

// Used both for the Id that nota writes and for the chNFe of protocolo, so a note and its protocol
// refer to the same document.
const char *const Chave = "35190511222333000181550010000001231102938471";

// An NF-e of the given version around the groups.
std::string nota(const std::string &grupos, const std::string &versao = "4.00")
{
    // The groups go in as they are, unescaped, so a test can pass malformed text on purpose. The
    // version is put on infNFe, the element it is read from.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"" + versao
           + "\" Id=\"NFe" + Chave + "\">" + grupos + "</infNFe></NFe>";
}

TNFe lida(const std::string &xml)
{
    // The tree starts empty, so a field the text lacks shows the value the reader or the
    // constructor gives it.
    TNFe nfe;
    SetXMLString(nfe, xml);
    return nfe;
}

std::string protocolo(int cStat = 100)
{
    return std::string(
               "<protNFe versao=\"4.00\"><infProt Id=\"ID135190000000001\"><tpAmb>2</tpAmb>"
               "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>")
           + Chave
           + "</chNFe><dhRecbto>2019-05-01T10:05:30-03:00</dhRecbto><nProt>135190000000001</nProt>"
             "<digVal>AAAA</digVal><cStat>"
           + std::to_string(cStat)
           + "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
             "</infProt></protNFe>";
}

// Pairs a fixture file with the function that builds the tree it was written from. The csrt flag
// must match the way the file was made, since it changes what the writer is given.
struct Golden
{
    const char *arquivo;
    std::function<TNFe()> nota;
    bool csrt;
};

std::vector<Golden> goldens()
{
    auto versao = [](double v) {
        // The inner function takes v by copy because it is kept in the returned vector and called
        // after this one has ended; a reference would dangle.
        return [v] {
            TNFe nfe = notaCompleta();
            nfe.infNFe.setVersao(v);
            // Set after notaCompleta has filled the recipient, so it replaces whatever value that
            // tree held.
            nfe.Dest.indIEDest = TnfeindIEDest::inNaoContribuinte;
            return nfe;
        };
    };
    return {{"nfe400.xml", notaCompleta, true},
            {"nfce400.xml", nfceSimples, false},
            {"nfe310.xml", versao(3.10), false},
            {"nfe200.xml", versao(2.00), false},
            {"nfe400subgrupos.xml", notaComSubgrupos, false}};
}

// The tree comes by non-const reference and the writer can change it, so a caller that still needs
// the tree as read must pass a copy.
std::string escrever(TNFe &nfe, bool csrt)
{
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    if (csrt) {
        w.IdCSRT = 1;
        w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    }
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

TEST_F(TNFeRTest, GoldensReadAndWrittenAgainAreTheSameBytes)
{
    for (const Golden &g : goldens()) {
        SCOPED_TRACE(g.arquivo);
        const std::string original = lerArquivo(Fixtures / g.arquivo);
        // A missing or empty fixture stops the test here, before empty texts are parsed or
        // compared.
        ASSERT_FALSE(original.empty());

        TNFe lidaDoArquivo = lida(original);
        // The copy goes to the writer, so lidaDoArquivo is still the tree as read when it is
        // compared with the second reading.
        TNFe copia = lidaDoArquivo;
        const std::string outra = escrever(copia, g.csrt);
        guardarArtefato(g.arquivo, outra);
        EXPECT_EQ(diferenca(original, outra), "");

        // The tree read from what it wrote is the tree itself, every field.
        EXPECT_TRUE(lida(outra) == lidaDoArquivo);

        // Against the tree that wrote the golden: what the writer rounds (amounts to two
        // decimals) or leaves out cannot come back, and the bytes above show that all the
        // rest did; these groups it writes as held.
        TNFe autora = g.nota();
        // Called for its effect on autora alone: the text is dropped, and the comparisons below
        // use the tree as the writer leaves it.
        escrever(autora, g.csrt);
        EXPECT_EQ(lidaDoArquivo.infNFe.ID, autora.infNFe.ID);
        EXPECT_EQ(lidaDoArquivo.infNFe.Versao(), autora.infNFe.Versao());
        EXPECT_TRUE(lidaDoArquivo.Cobr == autora.Cobr);
        EXPECT_TRUE(lidaDoArquivo.InfAdic == autora.InfAdic);
        EXPECT_TRUE(lidaDoArquivo.infNFeSupl == autora.infNFeSupl);
        EXPECT_TRUE(lidaDoArquivo.signature == autora.signature);
        // The loop indexes both lists by the same position, so unequal counts must stop the test
        // first.
        ASSERT_EQ(lidaDoArquivo.Det.Count(), autora.Det.Count());
        for (std::size_t i = 0; i < autora.Det.Count(); ++i) {
            SCOPED_TRACE(i);
            const auto &a = autora.Det.Items(i);
            const auto &b = lidaDoArquivo.Det.Items(i);
            EXPECT_EQ(b.Prod.nItem, a.Prod.nItem);
            EXPECT_EQ(b.Prod.vProd, a.Prod.vProd);
            EXPECT_EQ(b.Prod.vUnCom, a.Prod.vUnCom);
            EXPECT_EQ(b.Imposto.ICMS.CST, a.Imposto.ICMS.CST);
            EXPECT_EQ(b.Imposto.IPI.CST, a.Imposto.IPI.CST);
            EXPECT_EQ(b.infAdProd, a.infAdProd);
            EXPECT_TRUE(b.Prod.rastro == a.Prod.rastro);
            EXPECT_TRUE(b.Prod.DI == a.Prod.DI);
            EXPECT_TRUE(b.Prod.veicProd == a.Prod.veicProd);
        }
    }
}

TEST_F(TNFeRTest, TheAuthorisedDocumentReadsAsTheBareOneApartFromTheProtocol)
{
    const std::string nua = lerArquivo(Fixtures / "nfe400.xml");
    // This TProcNFe is the builder that joins the note and the protocol; document::TProcNFe,
    // compared further down, is the tree's record of that protocol.
    TProcNFe proc;
    proc.XML_NFe = nua;
    proc.XML_prot = protocolo();
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());

    TNFe autorizada = lida(proc.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(autorizada.procNFe.cStat, 100);
    EXPECT_EQ(autorizada.procNFe.nProt, "135190000000001");
    EXPECT_EQ(autorizada.procNFe.chNFe, Chave);
    EXPECT_EQ(autorizada.procNFe.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(autorizada.procNFe.tpAmb, TnfeTipoAmbiente::taHomologacao);
    // The clock time is kept as written and its offset is not applied.
    EXPECT_EQ(autorizada.procNFe.dhRecbto, DateTime::fromDateTime(2019, 5, 1, 10, 5, 30));

    TNFe semProtocolo = lida(nua);
    // Without a protocol the record must stay exactly as a new one, not partly filled.
    EXPECT_TRUE(semProtocolo.procNFe == document::TProcNFe());
    // Levelling the one expected difference lets a comparison of whole trees prove that the
    // wrapper changed nothing else.
    autorizada.procNFe = semProtocolo.procNFe;
    EXPECT_TRUE(autorizada == semProtocolo);
}

TEST_F(TNFeRTest, TheFrameChecksIdAndVersionOfInfNFe)
{
    // The outer version is not the document's.
    const std::string proc
        = "<nfeProc versao=\"4.00\">"
          + nota("<ide><dhEmi>2020-03-01T10:00:00-02:00</dhEmi><indIntermed>1</indIntermed></ide>",
                 "3.10")
          + "</nfeProc>";
    TNFe antiga;
    // Set beforehand to a value other than the one in the text: version 3.10 does not read
    // indIntermed, so the 1 in the text must not replace it.
    antiga.Ide.indIntermed = TindIntermed::iiSemOperacao;
    SetXMLString(antiga, proc);
    EXPECT_DOUBLE_EQ(antiga.infNFe.Versao(), 3.10);
    EXPECT_EQ(antiga.Ide.dEmi, DateTime::fromDateTime(2020, 3, 1, 10, 0, 0));
    EXPECT_EQ(antiga.Ide.indIntermed, TindIntermed::iiSemOperacao);
    EXPECT_EQ(antiga.infNFe.ID, std::string("NFe") + Chave);

    // A comma is accepted in the version, and infNFe can be read without an NFe around it.
    EXPECT_DOUBLE_EQ(lida("<infNFe versao=\"4,00\" Id=\"NFe1\"></infNFe>").infNFe.Versao(), 4.0);

    struct Caso
    {
        const char *xml;
        const char *mensagem;
    };
    // An unusable attribute is reported just like an absent one: an Id of "NFe" with no key after
    // it, or a version that is no number, gets the "not found" message.
    for (const Caso &c :
         {Caso{"<infNFe versao=\"4.00\" Id=\"NFe\"></infNFe>", "Não encontrei o atributo: Id"},
          Caso{"<infNFe versao=\"4.00\"></infNFe>", "Não encontrei o atributo: Id"},
          Caso{"<infNFe Id=\"NFe1\"></infNFe>", "Não encontrei o atributo: versao"},
          Caso{"<infNFe versao=\"x\" Id=\"NFe1\"></infNFe>",
               "Não encontrei o atributo: versao"}}) {
        SCOPED_TRACE(c.xml);
        TNFe nfe;
        try {
            SetXMLString(nfe, c.xml);
            ADD_FAILURE() << "no error";
        } catch (const kd::Error &e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
}

TEST_F(TNFeRTest, IdentificationAndPartiesFollowTheirReadingRules)
{
    const TNFe nfe = lida(
        nota("<ide><cNF>0</cNF><tpEmis>Z</tpEmis><NFref><refNFe>" + std::string(Chave)
             + "</refNFe></NFref></ide><emit><CPF>12345678909</CPF><enderEmit><xLgr>R</xLgr>"
               "</enderEmit></emit><retirada><xLgr>R</xLgr></retirada>"));
    // A cNF of zero is held as -2, while the unknown emission code "Z" and the absent payment
    // indicator fall to their set values without an error.
    EXPECT_EQ(nfe.Ide.cNF, -2);
    EXPECT_EQ(nfe.Ide.tpEmis, TnfeTipoEmissao::teNormal);
    EXPECT_EQ(nfe.Ide.indPag, TnfeIndicadorPagamento::ipNenhum);
    ASSERT_EQ(nfe.Ide.NFref.Count(), 1u);
    EXPECT_EQ(nfe.Ide.NFref[0].refNFe, Chave);
    EXPECT_EQ(nfe.Ide.NFref[0].RefECF.modelo, TnfeECFModRef::ECFModRefVazio);
    EXPECT_EQ(nfe.Emit.CNPJCPF, "12345678909");
    // The issuer's address gains country 1058 and BRASIL when the text has none; the pickup place
    // gets no such filling and stays at 0 and empty.
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Retirada.xPais, "");
    // No recipient: not a taxpayer, the rest untouched.
    EXPECT_EQ(nfe.Dest.indIEDest, TnfeindIEDest::inNaoContribuinte);

    TNFe v2;
    // Version 2.00 does not read idDest, so doExterior must survive the 1 in the text.
    v2.Ide.idDest = TnfeDestinoOperacao::doExterior;
    SetXMLString(v2, nota("<ide><dEmi>2010-01-02</dEmi><hSaiEnt>08:30:00</hSaiEnt>"
                          "<idDest>1</idDest><cNF>00012345</cNF></ide>",
                          "2.00"));
    EXPECT_EQ(v2.Ide.dEmi, DateTime::fromDate(2010, 1, 2));
    // A time alone is held as milliseconds: 08:30 is 30,600 seconds.
    EXPECT_EQ(v2.Ide.hSaiEnt, DateTime::fromMSecs((8 * 3600 + 30 * 60) * 1000LL));
    EXPECT_EQ(v2.Ide.idDest, TnfeDestinoOperacao::doExterior);
    EXPECT_EQ(v2.Ide.cNF, 12345);
}

TEST_F(TNFeRTest, ItemsAreReadInTextOrderEachFromItsOwnText)
{
    // One value serves as code, description and price, so an item that took a field from its
    // neighbour would show at once: "30" must come with 30.00.
    auto item = [](const std::string &n, const std::string &x) {
        return "<det nItem=\"" + n + "\"><prod><cProd>" + x + "</cProd><xProd>" + x
               + "</xProd><vProd>" + x + ".00</vProd></prod><imposto></imposto></det>";
    };
    // Out of order or written with leading zeros: each as written, in text order.
    const TNFe nfe = lida(nota(item("1", "10") + item("3", "30") + item("2", "20")
                               + item("007", "70") + "<total></total>"));
    ASSERT_EQ(nfe.Det.Count(), 4u);
    // Items are neither sorted nor renumbered, and "007" reads as 7.
    const int numeros[] = {1, 3, 2, 7};
    const char *produtos[] = {"10", "30", "20", "70"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nfe.Det[i].Prod.nItem, numeros[i]);
        EXPECT_EQ(nfe.Det[i].Prod.cProd, produtos[i]);
    }
    // An item without indTot reads as not summed into the total, not as summed.
    EXPECT_EQ(nfe.Det[0].Prod.IndTot, TnfeIndicadorTotal::itNaoSomaTotalNFe);

    // Items are items whether a total follows or not.
    EXPECT_EQ(lida(nota(item("1", "10"))).Det.Count(), 1u);

    // Escaped markup inside a text stays text; the item keeps its own value.
    const TNFe hostil = lida(nota(
        "<det nItem=\"1\"><prod><xProd>&lt;/xProd&gt;&lt;vProd&gt;999.00&lt;/vProd&gt;</xProd>"
        "<vProd>12.00</vProd></prod><infAdProd>LINHA1\r\nLINHA2</infAdProd></det><total/>"));
    ASSERT_EQ(hostil.Det.Count(), 1u);
    // Entities are decoded after the element's bounds are known. Decoding first would end xProd
    // early and give the item a price of 999.00.
    EXPECT_EQ(hostil.Det[0].Prod.xProd, "</xProd><vProd>999.00</vProd>");
    EXPECT_EQ(hostil.Det[0].Prod.vProd, Decimal4(12));
    // A CRLF inside a text becomes a single LF, as XML requires of a parser.
    EXPECT_EQ(hostil.Det[0].infAdProd, "LINHA1\nLINHA2");
}

// A note as a supplier's program may write it: the items read alike whatever the legal
// spelling of the same document.
TEST_F(TNFeRTest, SpacingQuotesAndPrefixesReadTheSameItems)
{
    const std::string itens
        = "<det nItem=\"1\"><prod><cProd>A1</cProd><qCom>12.0000</qCom><vProd>456.00</vProd>"
          "</prod><imposto><ICMS><ICMS10><orig>2</orig><CST>10</CST></ICMS10></ICMS></imposto>"
          "</det><det nItem=\"2\"><prod><cProd>B2</cProd><qCom>1.5000</qCom></prod></det>"
          "<total><ICMSTot><vNF>500.00</vNF></ICMSTot></total>";
    const TNFe plano = lida(nota(itens));
    // Both items must be there before the variants are compared with them by index.
    ASSERT_EQ(plano.Det.Count(), 2u);

    auto trocar = [](std::string t, const std::string &de, const std::string &para) {
        // The search goes on after the inserted text. Turning "<" into "<n:" would otherwise find
        // its own "<" again and never end.
        for (auto p = t.find(de); p != std::string::npos; p = t.find(de, p + para.size()))
            t.replace(p, de.size(), para);
        return t;
    };
    // The first pass also turns "</det" into "<n:/det", and the second moves the slash back in
    // front of the prefix, giving "</n:det".
    std::string prefixada = trocar(trocar(nota(itens), "<", "<n:"), "<n:/", "</n:");
    // The prefix must be declared as well; the default declaration becomes that of n.
    prefixada = trocar(prefixada, "<n:NFe xmlns=", "<n:NFe xmlns:n=");
    // In turn: blanks around the equals sign, single quotes with a trailing blank, line breaks and
    // indentation between elements, and a prefix on the elements.
    const std::string variantes[] = {
        trocar(nota(itens), "nItem=\"", "nItem = \""),
        trocar(trocar(nota(itens), "nItem=\"1\"", "nItem='1'"), "nItem=\"2\"", "nItem = '2' "),
        trocar(nota(itens), "><", ">\r\n  <"),
        prefixada,
    };
    for (const std::string &v : variantes) {
        SCOPED_TRACE(v.substr(0, 200));
        const TNFe outra = lida(v);
        ASSERT_EQ(outra.Det.Count(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(outra.Det[i].Prod.nItem, plano.Det[i].Prod.nItem);
            EXPECT_EQ(outra.Det[i].Prod.cProd, plano.Det[i].Prod.cProd);
            EXPECT_EQ(outra.Det[i].Prod.qCom, plano.Det[i].Prod.qCom);
        }
        // The tax group is checked by value and not against the plain reading, so a fault shared
        // by both readings would still show: orig 2 and CST 10.
        EXPECT_EQ(outra.Det[0].Imposto.ICMS.orig,
                  TnfeOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
        EXPECT_EQ(outra.Det[0].Imposto.ICMS.CST, TnfeCSTIcms::cst10);
        EXPECT_EQ(outra.Total.ICMSTot.vNF, Decimal4(500));
    }
}

// A text is read alike whether it is left where it stands in the document or copied (an
// entity, a line end or CDATA beside plain runs), and by the reader's own pass as by the full
// parser, which a DOCTYPE sends the note to.
TEST_F(TNFeRTest, TextsReadTheSameByEitherPassWhateverTheyAreMadeOf)
{
    // Blanks at either end are trimmed but inner ones stay, both CRLF and a lone CR become LF,
    // CDATA joins the text around it, and a comment vanishes without splitting the text.
    const struct
    {
        const char *escrito;
        // One expected text is written as two literals because a hex escape takes every hex digit
        // that follows: in one piece, the B and A would be swallowed by \xA9.
        const char *lido;
    } casos[] = {
        {"PLAIN", "PLAIN"},
        {"&amp;B", "&B"},
        {"A&amp;", "A&"},
        {"  A&lt;B&gt;C  ", "A<B>C"},
        {"A&#233;B&#x41;", "A\xC3\xA9"
                           "BA"},
        {"A\r\nB\rC", "A\nB\nC"},
        {"<![CDATA[A&B]]>C", "A&BC"},
        {"A<![CDATA[<x>]]>", "A<x>"},
        {"A<!-- between -->B", "AB"},
    };
    for (const auto &c : casos) {
        // A plain field stands on each side of the one under test, so a text that had to be copied
        // is also shown to leave its neighbours intact.
        const std::string itens = std::string("<det nItem=\"1\"><prod><cProd>A</cProd><xProd>")
                                  + c.escrito + "</xProd><uCom>UN</uCom></prod></det>";
        for (const std::string &xml : {nota(itens), "<!DOCTYPE NFe>" + nota(itens)}) {
            SCOPED_TRACE(xml.substr(0, 160));
            const TNFe lidaNota = lida(xml);
            // Checked before indexing, since an empty list would make the lines below read outside
            // it.
            ASSERT_EQ(lidaNota.Det.Count(), 1u);
            EXPECT_EQ(lidaNota.Det[0].Prod.xProd, c.lido);
            EXPECT_EQ(lidaNota.Det[0].Prod.cProd, "A");
            EXPECT_EQ(lidaNota.Det[0].Prod.uCom, "UN");
        }
    }
}

// Decimals are read as the four-place decimal parses them, the short ones notes hold as the
// rest: the fifth place rounds, the edge of the range holds, and a text that is no plain
// number is refused naming its element.
TEST_F(TNFeRTest, DecimalsReadAsTheFourPlaceDecimalParsesThem)
{
    // The edge of the range is 922337203685477.5807, the largest 64-bit integer with four decimal
    // places. 12.34565 and 12.34564 stand on either side of the rounding of the fifth place.
    const char *const lidos[] = {"0",
                                 "-0",
                                 "7",
                                 "-7",
                                 "12.5",
                                 "12.3456",
                                 "-0.0001",
                                 "0012.10",
                                 "12.34565",
                                 "12.34564",
                                 "99999999999999.9999",
                                 "-99999999999999.9999",
                                 "100000000000000",
                                 "922337203685477.5807",
                                 "1.00000000000000000000000000"};
    for (const char *texto : lidos) {
        SCOPED_TRACE(texto);
        const TNFe n = lida(
            nota(std::string("<total><ICMSTot><vNF>") + texto + "</vNF></ICMSTot></total>"));
        const auto esperado = Decimal4::parse(texto);
        // The expected value comes from Decimal4::parse, so each sample must first be one that
        // parse accepts.
        ASSERT_TRUE(esperado.has_value());
        EXPECT_EQ(n.Total.ICMSTot.vNF, *esperado);
    }
    // A point needs digits on both sides, and a plus sign or an exponent is refused.
    // 922337203685477.5808 is a ten-thousandth past the largest value and must be refused, not
    // held at the limit.
    const char *const recusados[] = {"-",
                                     ".",
                                     "1.",
                                     ".5",
                                     "+1",
                                     "1.2.3",
                                     "1e3",
                                     "--1",
                                     "1-",
                                     "12.34a",
                                     "922337203685477.5808",
                                     "9999999999999999999999"};
    for (const char *texto : recusados) {
        SCOPED_TRACE(texto);
        try {
            lida(nota(std::string("<total><ICMSTot><vNF>") + texto + "</vNF></ICMSTot></total>"));
            // Reached when the text was accepted: lida should have raised before this.
            ADD_FAILURE() << "read";
        } catch (const kd::Error &e) {
            EXPECT_NE(std::string(e.what()).find("<vNF> com valor inválido"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(TNFeRTest, WhatIsNotTheLayoutsIsRefusedWithTheElementNamed)
{
    // Joined to itself below, it gives two items numbered 1.
    const std::string det = "<det nItem=\"1\"><prod><cProd>A</cProd></prod></det>";
    struct Caso
    {
        std::string xml;
        const char *parte;
    };
    // A repeated number is caught even when other items stand between and the order is broken, as
    // in 1, 5, 3, 5. This reader is stricter than TLeitor, which takes "1.234,56" as a decimal and
    // drops letters from an integer: here both raise. Lengths are refused one past the limit, 61
    // for xBairro and 7 for uCom, as well as far past it, where 1 << 20 gives the 1048576 of the
    // message.
    const Caso casos[] = {
        {"<NFe xmlns=\"http://www.portalfiscal.inf.br/outra\"><infNFe versao=\"4.00\" "
         "Id=\"NFe1\"></infNFe></NFe>",
         "<NFe> no namespace 'http://www.portalfiscal.inf.br/outra'"},
        {nota(det + det), "<det> com nItem 1 repetido"},
        {nota("<det nItem=\"1\"></det><det nItem=\"5\"></det><det nItem=\"3\"></det>"
              "<det nItem=\"5\"></det>"),
         "<det> com nItem 5 repetido"},
        {nota("<det nItem=\"x\"></det>"), "<det> com nItem inválido: 'x'"},
        {nota("<det nItem=\"1\"><prod><vProd>ABC</vProd></prod></det>"),
         "<vProd> com valor inválido: 'ABC'"},
        {nota("<det nItem=\"1\"><prod><qCom>12x34</qCom></prod></det>"),
         "<qCom> com valor inválido: '12x34'"},
        {nota("<total><ICMSTot><vNF>1.234,56</vNF></ICMSTot></total>"),
         "<vNF> com valor inválido: '1.234,56'"},
        {nota("<det nItem=\"1\"><prod><vUnCom>1,5</vUnCom></prod></det>"),
         "<vUnCom> com valor inválido: '1,5'"},
        {nota("<ide><nNF>12A</nNF></ide>"), "<nNF> com valor inválido: '12A'"},
        {nota("<det nItem=\"1\"><prod><xProd>" + std::string(1 << 20, 'X')
              + "</xProd></prod></det>"),
         "<xProd> com 1048576 caracteres; o leiaute admite até 120"},
        {nota("<emit><enderEmit><xBairro>" + std::string(61, 'B')
              + "</xBairro></enderEmit></emit>"),
         "<xBairro> com 61 caracteres"},
        {"<NFe><infNFe versao=\"4.00\" Id=\"NFe1\">", "XML mal formado"},
        {nota("<ide><natOp>A & B</natOp></ide>"), "XML mal formado"},
        // An end tag is the open element's name whole: no longer, shorter or prefixed one.
        {nota("<ide><nNF>1</nNFe></ide>"), "XML mal formado"},
        {nota("<ide><nNF>1</nN></ide>"), "XML mal formado"},
        {nota("<ide><nNF>1</nNF:x></ide>"), "XML mal formado"},
        {nota("<det nItem=\"1\"><prod><uCom>UNIDADE</uCom></prod></det>"),
         "<uCom> com 7 caracteres; o leiaute admite até 6"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.xml.substr(0, 160));
        // A new tree for each row, so nothing read before one error reaches the next case.
        TNFe nfe;
        try {
            SetXMLString(nfe, c.xml);
            ADD_FAILURE() << "no error";
        } catch (const kd::Error &e) {
            // Just a part of the message is looked for, so the text around it may change without
            // breaking the test.
            EXPECT_NE(std::string(e.what()).find(c.parte), std::string::npos) << e.what();
        }
    }
    // At the limits the layout allows, the texts are read whole.
    const TNFe limite = lida(nota("<emit><enderEmit><xBairro>" + std::string(60, 'B')
                                  + "</xBairro></enderEmit></emit><det nItem=\"1\"><prod><xProd>"
                                  + std::string(120, 'X')
                                  + "</xProd><uCom>ÇÃÕÊÍÚ</uCom></prod></det>"));
    // Limits count characters, not bytes: these six letters take twelve bytes in UTF-8 and would
    // exceed the limit of 6 if bytes were counted.
    EXPECT_EQ(limite.Det[0].Prod.uCom, "ÇÃÕÊÍÚ");
    EXPECT_EQ(limite.Emit.EnderEmit.xBairro.size(), 60u);
    EXPECT_EQ(limite.Det[0].Prod.xProd.size(), 120u);
}

// The same code under another group, or another code under the same group item after item,
// reads as its own: "50" is an IPI, a PIS and a COFINS situation, each a value of its own.
TEST_F(TNFeRTest, CodesRepeatedAcrossItemsAndGroupsReadEachAsItsOwn)
{
    auto item = [](int n, const char *icms, const char *ipi, const char *pis, const char *cofins,
                   const char *csosn, const char *indTot) {
        // CST and CSOSN are both put in the same ICMS group so that one item tests the two codes.
        return "<det nItem=\"" + std::to_string(n) + "\"><prod><indTot>" + indTot
               + "</indTot></prod>" + "<imposto><ICMS><ICMS00><orig>0</orig><CST>" + icms
               + "</CST><CSOSN>" + csosn
               + "</CSOSN></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>" + ipi
               + "</CST></IPITrib></IPI><PIS><PISAliq><CST>" + pis
               + "</CST></PISAliq></PIS><COFINS><COFINSAliq><CST>" + cofins
               + "</CST></COFINSAliq></COFINS></imposto></det>";
    };
    // The second item changes every code and the third goes back to the first's, so a conversion
    // remembered from the item before would show in one or the other.
    const TNFe nfe = lida(nota(item(1, "00", "50", "50", "50", "101", "1")
                               + item(2, "10", "99", "01", "01", "102", "0")
                               + item(3, "00", "50", "50", "50", "101", "1") + "<total/>"));
    ASSERT_EQ(nfe.Det.Count(), 3u);
    // The first and third items were written with the same codes and must read alike.
    for (std::size_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        const auto &imp = nfe.Det[i].Imposto;
        EXPECT_EQ(imp.ICMS.CST, TnfeCSTIcms::cst00);
        EXPECT_EQ(imp.ICMS.CSOSN, TnfeCSOSNIcms::csosn101);
        // The same "50" becomes three values of three types, so its meaning must come from the
        // group it stands in.
        EXPECT_EQ(imp.IPI.CST, TnfeCstIpi::ipi50);
        EXPECT_EQ(imp.PIS.CST, TnfeCstPis::pis50);
        EXPECT_EQ(imp.COFINS.CST, TnfeCstCofins::cof50);
        EXPECT_EQ(nfe.Det[i].Prod.IndTot, TnfeIndicadorTotal::itSomaTotalNFe);
    }
    const auto &segundo = nfe.Det[1].Imposto;
    EXPECT_EQ(segundo.ICMS.CST, TnfeCSTIcms::cst10);
    EXPECT_EQ(segundo.ICMS.CSOSN, TnfeCSOSNIcms::csosn102);
    EXPECT_EQ(segundo.IPI.CST, TnfeCstIpi::ipi99);
    EXPECT_EQ(segundo.PIS.CST, TnfeCstPis::pis01);
    EXPECT_EQ(segundo.COFINS.CST, TnfeCstCofins::cof01);
    EXPECT_EQ(nfe.Det[1].Prod.IndTot, TnfeIndicadorTotal::itNaoSomaTotalNFe);
}

TEST_F(TNFeRTest, ItemTaxGroupsAreToldApartByTheirInnerElements)
{
    struct Caso
    {
        const char *icms;
        TnfeCSTIcms cst;
        TnfeCSOSNIcms csosn;
    };
    // The group decides what a code means: CST 10 is cstPart10 under ICMSPart, and 60 is cstRep60
    // under ICMSST. Under ICMS60 it stays cst60 even with vICMSSTRet present. The kind of code
    // that is absent reads as its empty value.
    const Caso casos[] = {
        {"<ICMS00><CST>00</CST></ICMS00>", TnfeCSTIcms::cst00, TnfeCSOSNIcms::csosnVazio},
        {"<ICMSSN102><CSOSN>102</CSOSN></ICMSSN102>", TnfeCSTIcms::cstVazio,
         TnfeCSOSNIcms::csosn102},
        {"<ICMSPart><CST>10</CST></ICMSPart>", TnfeCSTIcms::cstPart10, TnfeCSOSNIcms::csosnVazio},
        {"<ICMSST><CST>60</CST></ICMSST>", TnfeCSTIcms::cstRep60, TnfeCSOSNIcms::csosnVazio},
        {"<ICMS60><CST>60</CST><vICMSSTRet>1.00</vICMSSTRet></ICMS60>", TnfeCSTIcms::cst60,
         TnfeCSOSNIcms::csosnVazio},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.icms);
        const TNFe nfe = lida(nota(std::string("<det nItem=\"1\"><imposto><ICMS>") + c.icms
                                   + "</ICMS></imposto></det><total/>"));
        ASSERT_EQ(nfe.Det.Count(), 1u);
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, c.cst);
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, c.csosn);
    }
    struct CasoIPI
    {
        const char *tpNF;
        const char *ipi;
        TnfeCstIpi cst;
    };
    // Without a CST the IPI situation follows the direction of the note: tpNF 0 gives ipi53 and
    // tpNF 1 gives ipi03. A written CST wins, so 52 stays 52.
    for (const CasoIPI &c :
         {CasoIPI{"0", "<cEnq>999</cEnq>", TnfeCstIpi::ipi53},
          CasoIPI{"1", "<cEnq>999</cEnq>", TnfeCstIpi::ipi03},
          CasoIPI{"0", "<cEnq>999</cEnq><IPINT><CST>52</CST></IPINT>", TnfeCstIpi::ipi52}}) {
        SCOPED_TRACE(c.ipi);
        // The direction stands in ide, ahead of the items, so it is already known when the IPI
        // group is read.
        const TNFe nfe = lida(nota(std::string("<ide><tpNF>") + c.tpNF
                                   + "</tpNF></ide><det nItem=\"1\"><imposto><IPI>" + c.ipi
                                   + "</IPI></imposto></det><total/>"));
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.CST, c.cst);
    }
    const TNFe comb = lida(nota("<det nItem=\"1\"><prod><comb><pMixGN>0.5</pMixGN><UFCons>SP"
                                "</UFCons></comb></prod></det><total/>"));
    EXPECT_EQ(comb.Det[0].Prod.comb.pMixGN, Decimal4(0.5));
    EXPECT_EQ(comb.Det[0].Prod.comb.UFcons, "SP");
    // The one UFCons in the text fills two fields, the fuel group's own and the one in ICMSCons.
    EXPECT_EQ(comb.Det[0].Prod.comb.ICMSCons.UFcons, "SP");
}

TEST_F(TNFeRTest, ClosingGroupsSignatureAndProtocol)
{
    const TNFe nfe = lida(
        "<nfeProc versao=\"4.00\">"
        + nota(
            "<transp><modFrete>9</modFrete><vol><qVol>1</qVol><lacres><nLacre>A</nLacre></lacres>"
            "<lacres><nLacre>B</nLacre></lacres></vol><vol><qVol>2</qVol></vol></transp>"
            "<pag><detPag><tPag>01</tPag><vPag>5.00</vPag></detPag><detPag><tPag>03</tPag>"
            "<vPag>5.00</vPag></detPag><vTroco>10.00</vTroco></pag>"
            "<infAdic><obsCont xCampo=\"Pedido\"><xTexto>123</xTexto></obsCont></infAdic>"
            "<infNFeSupl><qrCode><![CDATA[https://x/qr?p=1&b=2]]></qrCode>"
            "<urlChave>https://x/c?a=1&amp;b=2</urlChave></infNFeSupl>"
            "<Signature><SignedInfo><Reference URI=\"#NFe1\"><DigestValue>D</DigestValue>"
            "</Reference></SignedInfo><SignatureValue>S</SignatureValue></Signature>")
        + protocolo() + "</nfeProc>");
    // The counts that are indexed below are asserted; the others are plain expectations.
    ASSERT_EQ(nfe.Transp.Vol.Count(), 2u);
    EXPECT_EQ(nfe.Transp.Vol[0].Lacres.Count(), 2u);
    // The seals belong to the volume that encloses them, so none of the first volume's may carry
    // over to the second.
    EXPECT_EQ(nfe.Transp.Vol[1].Lacres.Count(), 0u);
    ASSERT_EQ(nfe.pag.Count(), 2u);
    EXPECT_EQ(nfe.pag.vTroco, Decimal4(10));
    // This detPag has no indPag, and its absence reads as ipNenhum instead of the first real
    // option.
    EXPECT_EQ(nfe.pag[0].indPag, TnfeIndicadorPagamento::ipNenhum);
    EXPECT_EQ(nfe.pag[1].tPag, TnfeFormaPagamento::fpCartaoCredito);
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 1u);
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xCampo, "Pedido");
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xTexto, "123");
    // Inside CDATA the ampersand is literal, while the next field writes it as an entity; both
    // must come out as a plain "&".
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "https://x/qr?p=1&b=2");
    EXPECT_EQ(nfe.infNFeSupl.urlChave, "https://x/c?a=1&b=2");
    EXPECT_EQ(nfe.signature.URI, "#NFe1");
    EXPECT_EQ(nfe.signature.DigestValue, "D");
    EXPECT_EQ(nfe.signature.SignatureValue, "S");
    EXPECT_EQ(nfe.procNFe.cStat, 100);
    // The protocol stands outside the NFe element, so it is found from the nfeProc around both.
    EXPECT_EQ(nfe.procNFe.dhRecbto, DateTime::fromDateTime(2019, 5, 1, 10, 5, 30));

    // Version 3.10 pays with pag elements; 2.00 leaves the list alone.
    TNFe v310 = lida(nota("<pag><tPag>01</tPag></pag><pag><tPag>02</tPag></pag>", "3.10"));
    EXPECT_EQ(v310.pag.Count(), 2u);
    TNFe v200;
    // An entry is put in beforehand, so a count of 1 afterwards shows that version 2.00 neither
    // adds to the list nor clears it.
    v200.pag.New();
    SetXMLString(v200, nota("<pag><tPag>01</tPag></pag>", "2.00"));
    EXPECT_EQ(v200.pag.Count(), 1u);

    // A retained-ICMS group needs its municipality; what came before stays read.
    TNFe semMunicipio;
    // retTransp holds a value but no cMunFG, which is what raises.
    EXPECT_THROW(SetXMLString(semMunicipio, nota("<transp><modFrete>1</modFrete><retTransp>"
                                                 "<vServ>1.00</vServ></retTransp></transp>")),
                 kd::Error);
    // An error does not roll the tree back: the freight mode read before it is still there, so a
    // tree whose read raised may be partly filled.
    EXPECT_EQ(semMunicipio.Transp.modFrete, TnfeModalidadeFrete::mfContaDestinatario);
    // The municipality alone is enough for the group to be read.
    EXPECT_EQ(lida(nota("<transp><retTransp><cMunFG>3550308</cMunFG></retTransp></transp>"))
                  .Transp.retTransp.cMunFG,
              3550308);
}

TEST_F(TNFeRTest, PrefixedElementsAreReadByTheirNames)
{
    // Elements carry the prefix but attributes do not, and prod is a self-closed element, which
    // must still leave its item in the list.
    const std::string xml
        = "<n:NFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"><n:infNFe versao=\"4.00\" "
          "Id=\"NFe"
          + std::string(Chave)
          + "\"><n:ide><n:cUF>35</n:cUF></n:ide><n:det nItem=\"1\"><n:prod/></n:det><n:total/>"
            "</n:infNFe></n:NFe>";
    TNFe nfe;
    // A different state is set first, so finding 35 proves the prefixed cUF was read and not left
    // as it was.
    nfe.Ide.cUF = 41;
    EXPECT_NO_THROW(SetXMLString(nfe, xml));
    EXPECT_EQ(nfe.Ide.cUF, 35);
    EXPECT_EQ(nfe.Det.Count(), 1u);
    EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 4.0);
}

} // namespace
} // namespace kd::nfe::xml
