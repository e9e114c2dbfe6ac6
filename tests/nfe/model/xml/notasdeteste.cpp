/*
 * Supplies the shared ground of the XML tests: a fixed time offset, file access, schema validation
 * through libxml2, a text comparison and ready-made notes. The note builders stack:
 * preencherEmitente fills the head, novoItem and pisCofins add items, notaCompleta and nfceSimples
 * combine them, and notaComSubgrupos extends a finished notaCompleta. Taxes and totals are typed
 * in by hand and have to agree with one another, so a change to one item usually means changing
 * the totals, instalments and payment too. Each builder returns a new note by value, so tests can
 * alter theirs freely.
 */
#include "notasdeteste.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/timezone.h"

namespace kd::nfe::xml::teste {

using namespace codes;
using document::DateTime;
using document::Decimal4;
using document::TNFe;

// The time zone configuration is one shared instance, so without a fixed offset the expected
// documents would depend on the zone of the machine.
void ComFusoFixo::SetUp()
{
    InstanciaTimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
}

void ComFusoFixo::TearDown()
{
    // Goes back to system detection, whatever mode was set before the test; the offset text itself
    // is not reset.
    InstanciaTimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
}

// Both paths come from macros set by the build. They are initialised at program start, so other
// files must not use them in their own static initialisers, where the order is undefined.
const std::filesystem::path Fixtures = std::filesystem::path(KARDOMIR_FIXTURES) / "nfe";
const std::filesystem::path Schemas = std::filesystem::path(KARDOMIR_SOURCE_DIR)
                                      / "runtime/Schemas/PL_010b_V1.30";

// Binary mode keeps CR LF as stored, which byte comparisons need. A file that cannot be opened
// yields an empty string and no error.
std::string lerArquivo(const std::filesystem::path &caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void guardarArtefato(const std::string &nome, const std::string &texto)
{
    // Is null when no test is running, so this may be called just from inside a test. Suite and
    // test name form the folder, which keeps equal file names of different tests apart; a second
    // run overwrites.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto pasta = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
                       / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / nome, std::ios::binary | std::ios::trunc) << texto;
}

// libxml2 reports in printf style and may deliver one message in several calls, so the pieces are
// appended to the string passed as context. A piece longer than 1023 characters is cut to fit the
// buffer.
static void coletarErro(void *ctx, const char *msg, ...)
{
    char linha[1024];
    va_list args;
    va_start(args, msg);
    vsnprintf(linha, sizeof linha, msg, args);
    va_end(args);
    *static_cast<std::string *>(ctx) += linha;
}

std::string validarEsquema(const std::string &xml, const std::string &arquivoXsd)
{
    std::string erros;
    // Loading the schema by its path lets libxml2 resolve relative includes against the schema
    // folder.
    const std::string xsd = (Schemas / arquivoXsd).string();
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    // Freed before the null test because the parsed schema does not need it and both outcomes have
    // to release it.
    xmlSchemaFreeParserCtxt(pctx);
    if (!schema)
        return "schema not loaded";
    // Network access is switched off, so a document cannot make the test fetch anything.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "nfe.xml", nullptr,
                                  XML_PARSE_NONET);
    if (!doc) {
        xmlSchemaFree(schema);
        return "not well formed";
    }
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(vctx, coletarErro, coletarErro, &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    // The validation context goes first because it refers to the schema, which is released last.
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    // A nonzero result can come without a message. Callers read empty text as valid, so some text
    // has to be returned here.
    if (r != 0 && erros.empty())
        erros = "invalid";
    return erros;
}

std::string diferenca(const std::string &esperado, const std::string &obtido)
{
    size_t i = 0;
    while (i < esperado.size() && i < obtido.size() && esperado[i] == obtido[i])
        ++i;
    // When one text is a prefix of the other, the loop also stops without a mismatch; the sizes
    // tell that case from equality.
    if (i == esperado.size() && i == obtido.size())
        return "";
    // Starts up to 60 bytes before the difference: at byte 200 the excerpt covers bytes 140 to
    // 299. The start cannot exceed either length, so substr does not throw. Offsets are bytes, so
    // an accented letter may be cut in half.
    const size_t inicio = i > 60 ? i - 60 : 0;
    return "at byte " + std::to_string(i) + "\nexpected: ..." + esperado.substr(inicio, 160)
           + "\nactual:   ..." + obtido.substr(inicio, 160);
}

// Fills the version, identification and issuer, the parts common to both models; items, totals,
// transport and payment are left to the caller. Model 65 differs in the print format and in
// marking the buyer as final consumer.
void preencherEmitente(TNFe &nfe, int modelo)
{
    nfe.infNFe.setVersao(4.00);
    auto &ide = nfe.Ide;
    ide.cUF = 35;
    // State 35, May 2019, the issuer's CNPJ, series 1, number 123 and this code are the parts of
    // the access key 35190511222333000181550010000001231102938471 used in these tests. Changing
    // one of them changes the key.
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
    ide.indFinal = modelo == 65 ? TnfeConsumidorFinal::cfConsumidorFinal
                                : TnfeConsumidorFinal::cfNao;
    ide.indPres = TnfePresencaComprador::pcPresencial;
    ide.procEmi = TnfeProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "Kardomir 1.0";

    auto &emit = nfe.Emit;
    // Documents and phone carry punctuation here, while the delivery CNPJ in notaCompleta is bare
    // digits, so both spellings are exercised.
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
    // The postal code 01001000 held as a number. The zero must not be typed, since a C++ literal
    // starting with 0 is octal.
    e.CEP = 1001000;
    e.xPais = "BRASIL";
    e.fone = "(11) 3333-4444";
}

// Adds an item to the note and returns a reference into it, so that the caller can go on to fill
// in taxes and special groups. The total is taken as given and not worked out from q and un;
// callers must pass matching values, such as 2, 10 and 20. The taxable unit, quantity and price
// repeat the commercial ones.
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

// The rate appears twice, as a percentage in the field and as a fraction in the product, and the
// two must change together. A base of 10 gives 0.165 and 0.76, a base of 20 gives 0.33 and 1.52;
// their sums are the 0.495 and 2.28 of the totals in notaCompleta.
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

// Three items take three tax routes: plain ICMS, ICMS with substitution, and exempt. The totals,
// the invoice and the card payment below are all derived from them.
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
        // One unit at 10: ICMS of 18% is 1.80 and IPI of 5% is 0.50.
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
        // Two units at 10. The margin of 40% lifts the substitution base to 20 * 1.4 = 28; 18% of
        // that is 5.04, less the 3.60 already due leaves 1.44. The FCP follows the same path: 2%
        // of 28 is 0.56, less 0.40 leaves 0.16.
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
        // Exempt, so it has no tax base and adds 30 to the product total and nothing to the tax
        // totals.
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
    // Bases of items 1 and 2, 10 + 20; the ICMS below is 1.80 + 3.60.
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
    // Products 60 + ST 1.44 + FCP ST 0.16 + IPI 1.50 = 63.10. ICMS, FCP, PIS and COFINS are not
    // added on top.
    t.vNF = Decimal4(63.1);

    auto &tr = nfe.Transp;
    tr.modFrete = TnfeModalidadeFrete::mfContaEmitente;
    tr.Transporta.CNPJCPF = "12.345.678/0001-95";
    tr.Transporta.xNome = "TRANSPORTES RAPIDOS";
    // The blanks around the word are part of the test data; tidying them would drop the case of a
    // padded registration.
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
    // Two instalments of 31.55 make up the net invoice value of 63.10, which the single card
    // payment also covers in full.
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

    // Four characters make one complete base64 group, so the text decodes without padding. The
    // fields are set directly and no signing step runs here.
    nfe.signature.DigestValue = "AAAA";
    nfe.signature.SignatureValue = "AAAA";
    nfe.signature.X509Certificate = "AAAA";
    return nfe;
}

// The consumer note goes without recipient, address of delivery or IPI. One unit at 12 less a
// discount of 2 gives the 10 of the total and of the cash payment.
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
    // The discount stands on the item as well as in the totals, and the two must stay equal.
    det.Prod.vDesc = 2;
    nfe.Transp.modFrete = TnfeModalidadeFrete::mfSemFrete;
    auto &pg = nfe.pag.New();
    pg.tPag = TnfeFormaPagamento::fpDinheiro;
    pg.vPag = 10;
    nfe.pag.vTroco = 2;
    nfe.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                            "35190511222333000181650010000001231102938471|2|2|1|"
                            "0123456789ABCDEF0123456789ABCDEF01234567";
    nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
    nfe.signature.DigestValue = "AAAA";
    nfe.signature.SignatureValue = "AAAA";
    nfe.signature.X509Certificate = "AAAA";
    return nfe;
}

TNFe notaComSubgrupos()
{
    TNFe nfe = notaCompleta();
    // Each New call adds a separate reference entry, and each entry gets one kind of reference: an
    // invoice, a rural producer's note, then a receipt from a fiscal printer.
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

    // Items counts from 0 while nItem counts from 1, so this is the item numbered 1. It takes
    // import, export, batch and medicine data together, which serves coverage of the groups and
    // not a realistic product.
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
    // Additions belong to the import declaration and not to the product, so they hang from di.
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

    // Fuel goes on item 2; its pump readings of 100 and 110.5 are 10.5 apart.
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

    // The vehicle gets an item of its own, appended after the three that notaCompleta made. PIS
    // and COFINS on a base of 50000 come to 825 and 3800.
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

} // namespace kd::nfe::xml::teste
