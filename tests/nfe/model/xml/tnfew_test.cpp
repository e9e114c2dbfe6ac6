/*
 * Checks the invoice writer TNFeW by running it on sample trees and reading back what it leaves
 * behind. A test takes a tree from the notasdeteste.h builders, changes the fields under study,
 * hands it to a TNFeW and calls GerarXml. The results are then read from the writer's Gerador,
 * which holds the XML text and the list of alerts, so GerarXml has to run first. The tree is an
 * output too, since the writer fills in or resets some of its fields. Larger documents are also
 * validated against the schema and compared with golden files, while narrower rules are checked by
 * searching for exact fragments.
 */
#include "nfe/model/xml/tnfew.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/timezone.h"
#include "notasdeteste.h"

namespace kd::nfe::xml {
namespace {

using namespace teste;

using namespace codes;
using document::DateTime;
using document::Decimal4;
using document::TNFe;

// Compares generated XML with the stored golden of the same name; an empty result from diferenca
// means no difference. ASSERT_TRUE needs a void function and leaves just this helper when it
// fails, so the calling test carries on afterwards.
void compararGolden(const std::string &arquivo, const std::string &xml)
{
    // Must come before the assertion: with no golden on disk ASSERT_TRUE returns at once, and a
    // later call would be skipped exactly when the new output is wanted.
    guardarArtefato(arquivo, xml);
    const auto caminho = Fixtures / arquivo;
    ASSERT_TRUE(std::filesystem::exists(caminho)) << caminho;
    EXPECT_EQ(diferenca(lerArquivo(caminho), xml), "");
}

// Adds nothing to its base and gives the suite its name. The expected dhEmi and dhRecbto texts
// hold a literal -03:00 offset, so results must not follow the time zone of the machine running
// the tests.
class TNFeWTest : public ComFusoFixo
{};

// Covers the 4.00 layout end to end: alerts, access key, chosen fragments, schema and golden. A
// second tree with one required field emptied shows that the same checks can also fail.
TEST_F(TNFeWTest, FullInvoiceMatchesGoldenAndSchema)
{
    TNFe nfe = notaCompleta();
    TNFeW w(nfe);
    // The NF-e schema requires a Signature element, so the tests here that validate against it all
    // set this option before generating.
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    w.IdCSRT = 1;
    w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    EXPECT_TRUE(w.GerarXml());
    EXPECT_TRUE(w.Gerador.ListaDeAlertas.empty())
        << (w.Gerador.ListaDeAlertas.empty() ? "" : w.Gerador.ListaDeAlertas.front());
    // A reference into the writer, so it is valid while w lives and is taken after GerarXml has
    // filled the text.
    const std::string &xml = w.Gerador.ArquivoFormatoXML;

    // Read from the tree, not from the XML: after the run the tree carries the ID. It is "NFe"
    // plus the 44-digit key, which splits into 35 (state), 1905 (year and month), the 14-digit
    // CNPJ, 55 (model), 001 (series), 000000123 (number), 1 (emission type), 10293847 (numeric
    // code) and 1 (check digit). The file name uses the key without the prefix.
    EXPECT_EQ(nfe.infNFe.ID, "NFe35190511222333000181550010000001231102938471");
    EXPECT_EQ(w.ObterNomeArquivo(), "35190511222333000181550010000001231102938471-nfe.xml");
    // Fragments fix the number formats as well as the values: in 4.00 a quantity has four
    // decimals, a unit price ten, a total two and a rate four. IdCSRT 1 is padded to 01. Each
    // fragment is streamed on failure to show which one is missing.
    for (const char *trecho :
         {"Id=\"NFe35190511222333000181550010000001231102938471\"",
          "<dhEmi>2019-05-01T10:00:00-03:00</dhEmi>", "<cEAN>SEM GTIN</cEAN>",
          "<qCom>1.0000</qCom>", "<vUnCom>10.0000000000</vUnCom>", "<vProd>10.00</vProd>",
          "<pICMS>18.0000</pICMS>",
          "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>",
          "<IE>ISENTO</IE>", "<cEnq>999</cEnq>", "<idCSRT>01</idCSRT><hashCSRT>"})
        EXPECT_NE(xml.find(trecho), std::string::npos) << trecho;
    EXPECT_EQ(nfe.Det.Items(0).Prod.cEAN, "SEM GTIN");
    // The CSRT itself never reaches the document.
    EXPECT_EQ(xml.find(w.CSRT), std::string::npos);

    // validarEsquema returns the error text, so an empty string means the document is valid.
    EXPECT_EQ(validarEsquema(xml), "");
    compararGolden("nfe400.xml", xml);

    // Without natOp GerarXml returns false but still leaves its XML in Gerador, and the schema
    // rejects that text as well. This also proves that validarEsquema does not return an empty
    // string for everything.
    TNFe semNatureza = notaCompleta();
    semNatureza.Ide.natOp.clear();
    TNFeW w2(semNatureza);
    w2.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    EXPECT_FALSE(w2.GerarXml());
    EXPECT_NE(validarEsquema(w2.Gerador.ArquivoFormatoXML), "");
}

// Fixes the exact wording of an alert: the parent group, the field's ID and name, its description
// in brackets, then the message.
TEST_F(TNFeWTest, MissingRecipientNameIsTheOnlyAlert)
{
    TNFe nfe = notaCompleta();
    // Production is needed here because the full-invoice test, in homologation, expects a fixed
    // text as the recipient's name; an empty name matters where the real one is written.
    nfe.Ide.tpAmb = TnfeTipoAmbiente::taProducao;
    nfe.Dest.xNome.clear();
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    // ASSERT stops the test on a wrong count, so the index below never reads an empty list.
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
              "TAG:<dest> ID:E04/xNome(Razão Social ou Nome) - Nenhum valor informado.");
}

// The consumer invoice must come out without recipient and IPI groups, and with the change written
// after the payments.
TEST_F(TNFeWTest, NfceWithChangeMatchesGoldenAndSchema)
{
    TNFe nfe = nfceSimples();
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    // GerarXml could return false with an empty list, and calling front() on an empty vector is
    // undefined, hence the condition in the message.
    EXPECT_TRUE(w.GerarXml()) << (w.Gerador.ListaDeAlertas.empty()
                                      ? ""
                                      : w.Gerador.ListaDeAlertas.front());
    const std::string &xml = w.Gerador.ArquivoFormatoXML;
    // In 4.00 a single pag group wraps one detPag per payment, and vTroco follows them inside the
    // same group. Searching for the whole run of tags checks this nesting and order.
    EXPECT_NE(xml.find("<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag>"
                       "<vTroco>2.00</vTroco></pag>"),
              std::string::npos);
    EXPECT_NE(xml.find("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
                       "FISCAL</xProd>"),
              std::string::npos);
    EXPECT_EQ(xml.find("<dest>"), std::string::npos);
    EXPECT_EQ(xml.find("<IPI>"), std::string::npos);
    EXPECT_EQ(validarEsquema(xml), "");
    compararGolden("nfce400.xml", xml);
}

// The ICMS element of the first item, as written.
std::string icmsDe(TNFe nfe, TForcarGeracaoTag forcar = TForcarGeracaoTag::fgtNunca)
{
    // The writer works on the by-value parameter, not on the caller's object, so a test can call
    // this repeatedly while changing its own tree in between.
    TNFeW w(nfe);
    w.Opcoes.ForcarGerarTagRejeicao938 = forcar;
    // The result is ignored on purpose: a case such as the blank CSOSN raises an alert and still
    // has an ICMS element to compare.
    w.GerarXml();
    const std::string &x = w.Gerador.ArquivoFormatoXML;
    // The closing bracket in the search text matters: it keeps ICMS40, ICMSST or ICMSTot from
    // matching. Only the first item's group is found.
    const size_t a = x.find("<ICMS>");
    const size_t b = x.find("</ICMS>");
    // The 7 is the length of the closing tag, so the cut includes it. A document without the group
    // gives an empty string.
    return a == std::string::npos ? "" : x.substr(a, b + 7 - a);
}

// The ICMS group written depends on the CST and, for some values, on the layout version. Whole
// elements are compared, so an extra or missing zero field fails just as a wrong group does.
TEST_F(TNFeWTest, IcmsSituationsPickTheirGroupAndFields)
{
    struct Caso
    {
        TnfeCSTIcms cst;
        double versao;
        std::string esperado;
    };
    // 41 and 50 share the ICMS40 group. cstRep60 is written as ICMSST in 4.00 but as ICMS60 in
    // 3.10, with the same four zero values, whereas plain cst60 and cst90 drop their zeros. cst51
    // writes its zeros. The last case shows the older rate format: 18.00 in 3.00, against 18.0000
    // in 4.00.
    const Caso casos[] = {
        {TnfeCSTIcms::cst41, 4.00, "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>"},
        {TnfeCSTIcms::cst50, 4.00, "<ICMS><ICMS40><orig>0</orig><CST>50</CST></ICMS40></ICMS>"},
        {TnfeCSTIcms::cstRep60, 4.00,
         "<ICMS><ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"
         "<vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
         "<vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS>"},
        {TnfeCSTIcms::cstRep60, 3.10,
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"
         "<vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
         "<vICMSSTDest>0.00</vICMSSTDest></ICMS60></ICMS>"},
        {TnfeCSTIcms::cst60, 4.00, "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>"},
        {TnfeCSTIcms::cst90, 4.00, "<ICMS><ICMS90><orig>0</orig><CST>90</CST></ICMS90></ICMS>"},
        {TnfeCSTIcms::cst51, 4.00,
         "<ICMS><ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>0.00</vBC>"
         "<pICMS>0.0000</pICMS><vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif>"
         "<vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS></ICMS51></ICMS>"},
        {TnfeCSTIcms::cst00, 3.00,
         "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>10.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>1.80</vICMS></ICMS00></ICMS>"},
    };
    for (const auto &c : casos) {
        TNFe nfe = nfceSimples();
        nfe.infNFe.setVersao(c.versao);
        auto &icms = nfe.Det.Items(0).Imposto.ICMS;
        icms.CST = c.cst;
        // With dbiNenhum the cst51 group comes out without modBC, as its expected text requires.
        // The other cases get dbiValorOperacao, which appears as 3 in the cst00 text.
        icms.modBC = c.cst == TnfeCSTIcms::cst51 ? TnfeDeterminacaoBaseIcms::dbiNenhum
                                                 : TnfeDeterminacaoBaseIcms::dbiValorOperacao;
        // cst00 is the one case with real amounts: 18% of 10.00 is 1.80.
        if (c.cst == TnfeCSTIcms::cst00) {
            icms.vBC = 10;
            icms.pICMS = 18;
            icms.vICMS = Decimal4(1.8);
        }
        EXPECT_EQ(icmsDe(nfe), c.esperado) << CSTIcmsToStr(c.cst) << " " << c.versao;
    }
}

// Runs the four settings of the option against both environments. An item with CST 60 and no
// retained values has either the bare group or the same group with four zero fields, and nothing
// in between.
TEST_F(TNFeWTest, Rejection938ForcingFollowsTheEnvironment)
{
    const std::string vazio = "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>";
    const std::string forcado
        = "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
          "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60></ICMS>";
    // gera tells whether the zero fields are expected. fgtNunca and fgtSempre ignore the
    // environment; the two fgtSomente settings give opposite answers for production and
    // homologation.
    struct Caso
    {
        TForcarGeracaoTag forcar;
        TnfeTipoAmbiente ambiente;
        bool gera;
    };
    const Caso casos[] = {
        {TForcarGeracaoTag::fgtNunca, TnfeTipoAmbiente::taProducao, false},
        {TForcarGeracaoTag::fgtNunca, TnfeTipoAmbiente::taHomologacao, false},
        {TForcarGeracaoTag::fgtSempre, TnfeTipoAmbiente::taProducao, true},
        {TForcarGeracaoTag::fgtSempre, TnfeTipoAmbiente::taHomologacao, true},
        {TForcarGeracaoTag::fgtSomenteProducao, TnfeTipoAmbiente::taProducao, true},
        {TForcarGeracaoTag::fgtSomenteProducao, TnfeTipoAmbiente::taHomologacao, false},
        {TForcarGeracaoTag::fgtSomenteHomologacao, TnfeTipoAmbiente::taProducao, false},
        {TForcarGeracaoTag::fgtSomenteHomologacao, TnfeTipoAmbiente::taHomologacao, true},
    };
    for (const auto &c : casos) {
        TNFe nfe = nfceSimples();
        nfe.Ide.tpAmb = c.ambiente;
        nfe.Det.Items(0).Imposto.ICMS.CST = TnfeCSTIcms::cst60;
        // The enums are cast to int so that the failure message can print them.
        EXPECT_EQ(icmsDe(nfe, c.forcar), c.gera ? forcado : vazio)
            << int(c.forcar) << " " << int(c.ambiente);
    }
}

// With CRT set to Simples Nacional the group is chosen by CSOSN in place of CST. Code 400 shares
// the ICMSSN102 group.
TEST_F(TNFeWTest, SimplesNacionalWritesCsosnGroups)
{
    TNFe nfe = nfceSimples();
    nfe.Emit.CRT = TnfeCRT::crtSimplesNacional;
    auto &icms = nfe.Det.Items(0).Imposto.ICMS;
    icms.CSOSN = TnfeCSOSNIcms::csosn400;
    EXPECT_EQ(icmsDe(nfe), "<ICMS><ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102></ICMS>");
    // A blank CSOSN still yields a group, with an empty CSOSN tag. The second writer below repeats
    // the run because icmsDe does not return the alerts.
    icms.CSOSN = TnfeCSOSNIcms::csosnVazio;
    EXPECT_EQ(icmsDe(nfe), "<ICMS><ICMSSN><orig>0</orig><CSOSN/></ICMSSN></ICMS>");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    ASSERT_FALSE(w.Gerador.ListaDeAlertas.empty());
    EXPECT_NE(w.Gerador.ListaDeAlertas[0].find("N12a/CSOSN"), std::string::npos)
        << w.Gerador.ListaDeAlertas[0];
}

// Compares the 3.10 and 2.00 layouts with goldens of their own; neither the return value nor the
// schema is checked for them.
TEST_F(TNFeWTest, OlderLayoutsMatchTheirGoldens)
{
    struct Caso
    {
        double versao;
        const char *arquivo;
    };
    for (const Caso &c : {Caso{3.10, "nfe310.xml"}, Caso{2.00, "nfe200.xml"}}) {
        TNFe nfe = notaCompleta();
        nfe.infNFe.setVersao(c.versao);
        // Has to differ from inContribuinte, or the reset expected for 2.00 would not be visible.
        nfe.Dest.indIEDest = TnfeindIEDest::inNaoContribuinte;
        TNFeW w(nfe);
        w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
        w.GerarXml();
        compararGolden(c.arquivo, w.Gerador.ArquivoFormatoXML);
        // Before 3.10 the recipient's indicator is not written and the tree is reset.
        if (c.versao < 3.10) {
            EXPECT_EQ(nfe.Dest.indIEDest, TnfeindIEDest::inContribuinte);
        }
    }
    // 2.00 has the issue date alone, in dEmi, where 4.00 has dhEmi with time and offset, and it
    // has no payment group.
    TNFe nfe = notaCompleta();
    nfe.infNFe.setVersao(2.00);
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<dEmi>2019-05-01</dEmi>"), std::string::npos);
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML.find("<pag>"), std::string::npos);
}

// Takes the tree by non-const reference, so whatever the writer stores in it is visible to the
// caller and to a later run on the same tree. A given alertas vector is replaced, not appended to.
// The XML is returned as a copy because the writer is local.
std::string gerar(TNFe &nfe, std::vector<std::string> *alertas = nullptr, bool ipiNT = true)
{
    TNFeW w(nfe);
    w.Opcoes.GerarTagIPIparaNaoTributado = ipiNT;
    w.GerarXml();
    if (alertas)
        *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

bool contem(const std::string &texto, const std::string &parte)
{
    return texto.find(parte) != std::string::npos;
}

TEST_F(TNFeWTest, OtherItemTaxRules)
{
    {
        // Non-taxed IPI follows the option; the NF-e is model 55.
        TNFe nfe = notaCompleta();
        EXPECT_TRUE(contem(gerar(nfe), "<IPINT><CST>53</CST></IPINT>"));
        // A fresh tree for the second run, so that nothing the first run stored can influence it.
        TNFe sem = notaCompleta();
        EXPECT_FALSE(contem(gerar(sem, nullptr, false), "<CST>53</CST>"));
    }
    {
        // An import CFOP writes II even with every value zero.
        TNFe nfe = notaCompleta();
        // A CFOP starting with 3 marks goods entering from abroad.
        nfe.Det.Items(0).Prod.CFOP = "3102";
        EXPECT_TRUE(contem(gerar(nfe), "<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00"
                                       "</vII><vIOF>0.00</vIOF></II>"));
    }
    {
        // NFC-e: a zero PIS 01 is left out, a PIS 07 is written.
        TNFe nfe = nfceSimples();
        // Only the PIS code is changed. The written 07 is observed through COFINS, whose code
        // comes from the builder.
        nfe.Det.Items(0).Imposto.PIS.CST = TnfeCstPis::pis01;
        const std::string xml = gerar(nfe);
        EXPECT_FALSE(contem(xml, "<PIS>"));
        EXPECT_TRUE(contem(xml, "<COFINSNT><CST>07</CST></COFINSNT>"));
    }
    {
        // Both PISST pairs: two groups and the alert.
        TNFe nfe = nfceSimples();
        // vBc with pPis describes a tax by percentage, qBCProd with vAliqProd a tax by quantity.
        // Filling both makes the writer emit one PISST group for each pair, one after the other,
        // and raise the R01 alert.
        auto &st = nfe.Det.Items(0).Imposto.PISST;
        st.vBc = 10;
        st.pPis = Decimal4(0.65);
        st.qBCProd = 1;
        st.vAliqProd = 1;
        st.vPIS = 1;
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_TRUE(contem(xml, "<PISST><vBC>10.00</vBC><pPIS>0.6500</pPIS><vPIS>1.00</vPIS>"
                                "</PISST><PISST><qBCProd>1.0000</qBCProd>"));
        ASSERT_FALSE(alertas.empty());
        EXPECT_TRUE(contem(alertas[0], "ID:R01/PISST")) << alertas[0];
    }
    struct Servico
    {
        double versao;
        const char *esperado;
    };
    // The same service data is written under two layouts: in 2.00 cSitTrib follows cListServ.
    for (const Servico &c :
         {Servico{3.10, "<cListServ>14.01</cListServ>"},
          Servico{2.00, "<cListServ>14.01</cListServ><cSitTrib>N</cSitTrib>"}}) {
        TNFe nfe = notaCompleta();
        nfe.infNFe.setVersao(c.versao);
        auto &iss = nfe.Det.Items(0).Imposto.ISSQN;
        iss.cListServ = "14.01";
        iss.cMunFG = 3550308;
        iss.cSitTrib = TnfeISSQNcSitTrib::ISSQNcSitTribNORMAL;
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, c.esperado)) << c.versao;
        // A service item has no ICMS of its own.
        const std::string item1 = xml.substr(xml.find("<det nItem=\"1\">"),
                                             xml.find("<det nItem=\"2\">")
                                                 - xml.find("<det nItem=\"1\">"));
        // The text is cut from the first det to the second because the remaining items still have
        // their ICMS, and a search of the whole document would find it.
        EXPECT_FALSE(contem(item1, "<ICMS>")) << c.versao;
    }
}

TEST_F(TNFeWTest, TotalsTransportAndBillingRules)
{
    {
        TNFe nfe = notaCompleta();
        // With just vServ and dCompet filled, the zero totals and the absent tax regime must leave
        // no tags in the group.
        nfe.Total.ISSQNtot.vServ = 5;
        nfe.Total.ISSQNtot.dCompet = DateTime::fromDate(2019, 5, 1);
        nfe.Total.ISSQNtot.cRegTrib = TnfeRegTribISSQN::RTISSNenhum;
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<ISSQNtot><vServ>5.00</vServ><dCompet>2019-05-01</dCompet>"
                                "</ISSQNtot>"));
    }
    {
        TNFe nfe = notaCompleta();
        // The punctuation of the state registration is removed on output.
        nfe.Transp.Transporta.IE = "12.345.678-9";
        // Six trailers are one above the limit of five.
        for (int i = 0; i < 6; ++i) {
            auto &r = nfe.Transp.Reboque.New();
            r.placa = "ABC1D23";
            r.UF = "SP";
        }
        // The builder's invoice already has two instalments, so 119 more give 121, one above the
        // limit of 120.
        for (int i = 0; i < 119; ++i)
            nfe.Cobr.Dup.New().vDup = 1;
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_TRUE(contem(xml, "<IE>123456789</IE>"));
        // Counts the opening tags, restarting one character past each hit so that the loop
        // advances. Exceeding a limit raises an alert but drops nothing: all 6 and all 121 are
        // expected in the text.
        size_t reboques = 0, dups = 0;
        for (size_t p = xml.find("<reboque>"); p != std::string::npos;
             p = xml.find("<reboque>", p + 1))
            ++reboques;
        for (size_t p = xml.find("<dup>"); p != std::string::npos; p = xml.find("<dup>", p + 1))
            ++dups;
        EXPECT_EQ(reboques, 6u);
        EXPECT_EQ(dups, 121u);
        auto tem = [&](const std::string &parte) {
            for (const auto &l : alertas)
                if (contem(l, parte))
                    return true;
            return false;
        };
        EXPECT_TRUE(tem("ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo "
                        "permitido - Máximo 5."));
        EXPECT_TRUE(tem("ID:Y07/dup(Numero do item) - Número de ocorrências maior que o máximo "
                        "permitido - Máximo 120."));
    }
    {
        // An invoice without its number: required with the option, left out without it.
        TNFe nfe = notaCompleta();
        // gerar leaves CamposFatObrigatorios at its default, under which the missing number gives
        // exactly one alert. The second half needs its own writer to turn the option off; the
        // group then starts directly with vOrig.
        nfe.Cobr.Fat.nFat.clear();
        std::vector<std::string> alertas;
        gerar(nfe, &alertas);
        ASSERT_EQ(alertas.size(), 1u);
        EXPECT_TRUE(contem(alertas[0], "ID:Y03/nFat")) << alertas[0];
        TNFe sem = notaCompleta();
        sem.Cobr.Fat.nFat.clear();
        TNFeW w(sem);
        w.Opcoes.CamposFatObrigatorios = false;
        EXPECT_TRUE(w.GerarXml());
        EXPECT_TRUE(contem(w.Gerador.ArquivoFormatoXML, "<fat><vOrig>63.10</vOrig>"));
    }
}

// Covers how payments, card data, free notes, the technical contact and a foreign address are
// written.
TEST_F(TNFeWTest, PaymentAndClosingGroupRules)
{
    {
        TNFe nfe = nfceSimples();
        nfe.infNFe.setVersao(3.10);
        // Only the amount is set, so the 01 expected for this second payment comes from the
        // default of tPag. In 3.10 each payment has its own pag group, without detPag and without
        // change.
        nfe.pag.New().vPag = 5;
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>01</tPag>"
                                "<vPag>5.00</vPag></pag>"));
        EXPECT_FALSE(contem(xml, "vTroco"));
    }
    {
        // The card group needs the acquirer's CNPJ or an integration type.
        TNFe nfe = nfceSimples();
        // One payment is altered between three runs. Credit card and brand alone give no card
        // group; adding the CNPJ produces it, with an empty tpIntegra and an alert; switching to
        // cash removes it even though CNPJ and brand are still filled.
        auto &p = nfe.pag.Items(0);
        p.tPag = TnfeFormaPagamento::fpCartaoCredito;
        p.tBand = TnfeBandeiraCartao::bcVisa;
        EXPECT_FALSE(contem(gerar(nfe), "<card>"));
        p.CNPJ = "12345678000195";
        std::vector<std::string> alertas;
        EXPECT_TRUE(contem(gerar(nfe, &alertas), "<card><tpIntegra/><CNPJ>12345678000195</CNPJ>"
                                                 "<tBand>01</tBand></card>"));
        EXPECT_FALSE(alertas.empty());
        p.tPag = TnfeFormaPagamento::fpDinheiro;
        EXPECT_FALSE(contem(gerar(nfe), "<card>"));
    }
    {
        TNFe nfe = nfceSimples();
        // The same name with a trailing blank goes into both lists: obsCont keeps the blank in its
        // attribute, obsFisco loses it.
        auto &c = nfe.InfAdic.obsCont.New();
        c.xCampo = "Pedido ";
        c.xTexto = "1";
        auto &f = nfe.InfAdic.obsFisco.New();
        f.xCampo = "Pedido ";
        f.xTexto = "1";
        // A note with text but no name is the source of the single alert expected below.
        auto &vazio = nfe.InfAdic.obsCont.New();
        vazio.xTexto = "2";
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_TRUE(contem(xml, "<obsCont xCampo=\"Pedido \"><xTexto>1</xTexto></obsCont>"));
        EXPECT_TRUE(contem(xml, "<obsFisco xCampo=\"Pedido\"><xTexto>1</xTexto></obsFisco>"));
        ASSERT_EQ(alertas.size(), 1u);
        EXPECT_TRUE(contem(alertas[0], "ID:ZO5/xCampo(Identificação do Campo) - Nenhum valor"))
            << alertas[0];
    }
    {
        TNFe nfe = notaCompleta();
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<fone>1133334444</fone></infRespTec>"));
        // The same tree is written again as 3.10, a layout in which the technical contact group is
        // left out.
        nfe.infNFe.setVersao(3.10);
        EXPECT_FALSE(contem(gerar(nfe), "<infRespTec>"));
    }
    {
        // An address abroad gets the fixed municipality whatever is stored.
        TNFe nfe = notaCompleta();
        nfe.Dest.EnderDest.cPais = 1600;
        nfe.Dest.idEstrangeiro = "X123";
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<idEstrangeiro>X123</idEstrangeiro>"));
        EXPECT_TRUE(contem(xml, "<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"));
    }
}

// notaCompleta with the item sub-groups and the other kinds of reference.

TEST_F(TNFeWTest, ItemSubgroupsMatchGoldenAndSchema)
{
    // This document must pass without alerts and satisfy the schema with the optional item groups
    // filled.
    TNFe nfe = notaComSubgrupos();
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    EXPECT_TRUE(w.GerarXml());
    // Reports each alert as a failure of its own, so one run lists them all.
    for (const auto &a : w.Gerador.ListaDeAlertas)
        ADD_FAILURE() << a;
    const std::string &xml = w.Gerador.ArquivoFormatoXML;
    for (const char *trecho :
         {"<vAFRMM>0.00</vAFRMM>", "<pGLP>100.00</pGLP><pGNn>0.0000</pGNn><pGNi>0.0000</pGNi>",
          "<refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF>",
          "<CPF>12345678909</CPF>"})
        EXPECT_TRUE(contem(xml, trecho)) << trecho;
    EXPECT_EQ(validarEsquema(xml), "");
    compararGolden("nfe400subgrupos.xml", xml);
}

// True if at least one alert contains the text. The position and number of matches are not
// checked, which suits cases where other alerts may be present.
bool algumAlerta(const std::vector<std::string> &alertas, const std::string &parte)
{
    for (const auto &a : alertas)
        if (contem(a, parte))
            return true;
    return false;
}

TEST_F(TNFeWTest, ItemSubgroupRules)
{
    struct Via
    {
        TnfeTipoViaTransp via;
        bool comAFRMM;
    };
    // For sea transport vAFRMM is written even when zero; for air transport the tag is absent.
    for (const Via &c :
         {Via{TnfeTipoViaTransp::tvMaritima, true}, Via{TnfeTipoViaTransp::tvAerea, false}}) {
        TNFe nfe = notaComSubgrupos();
        nfe.Det.Items(0).Prod.DI.Items(0).tpViaTransp = c.via;
        EXPECT_EQ(contem(gerar(nfe), "<vAFRMM>0.00</vAFRMM>"), c.comAFRMM);
    }
    {
        // No chassis, no vehicle; with one, a zero model year is still written.
        TNFe nfe = notaComSubgrupos();
        auto &v = nfe.Det.Items(3).Prod.veicProd;
        v.anoMod = 0;
        EXPECT_TRUE(contem(gerar(nfe), "<anoMod>0</anoMod>"));
        // A chassis made of blanks counts as missing, so the whole vehicle group disappears.
        v.chassi = "  ";
        EXPECT_FALSE(contem(gerar(nfe), "<veicProd>"));
    }
    struct Medicamentos
    {
        double versao;
        bool alerta;
    };
    for (const Medicamentos &c : {Medicamentos{4.00, true}, Medicamentos{3.10, false}}) {
        TNFe nfe = notaComSubgrupos();
        nfe.infNFe.setVersao(c.versao);
        // The builder's item already has one medicine, so this makes two. 4.00 allows one and
        // raises the alert; 3.10 does not. The lot number is a tag of the older layout and is
        // therefore expected in 3.10 alone.
        auto &m = nfe.Det.Items(0).Prod.med.New();
        m.cProdANVISA = "ISENTO";
        m.nLote = "L1";
        m.dFab = DateTime::fromDate(2019, 1, 1);
        m.dVal = DateTime::fromDate(2020, 1, 1);
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_EQ(algumAlerta(alertas, "ID:K01/med(Numero do item) - Número de ocorrências maior "
                                       "que o máximo permitido - Máximo 1"),
                  c.alerta)
            << c.versao;
        EXPECT_EQ(contem(xml, "<nLote>L1</nLote>"), c.versao < 4.00) << c.versao;
    }
    struct Anvisa
    {
        const char *codigo;
        bool valido;
    };
    // Valid codes are exactly 13 digits or the word ISENTO in capitals. The rejected ones cover
    // lower case, 6 and 11 digits, a letter within 13 characters, and an empty code.
    for (const Anvisa &c :
         {Anvisa{"1234567890123", true}, Anvisa{"ISENTO", true}, Anvisa{"isento", false},
          Anvisa{"123456", false}, Anvisa{"12345678901", false}, Anvisa{"123456789012A", false},
          Anvisa{"", false}}) {
        // Each code is checked twice: directly through the static function, and through the alert
        // that appears when a tree holding it is written.
        EXPECT_EQ(TNFeW::CodigoANVISAValido(c.codigo), c.valido) << c.codigo;
        TNFe nfe = notaComSubgrupos();
        nfe.Det.Items(0).Prod.med.Items(0).cProdANVISA = c.codigo;
        std::vector<std::string> alertas;
        gerar(nfe, &alertas);
        EXPECT_EQ(algumAlerta(alertas, "ID:K01a/cProdANVISA(Código de Produto da ANVISA) - "
                                       "Valor inválido."),
                  !c.valido)
            << c.codigo;
    }
    struct Glp
    {
        int produto;
        Decimal4 pGLP, pGNn;
        const char *esperado;
    };
    // The three gas shares are written for product 210203001 and skipped for 320102001, even with
    // pGLP at 100. A share of exactly 100 has two decimals, others four: 100 gives 100.00 and 60.5
    // gives 60.5000.
    for (const Glp &c :
         {Glp{210203001, 100, 0, "<pGLP>100.00</pGLP><pGNn>0.0000</pGNn><pGNi>0.0000</pGNi>"},
          Glp{210203001, Decimal4(60.5), 100,
              "<pGLP>60.5000</pGLP><pGNn>100.00</pGNn><pGNi>0.0000</pGNi><vPart>"},
          Glp{320102001, 100, 0, "<descANP>GLP</descANP><UFCons>SP</UFCons>"}}) {
        TNFe nfe = notaComSubgrupos();
        auto &comb = nfe.Det.Items(1).Prod.comb;
        comb.cProdANP = c.produto;
        comb.pGLP = c.pGLP;
        comb.pGNn = c.pGNn;
        EXPECT_TRUE(contem(gerar(nfe), c.esperado)) << c.esperado;
    }
    {
        // Fuel with ICMS values before 2.00: CIDE and the ICMS groups instead of UFCons.
        TNFe nfe = notaComSubgrupos();
        nfe.infNFe.setVersao(1.10);
        auto &comb = nfe.Det.Items(1).Prod.comb;
        // One non-zero field is enough for each group to appear, with its other values written as
        // zeros. The interstate group gets no value and must be absent.
        comb.CIDE.qBCProd = 1;
        comb.ICMS.vBCICMS = 10;
        comb.ICMSCons.UFcons = "RJ";
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<CIDE><qBCProd>1.0000</qBCProd><vAliqProd>0.0000</vAliqProd>"
                                "<vCIDE>0.00</vCIDE></CIDE><ICMSComb><vBCICMS>10.00</vBCICMS>"));
        EXPECT_TRUE(contem(xml, "<ICMSCons><vBCICMSSTCons>0.00</vBCICMSSTCons><vICMSSTCons>"
                                "0.00</vICMSSTCons><UFCons>RJ</UFCons></ICMSCons></comb>"));
        EXPECT_FALSE(contem(xml, "<ICMSInter>"));
    }
    {
        // NVE: each code is checked, and more than eight are flagged.
        TNFe nfe = notaComSubgrupos();
        auto &nve = nfe.Det.Items(0).Prod.NVE;
        // The first code breaks the pattern of two letters and four digits, as its second
        // character is a digit. Eight valid codes are then added to it, which takes the list past
        // the limit of eight.
        nve.Items(0).NVE = "A10001";
        for (int i = 0; i < 8; ++i)
            nve.New().NVE = "AB0001";
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_TRUE(algumAlerta(alertas, "ID:I05a/NVE(Nomenclatura de Valor Aduaneiro e "
                                         "Estatística) - Conteúdo inválido"));
        EXPECT_TRUE(algumAlerta(alertas, "ID:I05a/NVE(Numero do item) - Número de ocorrências "
                                         "maior que o máximo permitido - Máximo 8"));
        EXPECT_TRUE(contem(xml, "<NVE>AB0001</NVE><CFOP>"));
    }
}

// Each failing case changes one thing against the accepted one: state 99 does not exist, 1913 has
// month 13, and model 2 is accepted in 4.00 but not in 3.10. A null alerta marks the case that
// must pass.
TEST_F(TNFeWTest, PaperReferencesAreChecked)
{
    struct Caso
    {
        int cUF;
        const char *AAMM;
        int modelo;
        double versao;
        const char *alerta;
    };
    for (const Caso &c :
         {Caso{35, "1904", 2, 4.00, nullptr},
          Caso{99, "1904", 1, 4.00,
               "ID:B15/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido"},
          Caso{35, "1913", 1, 4.00, "ID:B16/AAMM(Ano e Mês) - Periodo inválido"},
          Caso{35, "1904", 2, 3.10, "ID:B18/mod(Modelo) - Modelo de documento inválido"}}) {
        TNFe nfe = notaComSubgrupos();
        nfe.infNFe.setVersao(c.versao);
        auto &r = nfe.Ide.NFref.Items(0).RefNF;
        r.cUF = c.cUF;
        r.AAMM = c.AAMM;
        r.modelo = c.modelo;
        std::vector<std::string> alertas;
        gerar(nfe, &alertas);
        // The prefix ID:B1 covers the state, period and model checks at once, since their IDs are
        // B15, B16 and B18.
        if (c.alerta)
            EXPECT_TRUE(algumAlerta(alertas, c.alerta)) << c.alerta;
        else
            EXPECT_FALSE(algumAlerta(alertas, "ID:B1")) << c.modelo;
    }
    {
        // The producer's reference gets the same state and period checks.
        TNFe nfe = notaComSubgrupos();
        // The second reference of the builder's tree is the producer's one; a letter in the month
        // makes its period invalid.
        nfe.Ide.NFref.Items(1).RefNFP.AAMM = "19A4";
        std::vector<std::string> alertas;
        gerar(nfe, &alertas);
        EXPECT_TRUE(algumAlerta(alertas, "ID:B20c/AAMM(Ano e Mês) - Periodo inválido"));
    }
}

// With cNF at zero the writer takes the code from the access key and stores it in the tree, so the
// expected digits are read from ChaveNFe instead of being fixed here.
TEST_F(TNFeWTest, ZeroNumericCodeTakesTheKeysDigits)
{
    TNFe nfe = nfceSimples();
    nfe.Ide.cNF = 0;
    TNFeW w(nfe);
    w.GerarXml();
    // Guards the substr and the index below. Counting from zero, the numeric code is at positions
    // 35 to 42 of the key and the check digit at 43.
    ASSERT_EQ(w.ChaveNFe.size(), 44u);
    // The tree holds a number and loses leading zeros, so stoi is used here, while the XML check
    // below compares all eight digits as text.
    EXPECT_EQ(nfe.Ide.cNF, std::stoi(w.ChaveNFe.substr(35, 8)));
    EXPECT_EQ(nfe.Ide.cDV, w.ChaveNFe[43] - '0');
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<cNF>" + w.ChaveNFe.substr(35, 8) + "</cNF>"),
              std::string::npos);
}

// Goes one past two limits at once, 500 references and 990 items, and expects alerts without any
// truncation.
TEST_F(TNFeWTest, ListLimitsGiveAlertsAndWriteEverything)
{
    TNFe nfe = nfceSimples();
    for (int i = 0; i < 501; ++i)
        nfe.Ide.NFref.New().refNFe = "35190511222333000181550010000001231102938471";
    // Adds 990 items numbered 2 to 991 after the one from the builder, for 991 in total.
    for (int i = 1; i < 991; ++i)
        novoItem(nfe, i + 1, 1, 1, 1).Imposto.ICMS.CST = TnfeCSTIcms::cst40;
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    const auto &a = w.Gerador.ListaDeAlertas;
    auto tem = [&](const std::string &parte) {
        for (const auto &l : a)
            if (l.find(parte) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(tem("Máximo 500"));
    EXPECT_TRUE(tem("Máximo 990"));
    // Finding the last item's number shows that the item over the limit was written as well.
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<det nItem=\"991\">"), std::string::npos);
}

// With protocol data in the tree the document is wrapped in nfeProc and the protocol follows the
// invoice. The reason text contains reserved characters, which would make the XML malformed if
// they were copied as they are.
TEST_F(TNFeWTest, ProtocolTextsAreEscaped)
{
    TNFe nfe = nfceSimples();
    nfe.procNFe.nProt = "135190000000001";
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = "Autorizado o uso da NF-e & <ok>";
    nfe.procNFe.verAplic = "SP_NFCE_PL_009";
    nfe.procNFe.dhRecbto = DateTime::fromDateTime(2019, 5, 1, 10, 0, 5);
    TNFeW w(nfe);
    w.GerarXml();
    const std::string &xml = w.Gerador.ArquivoFormatoXML;
    // rfind with position 0 can match only at the start, so this checks that the document begins
    // with the wrapper.
    EXPECT_EQ(
        xml.rfind("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">", 0),
        0u);
    EXPECT_NE(xml.find("<xMotivo>Autorizado o uso da NF-e &amp; &lt;ok&gt;</xMotivo>"),
              std::string::npos);
    EXPECT_NE(xml.find("<dhRecbto>2019-05-01T10:00:05-03:00</dhRecbto>"), std::string::npos);
    // No message was set in procNFe, so its tag must be absent.
    EXPECT_EQ(xml.find("<cMsg>"), std::string::npos);
    EXPECT_NE(xml.find("</protNFe></nfeProc>"), std::string::npos);
}

} // namespace
} // namespace kd::nfe::xml
