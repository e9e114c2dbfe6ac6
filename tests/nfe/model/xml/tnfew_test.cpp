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

namespace kd::nfe::xml {
namespace {

using namespace codes;
using document::DateTime;
using document::Decimal4;
using document::TNFe;

const std::filesystem::path Fixtures = std::filesystem::path(KARDOMIR_FIXTURES) / "nfe";
const std::filesystem::path Schemas =
    std::filesystem::path(KARDOMIR_SOURCE_DIR) / "runtime/Schemas/PL_010b_V1.30";

std::string lerArquivo(const std::filesystem::path &caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void guardarArtefato(const std::string &nome, const std::string &texto)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto pasta = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
        / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / nome, std::ios::binary | std::ios::trunc) << texto;
}

void coletarErro(void *ctx, const char *msg, ...)
{
    char linha[1024];
    va_list args;
    va_start(args, msg);
    vsnprintf(linha, sizeof linha, msg, args);
    va_end(args);
    *static_cast<std::string *>(ctx) += linha;
}

// The schema's verdict: empty when valid, else libxml2's messages.
std::string validarEsquema(const std::string &xml)
{
    std::string erros;
    const std::string xsd = (Schemas / "nfe_v4.00.xsd").string();
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!schema)
        return "schema not loaded";
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "nfe.xml", nullptr, XML_PARSE_NONET);
    if (!doc) {
        xmlSchemaFree(schema);
        return "not well formed";
    }
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(vctx, coletarErro, coletarErro, &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    if (r != 0 && erros.empty())
        erros = "invalid";
    return erros;
}

// The first difference between two texts, with some context around it.
std::string diferenca(const std::string &esperado, const std::string &obtido)
{
    size_t i = 0;
    while (i < esperado.size() && i < obtido.size() && esperado[i] == obtido[i])
        ++i;
    if (i == esperado.size() && i == obtido.size())
        return "";
    const size_t inicio = i > 60 ? i - 60 : 0;
    return "at byte " + std::to_string(i) + "\nexpected: ..." + esperado.substr(inicio, 160)
        + "\nactual:   ..." + obtido.substr(inicio, 160);
}

void compararGolden(const std::string &arquivo, const std::string &xml)
{
    guardarArtefato(arquivo, xml);
    const auto caminho = Fixtures / arquivo;
    ASSERT_TRUE(std::filesystem::exists(caminho)) << caminho;
    EXPECT_EQ(diferenca(lerArquivo(caminho), xml), "");
}

class TNFeWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstanciaTimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
        InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
    }
    void TearDown() override
    {
        InstanciaTimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
    }
};

void preencherEmitente(TNFe &nfe, int modelo)
{
    nfe.infNFe.setVersao(4.00);
    auto &ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 10293847;
    ide.natOp = "VENDA DE MERCADORIA";
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 123;
    ide.dEmi = DateTime::fromDateTime(2019, 5, 1, 10, 0, 0);
    ide.tpNF = TnfeTipoNFe::tnSaida;
    ide.idDest = TnfeDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? TnfeTipoImpressao::tiNFCe : TnfeTipoImpressao::tiRetrato;
    ide.tpEmis = TnfeTipoEmissao::teNormal;
    ide.tpAmb = TnfeTipoAmbiente::taHomologacao;
    ide.finNFe = TnfeFinalidadeNFe::fnNormal;
    ide.indFinal = modelo == 65 ? TnfeConsumidorFinal::cfConsumidorFinal : TnfeConsumidorFinal::cfNao;
    ide.indPres = TnfePresencaComprador::pcPresencial;
    ide.procEmi = TnfeProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "Kardomir 1.0";

    auto &emit = nfe.Emit;
    emit.CNPJCPF = "11.222.333/0001-81";
    emit.xNome = "LOJA EXEMPLO LTDA";
    emit.xFant = "LOJA EXEMPLO";
    emit.IE = "111.111.111.119";
    emit.CRT = TnfeCRT::crtRegimeNormal;
    auto &e = emit.EnderEmit;
    e.xLgr = "RUA DAS FLORES";
    e.nro = "100";
    e.xBairro = "CENTRO";
    e.cMun = 3550308;
    e.xMun = "SAO PAULO";
    e.UF = "SP";
    e.CEP = 1001000;
    e.xPais = "BRASIL";
    e.fone = "(11) 3333-4444";
}

document::TDetCollectionItem &novoItem(TNFe &nfe, int n, Decimal4 q, double un, Decimal4 total)
{
    auto &det = nfe.Det.New();
    auto &p = det.Prod;
    p.nItem = n;
    p.cProd = "P" + std::to_string(n);
    p.xProd = "PRODUTO " + std::to_string(n);
    p.NCM = "61091000";
    p.CFOP = "5.102";
    p.uCom = "UN";
    p.qCom = q;
    p.vUnCom = un;
    p.vProd = total;
    p.uTrib = "UN";
    p.qTrib = q;
    p.vUnTrib = un;
    return det;
}

void pisCofins(document::TDetCollectionItem &det, Decimal4 base)
{
    det.Imposto.PIS.CST = TnfeCstPis::pis01;
    det.Imposto.PIS.vBC = base;
    det.Imposto.PIS.pPIS = Decimal4(1.65);
    det.Imposto.PIS.vPIS = base * Decimal4(0.0165);
    det.Imposto.COFINS.CST = TnfeCstCofins::cof01;
    det.Imposto.COFINS.vBC = base;
    det.Imposto.COFINS.pCOFINS = Decimal4(7.6);
    det.Imposto.COFINS.vCOFINS = base * Decimal4(0.076);
}

// The full NF-e: recipient, delivery place, downloader, three items, carrier, invoice, card.
TNFe notaCompleta()
{
    TNFe nfe;
    preencherEmitente(nfe, 55);
    auto &d = nfe.Dest;
    d.CNPJCPF = "12.345.678/0001-95";
    d.xNome = "CLIENTE EXEMPLO SA";
    d.indIEDest = TnfeindIEDest::inNaoContribuinte;
    d.Email = "compras@cliente.com.br";
    auto &ed = d.EnderDest;
    ed.xLgr = "AVENIDA BRASIL";
    ed.nro = "2000";
    ed.xBairro = "JARDIM";
    ed.cMun = 3550308;
    ed.xMun = "SAO PAULO";
    ed.UF = "SP";
    ed.CEP = 1310100;
    ed.cPais = 1058;
    ed.xPais = "BRASIL";

    auto &en = nfe.Entrega;
    en.CNPJCPF = "12345678000195";
    en.xLgr = "RUA DO DEPOSITO";
    en.nro = "5";
    en.xBairro = "INDUSTRIAL";
    en.cMun = 3550308;
    en.xMun = "SAO PAULO";
    en.UF = "SP";

    nfe.autXML.New().CNPJCPF = "123.456.789-09";

    {
        auto &det = novoItem(nfe, 1, 1, 10, 10);
        auto &icms = det.Imposto.ICMS;
        icms.CST = TnfeCSTIcms::cst00;
        icms.modBC = TnfeDeterminacaoBaseIcms::dbiValorOperacao;
        icms.vBC = 10;
        icms.pICMS = 18;
        icms.vICMS = Decimal4(1.8);
        auto &ipi = det.Imposto.IPI;
        ipi.CST = TnfeCstIpi::ipi50;
        ipi.vBC = 10;
        ipi.pIPI = 5;
        ipi.vIPI = Decimal4(0.5);
        pisCofins(det, 10);
    }
    {
        auto &det = novoItem(nfe, 2, 2, 10, 20);
        auto &icms = det.Imposto.ICMS;
        icms.CST = TnfeCSTIcms::cst10;
        icms.modBC = TnfeDeterminacaoBaseIcms::dbiValorOperacao;
        icms.vBC = 20;
        icms.pICMS = 18;
        icms.vICMS = Decimal4(3.6);
        icms.vBCFCP = 20;
        icms.pFCP = 2;
        icms.vFCP = Decimal4(0.4);
        icms.modBCST = TnfeDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
        icms.pMVAST = 40;
        icms.vBCST = 28;
        icms.pICMSST = 18;
        icms.vICMSST = Decimal4(1.44);
        icms.vBCFCPST = 28;
        icms.pFCPST = 2;
        icms.vFCPST = Decimal4(0.16);
        auto &ipi = det.Imposto.IPI;
        ipi.CST = TnfeCstIpi::ipi50;
        ipi.vBC = 20;
        ipi.pIPI = 5;
        ipi.vIPI = 1;
        pisCofins(det, 20);
    }
    {
        auto &det = novoItem(nfe, 3, 3, 10, 30);
        det.Prod.cEAN = "7891000100103";
        det.Prod.cEANTrib = "7891000100103";
        det.Imposto.ICMS.CST = TnfeCSTIcms::cst40;
        det.Imposto.IPI.CST = TnfeCstIpi::ipi53;
        det.Imposto.PIS.CST = TnfeCstPis::pis07;
        det.Imposto.COFINS.CST = TnfeCstCofins::cof07;
        det.infAdProd = "ITEM ISENTO";
    }

    auto &t = nfe.Total.ICMSTot;
    t.vBC = 30;
    t.vICMS = Decimal4(5.4);
    t.vFCP = Decimal4(0.4);
    t.vBCST = 28;
    t.vST = Decimal4(1.44);
    t.vFCPST = Decimal4(0.16);
    t.vProd = 60;
    t.vIPI = Decimal4(1.5);
    t.vPIS = Decimal4(0.495);
    t.vCOFINS = Decimal4(2.28);
    t.vNF = Decimal4(63.1);

    auto &tr = nfe.Transp;
    tr.modFrete = TnfeModalidadeFrete::mfContaEmitente;
    tr.Transporta.CNPJCPF = "12.345.678/0001-95";
    tr.Transporta.xNome = "TRANSPORTES RAPIDOS";
    tr.Transporta.IE = " ISENTO ";
    tr.Transporta.xEnder = "RODOVIA 1, KM 2";
    tr.Transporta.xMun = "SAO PAULO";
    tr.Transporta.UF = "SP";
    auto &vol = tr.Vol.New();
    vol.qVol = 1;
    vol.esp = "CAIXA";
    vol.pesoL = Decimal4(1.5);
    vol.pesoB = 2;
    vol.Lacres.New().nLacre = "L001";
    vol.Lacres.New().nLacre = "L002";

    auto &c = nfe.Cobr;
    c.Fat.nFat = "123";
    c.Fat.vOrig = Decimal4(63.1);
    c.Fat.vLiq = Decimal4(63.1);
    auto &d1 = c.Dup.New();
    d1.nDup = "001";
    d1.dVenc = DateTime::fromDate(2019, 6, 1);
    d1.vDup = Decimal4(31.55);
    auto &d2 = c.Dup.New();
    d2.nDup = "002";
    d2.dVenc = DateTime::fromDate(2019, 7, 1);
    d2.vDup = Decimal4(31.55);

    auto &pg = nfe.pag.New();
    pg.tPag = TnfeFormaPagamento::fpCartaoCredito;
    pg.vPag = Decimal4(63.1);
    pg.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    pg.tBand = TnfeBandeiraCartao::bcVisa;
    pg.cAut = "123456";

    auto &obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = "Pedido";
    obs.xTexto = "PED-0001";
    nfe.InfAdic.infCpl = "Obrigado pela preferencia";

    nfe.infRespTec.CNPJ = "11222333000181";
    nfe.infRespTec.xContato = "Suporte Kardomir";
    nfe.infRespTec.email = "suporte@kardomir.com.br";
    nfe.infRespTec.fone = "1133334444";

    nfe.signature.DigestValue = "AAAA";
    nfe.signature.SignatureValue = "AAAA";
    nfe.signature.X509Certificate = "AAAA";
    return nfe;
}

TNFe nfceSimples()
{
    TNFe nfe;
    preencherEmitente(nfe, 65);
    auto &det = novoItem(nfe, 1, 1, 12, 12);
    det.Imposto.ICMS.CST = TnfeCSTIcms::cst40;
    det.Imposto.PIS.CST = TnfeCstPis::pis07;
    det.Imposto.COFINS.CST = TnfeCstCofins::cof07;
    nfe.Total.ICMSTot.vProd = 12;
    nfe.Total.ICMSTot.vDesc = 2;
    nfe.Total.ICMSTot.vNF = 10;
    det.Prod.vDesc = 2;
    nfe.Transp.modFrete = TnfeModalidadeFrete::mfSemFrete;
    auto &pg = nfe.pag.New();
    pg.tPag = TnfeFormaPagamento::fpDinheiro;
    pg.vPag = 10;
    nfe.pag.vTroco = 2;
    nfe.infNFeSupl.qrCode =
        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
        "35190511222333000181650010000001231102938471|2|2|1|0123456789ABCDEF0123456789ABCDEF01234567";
    nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
    nfe.signature.DigestValue = "AAAA";
    nfe.signature.SignatureValue = "AAAA";
    nfe.signature.X509Certificate = "AAAA";
    return nfe;
}

TEST_F(TNFeWTest, FullInvoiceMatchesGoldenAndSchema)
{
    TNFe nfe = notaCompleta();
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    w.IdCSRT = 1;
    w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    EXPECT_TRUE(w.GerarXml());
    EXPECT_TRUE(w.Gerador.ListaDeAlertas.empty())
        << (w.Gerador.ListaDeAlertas.empty() ? "" : w.Gerador.ListaDeAlertas.front());
    const std::string &xml = w.Gerador.ArquivoFormatoXML;

    EXPECT_EQ(nfe.infNFe.ID, "NFe35190511222333000181550010000001231102938471");
    EXPECT_EQ(w.ObterNomeArquivo(), "35190511222333000181550010000001231102938471-nfe.xml");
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

    EXPECT_EQ(validarEsquema(xml), "");
    compararGolden("nfe400.xml", xml);

    TNFe semNatureza = notaCompleta();
    semNatureza.Ide.natOp.clear();
    TNFeW w2(semNatureza);
    w2.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    EXPECT_FALSE(w2.GerarXml());
    EXPECT_NE(validarEsquema(w2.Gerador.ArquivoFormatoXML), "");
}

TEST_F(TNFeWTest, MissingRecipientNameIsTheOnlyAlert)
{
    TNFe nfe = notaCompleta();
    nfe.Ide.tpAmb = TnfeTipoAmbiente::taProducao;
    nfe.Dest.xNome.clear();
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
              "TAG:<dest> ID:E04/xNome(Razão Social ou Nome) - Nenhum valor informado.");
}

TEST_F(TNFeWTest, NfceWithChangeMatchesGoldenAndSchema)
{
    TNFe nfe = nfceSimples();
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    EXPECT_TRUE(w.GerarXml()) << (w.Gerador.ListaDeAlertas.empty() ? "" : w.Gerador.ListaDeAlertas.front());
    const std::string &xml = w.Gerador.ArquivoFormatoXML;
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
    TNFeW w(nfe);
    w.Opcoes.ForcarGerarTagRejeicao938 = forcar;
    w.GerarXml();
    const std::string &x = w.Gerador.ArquivoFormatoXML;
    const size_t a = x.find("<ICMS>");
    const size_t b = x.find("</ICMS>");
    return a == std::string::npos ? "" : x.substr(a, b + 7 - a);
}

TEST_F(TNFeWTest, IcmsSituationsPickTheirGroupAndFields)
{
    struct Caso
    {
        TnfeCSTIcms cst;
        double versao;
        std::string esperado;
    };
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
        icms.modBC = c.cst == TnfeCSTIcms::cst51 ? TnfeDeterminacaoBaseIcms::dbiNenhum
                                                 : TnfeDeterminacaoBaseIcms::dbiValorOperacao;
        if (c.cst == TnfeCSTIcms::cst00) {
            icms.vBC = 10;
            icms.pICMS = 18;
            icms.vICMS = Decimal4(1.8);
        }
        EXPECT_EQ(icmsDe(nfe), c.esperado) << CSTIcmsToStr(c.cst) << " " << c.versao;
    }
}

TEST_F(TNFeWTest, Rejection938ForcingFollowsTheEnvironment)
{
    const std::string vazio = "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>";
    const std::string forcado =
        "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
        "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60></ICMS>";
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
        EXPECT_EQ(icmsDe(nfe, c.forcar), c.gera ? forcado : vazio)
            << int(c.forcar) << " " << int(c.ambiente);
    }
}

TEST_F(TNFeWTest, SimplesNacionalWritesCsosnGroups)
{
    TNFe nfe = nfceSimples();
    nfe.Emit.CRT = TnfeCRT::crtSimplesNacional;
    auto &icms = nfe.Det.Items(0).Imposto.ICMS;
    icms.CSOSN = TnfeCSOSNIcms::csosn400;
    EXPECT_EQ(icmsDe(nfe), "<ICMS><ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102></ICMS>");
    icms.CSOSN = TnfeCSOSNIcms::csosnVazio;
    EXPECT_EQ(icmsDe(nfe), "<ICMS><ICMSSN><orig>0</orig><CSOSN/></ICMSSN></ICMS>");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    ASSERT_FALSE(w.Gerador.ListaDeAlertas.empty());
    EXPECT_NE(w.Gerador.ListaDeAlertas[0].find("N12a/CSOSN"), std::string::npos)
        << w.Gerador.ListaDeAlertas[0];
}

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
    TNFe nfe = notaCompleta();
    nfe.infNFe.setVersao(2.00);
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<dEmi>2019-05-01</dEmi>"), std::string::npos);
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML.find("<pag>"), std::string::npos);
}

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
        TNFe sem = notaCompleta();
        EXPECT_FALSE(contem(gerar(sem, nullptr, false), "<CST>53</CST>"));
    }
    {
        // An import CFOP writes II even with every value zero.
        TNFe nfe = notaCompleta();
        nfe.Det.Items(0).Prod.CFOP = "3102";
        EXPECT_TRUE(contem(gerar(nfe), "<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00"
                                       "</vII><vIOF>0.00</vIOF></II>"));
    }
    {
        // NFC-e: a zero PIS 01 is left out, a PIS 07 is written.
        TNFe nfe = nfceSimples();
        nfe.Det.Items(0).Imposto.PIS.CST = TnfeCstPis::pis01;
        const std::string xml = gerar(nfe);
        EXPECT_FALSE(contem(xml, "<PIS>"));
        EXPECT_TRUE(contem(xml, "<COFINSNT><CST>07</CST></COFINSNT>"));
    }
    {
        // Both PISST pairs: two groups and the alert.
        TNFe nfe = nfceSimples();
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
    for (const Servico &c : {Servico{3.10, "<cListServ>14.01</cListServ>"},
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
                                             xml.find("<det nItem=\"2\">") - xml.find("<det nItem=\"1\">"));
        EXPECT_FALSE(contem(item1, "<ICMS>")) << c.versao;
    }
}

TEST_F(TNFeWTest, TotalsTransportAndBillingRules)
{
    {
        TNFe nfe = notaCompleta();
        nfe.Total.ISSQNtot.vServ = 5;
        nfe.Total.ISSQNtot.dCompet = DateTime::fromDate(2019, 5, 1);
        nfe.Total.ISSQNtot.cRegTrib = TnfeRegTribISSQN::RTISSNenhum;
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<ISSQNtot><vServ>5.00</vServ><dCompet>2019-05-01</dCompet>"
                                "</ISSQNtot>"));
    }
    {
        TNFe nfe = notaCompleta();
        nfe.Transp.Transporta.IE = "12.345.678-9";
        for (int i = 0; i < 6; ++i) {
            auto &r = nfe.Transp.Reboque.New();
            r.placa = "ABC1D23";
            r.UF = "SP";
        }
        for (int i = 0; i < 119; ++i)
            nfe.Cobr.Dup.New().vDup = 1;
        std::vector<std::string> alertas;
        const std::string xml = gerar(nfe, &alertas);
        EXPECT_TRUE(contem(xml, "<IE>123456789</IE>"));
        size_t reboques = 0, dups = 0;
        for (size_t p = xml.find("<reboque>"); p != std::string::npos; p = xml.find("<reboque>", p + 1))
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

TEST_F(TNFeWTest, PaymentAndClosingGroupRules)
{
    {
        TNFe nfe = nfceSimples();
        nfe.infNFe.setVersao(3.10);
        nfe.pag.New().vPag = 5;
        const std::string xml = gerar(nfe);
        EXPECT_TRUE(contem(xml, "<pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>01</tPag>"
                                "<vPag>5.00</vPag></pag>"));
        EXPECT_FALSE(contem(xml, "vTroco"));
    }
    {
        // The card group needs the acquirer's CNPJ or an integration type.
        TNFe nfe = nfceSimples();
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
        auto &c = nfe.InfAdic.obsCont.New();
        c.xCampo = "Pedido ";
        c.xTexto = "1";
        auto &f = nfe.InfAdic.obsFisco.New();
        f.xCampo = "Pedido ";
        f.xTexto = "1";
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
TNFe notaComSubgrupos()
{
    TNFe nfe = notaCompleta();
    auto &refNF = nfe.Ide.NFref.New().RefNF;
    refNF.cUF = 35;
    refNF.AAMM = "1904";
    refNF.CNPJ = "11.222.333/0001-81";
    refNF.modelo = 1;
    refNF.serie = 1;
    refNF.nNF = 10;
    auto &refNFP = nfe.Ide.NFref.New().RefNFP;
    refNFP.cUF = 35;
    refNFP.AAMM = "1904";
    refNFP.CNPJCPF = "123.456.789-09";
    refNFP.IE = "110042490114";
    refNFP.modelo = "04";
    refNFP.serie = 2;
    refNFP.nNF = 5;
    auto &refECF = nfe.Ide.NFref.New().RefECF;
    refECF.modelo = TnfeECFModRef::ECFModRef2D;
    refECF.nECF = "1";
    refECF.nCOO = "123";

    auto &p1 = nfe.Det.Items(0).Prod;
    p1.NVE.New().NVE = "AA0001";
    auto &di = p1.DI.New();
    di.nDi = "1912345678";
    di.dDi = DateTime::fromDate(2019, 4, 20);
    di.xLocDesemb = "SANTOS";
    di.UFDesemb = "SP";
    di.dDesemb = DateTime::fromDate(2019, 4, 22);
    di.tpViaTransp = TnfeTipoViaTransp::tvMaritima;
    di.tpIntermedio = TnfeTipoIntermedio::tiContaPropria;
    di.cExportador = "EXP01";
    auto &adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FABRICANTE";
    auto &exp = p1.detExport.New();
    exp.nRE = "000000000000";
    exp.chNFe = "35190511222333000181550010000001231102938471";
    exp.qExport = 1;
    auto &lote = p1.rastro.New();
    lote.nLote = "L123";
    lote.qLote = Decimal4(1.5);
    lote.dFab = DateTime::fromDate(2019, 1, 10);
    lote.dVal = DateTime::fromDate(2021, 1, 10);
    auto &med = p1.med.New();
    med.cProdANVISA = "1234567890123";
    med.vPMC = Decimal4(12.5);

    auto &c = nfe.Det.Items(1).Prod.comb;
    c.cProdANP = 210203001;
    c.descANP = "GLP";
    c.pGLP = 100;
    c.vPart = Decimal4(3.2);
    c.UFcons = "SP";
    c.encerrante.nBico = 1;
    c.encerrante.nTanque = 2;
    c.encerrante.vEncIni = 100;
    c.encerrante.vEncFin = Decimal4(110.5);

    auto &arma = nfe.Det.Items(2).Prod.arma.New();
    arma.tpArma = TnfeTipoArma::taUsoPermitido;
    arma.nSerie = "S123";
    arma.nCano = "C456";
    arma.descr = "PISTOLA CALIBRE 380";

    auto &det4 = novoItem(nfe, 4, 1, 50000, 50000);
    det4.Imposto.ICMS.CST = TnfeCSTIcms::cst40;
    pisCofins(det4, 50000);
    auto &v = det4.Prod.veicProd;
    v.tpOP = TnfeTipoOperacao::toVendaConcessionaria;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "1";
    v.xCor = "BRANCO";
    v.pot = "80";
    v.Cilin = "1000";
    v.pesoL = "900";
    v.pesoB = "1000";
    v.nSerie = "123";
    v.tpComb = "16";
    v.nMotor = "MOT123";
    v.CMT = "1.5";
    v.dist = "2400";
    v.anoMod = 2019;
    v.anoFab = 2019;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "N";
    v.condVeic = TnfeCondicaoVeiculo::cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "16";
    v.lota = 5;
    v.tpRest = 0;
    return nfe;
}

TEST_F(TNFeWTest, ItemSubgroupsMatchGoldenAndSchema)
{
    TNFe nfe = notaComSubgrupos();
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = TnfeTagAssinatura::taSempre;
    EXPECT_TRUE(w.GerarXml());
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
    for (const Via &c : {Via{TnfeTipoViaTransp::tvMaritima, true},
                         Via{TnfeTipoViaTransp::tvAerea, false}}) {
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
    for (const Anvisa &c : {Anvisa{"1234567890123", true}, Anvisa{"ISENTO", true},
                            Anvisa{"isento", false}, Anvisa{"123456", false},
                            Anvisa{"12345678901", false}, Anvisa{"123456789012A", false},
                            Anvisa{"", false}}) {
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
          Caso{99, "1904", 1, 4.00, "ID:B15/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido"},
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
        if (c.alerta)
            EXPECT_TRUE(algumAlerta(alertas, c.alerta)) << c.alerta;
        else
            EXPECT_FALSE(algumAlerta(alertas, "ID:B1")) << c.modelo;
    }
    {
        // The producer's reference gets the same state and period checks.
        TNFe nfe = notaComSubgrupos();
        nfe.Ide.NFref.Items(1).RefNFP.AAMM = "19A4";
        std::vector<std::string> alertas;
        gerar(nfe, &alertas);
        EXPECT_TRUE(algumAlerta(alertas, "ID:B20c/AAMM(Ano e Mês) - Periodo inválido"));
    }
}

TEST_F(TNFeWTest, ZeroNumericCodeTakesTheKeysDigits)
{
    TNFe nfe = nfceSimples();
    nfe.Ide.cNF = 0;
    TNFeW w(nfe);
    w.GerarXml();
    ASSERT_EQ(w.ChaveNFe.size(), 44u);
    EXPECT_EQ(nfe.Ide.cNF, std::stoi(w.ChaveNFe.substr(35, 8)));
    EXPECT_EQ(nfe.Ide.cDV, w.ChaveNFe[43] - '0');
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<cNF>" + w.ChaveNFe.substr(35, 8) + "</cNF>"),
              std::string::npos);
}

TEST_F(TNFeWTest, ListLimitsGiveAlertsAndWriteEverything)
{
    TNFe nfe = nfceSimples();
    for (int i = 0; i < 501; ++i)
        nfe.Ide.NFref.New().refNFe = "35190511222333000181550010000001231102938471";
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
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<det nItem=\"991\">"), std::string::npos);
}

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
    EXPECT_EQ(xml.rfind("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">", 0), 0u);
    EXPECT_NE(xml.find("<xMotivo>Autorizado o uso da NF-e &amp; &lt;ok&gt;</xMotivo>"),
              std::string::npos);
    EXPECT_NE(xml.find("<dhRecbto>2019-05-01T10:00:05-03:00</dhRecbto>"), std::string::npos);
    EXPECT_EQ(xml.find("<cMsg>"), std::string::npos);
    EXPECT_NE(xml.find("</protNFe></nfeProc>"), std::string::npos);
}

} // namespace
} // namespace kd::nfe::xml
