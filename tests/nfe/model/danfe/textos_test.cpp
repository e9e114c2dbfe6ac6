/*
 * Checks the text and number rules of the DANFE without printing anything. Most text rules sit in
 * one table of cases, each with a function that sets options, builds a small note and calls a
 * method, and the text it must give. The table, the approximate taxes and the number formats run
 * under a Brazilian and an American locale with the same expected texts, so decimal commas must
 * not come from the system. Discounts, tax percentages and defaults are plain tests after that,
 * and there the order of the setters matters.
 */
#include "locais.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/fisexception.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using namespace kd::nfe;
using namespace kd::nfe::danfe;
using document::DateTime;
using document::Decimal4;

namespace {

const std::string CRLF = "\r\n";

// One row of the table. The function gets a printer with default options and may change them; nome
// appears in the failure message to tell the rows apart.
struct CasoTexto
{
    const char *nome;
    std::function<std::string(TFisNFeDANFEClass &)> regra;
    std::string esperado;
};

// The smallest note with one item. Its value of 100 makes a tax amount read directly as a
// percentage.
document::TNFe notaComItem()
{
    document::TNFe nfe;
    nfe.infNFe.setVersao(4.00);
    auto &det = nfe.Det.New();
    det.Prod.xProd = "Produto";
    det.Prod.vProd = 100;
    return nfe;
}

document::TNFe notaComInfAdProd(const std::string &texto)
{
    auto nfe = notaComItem();
    nfe.Det[0].infAdProd = texto;
    return nfe;
}

document::TNFe notaComFisco(const std::string &fisco, const std::string &compl_)
{
    document::TNFe nfe;
    nfe.InfAdic.infAdFisco = fisco;
    nfe.InfAdic.infCpl = compl_;
    return nfe;
}

// Sets seven vehicle fields, the same seven that the expected text lists. The chassis decides
// whether there is any text at all.
document::TNFe notaComVeiculo()
{
    auto nfe = notaComItem();
    auto &v = nfe.Det[0].Prod.veicProd;
    v.chassi = "9BWZZZ377VT004251";
    v.xCor = "PRATA";
    v.nSerie = "123";
    v.tpComb = "02";
    v.nMotor = "M1";
    v.anoMod = 2019;
    v.anoFab = 2018;
    return nfe;
}

// The layout version is a parameter because it decides which medicine fields are printed, while
// the data stays the same.
document::TNFe notaComMedicamento(double versao)
{
    auto nfe = notaComItem();
    nfe.infNFe.setVersao(versao);
    auto &m = nfe.Det[0].Prod.med.New();
    m.cProdANVISA = "1234567890123";
    m.nLote = "L1";
    m.qLote = Decimal4(2.5);
    m.dFab = DateTime::fromDate(2019, 1, 2);
    m.dVal = DateTime::fromDate(2021, 3, 4);
    m.vPMC = Decimal4(12.3);
    return nfe;
}

// Puts each key into a reference group of its own, in the order given.
document::TNFe notaComReferencias(std::initializer_list<std::string> chaves)
{
    document::TNFe nfe;
    for (const auto &c : chaves)
        nfe.Ide.NFref.New().refNFe = c;
    return nfe;
}

// These three keys differ only in digits 21 and 22, the document model: 55, 65 and 59. The heading
// of the reference text has to follow from them.
const std::string ChaveNFe = "35190511222333000181550010000001231102938471";
const std::string ChaveNFCe = "35190511222333000181650010000001231102938471";
const std::string ChaveSAT = "35190511222333000181590010000001231102938471";
const std::string ChaveNFeAgrupada = "3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471";

// Builds the table anew for each run. Rows are independent of each other, since every function
// receives its own printer.
std::vector<CasoTexto> casos()
{
    return {
        {"codigo SEM GTIN",
         [](auto &d) {
             // The literal SEM GTIN counts as having no bar code, so even with the option on the
             // product's own code is used, trimmed from " P1 " to "P1".
             d.ImprimeCodigoEan = true;
             return d.ManterCodigo("SEM GTIN", " P1 ");
         },
         "P1"},
        {"codigo GTIN vazio",
         [](auto &d) {
             d.ImprimeCodigoEan = true;
             return d.ManterCodigo("", "P1");
         },
         "P1"},
        {"codigo GTIN",
         [](auto &d) {
             // With a real GTIN and the option on, the GTIN takes the place of the product code
             // and loses its blanks.
             d.ImprimeCodigoEan = true;
             return d.ManterCodigo(" 7891000315507 ", "P1");
         },
         "7891000315507"},
        {"codigo sem opcao", [](auto &d) { return d.ManterCodigo("7891000315507", "P1"); }, "P1"},
        {"unidades", [](auto &d) { return d.ManterUnidades("UN", "CX"); }, "UN" + CRLF + "CX"},
        {"unidades sem tributavel", [](auto &d) { return d.ManterUnidades("UN", "   "); }, "UN"},
        {"quantidades sem tributavel", [](auto &d) { return d.ManterQuantidades(2, 0); }, "2,00"},
        {"quantidades", [](auto &d) { return d.ManterQuantidades(2, 24); },
         "2,00" + CRLF + "24,00"},
        {"valores unitarios", [](auto &d) { return d.ManterValoresUnitarios(1234.5, 0); },
         "1.234,50"},
        {"fisco com complemento",
         [](auto &d) { return d.ManterInfAdFisco(notaComFisco("Texto", "c")); }, "Texto; "},
        {"fisco terminado em ;",
         [](auto &d) { return d.ManterInfAdFisco(notaComFisco("Texto;", "c")); }, "Texto;"},
        {"fisco sem complemento",
         [](auto &d) { return d.ManterInfAdFisco(notaComFisco("Texto", "")); }, "Texto"},
        {"infAdProd",
         [](auto &d) { return d.ManterinfAdProd(notaComInfAdProd(" linha1;linha2 "), 0); },
         CRLF + "linha1" + CRLF + "linha2"},
        {"infAdProd com traco",
         [](auto &d) {
             // Without line breaks, both the leading break and the semicolon between the parts
             // become " - ".
             d.QuebraLinhaEmDetalhamentos = false;
             return d.ManterinfAdProd(notaComInfAdProd("linha1;linha2"), 0);
         },
         " - linha1 - linha2"},
        {"infAdProd separadamente",
         [](auto &d) {
             // Text that is shown separately must not appear in the item as well.
             d.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
             return d.ManterinfAdProd(notaComInfAdProd("x"), 0);
         },
         ""},
        {"infAdProd fora dos itens",
         [](auto &d) { return d.ManterinfAdProd(notaComInfAdProd("x"), 1); }, ""},
        {"xProd", [](auto &d) { return d.ManterXProd(notaComInfAdProd("x"), 0); },
         "Produto" + CRLF + "x"},
        {"vProd liquido", [](auto &d) { return d.ManterVprod(100, 10); }, "90,00"},
        {"vProd bruto",
         [](auto &d) {
             // The default subtracts the discount, 100 - 10 = 90,00 in the row above; with the
             // option off the gross 100,00 stays.
             d.ImprimeTotalLiquido = false;
             return d.ManterVprod(100, 10);
         },
         "100,00"},
        {"vProd milhar", [](auto &d) { return d.ManterVprod(1234567.891, 0); }, "1.234.567,89"},
        {"observacoes do contribuinte",
         [](auto &d) {
             // Entries are joined by a bare semicolon, but the last one ends in a semicolon and a
             // blank. That blank shows up again in the row for the additional data.
             document::TNFe nfe;
             auto &a = nfe.InfAdic.obsCont.New();
             a.xCampo = "A";
             a.xTexto = "x";
             auto &b = nfe.InfAdic.obsCont.New();
             b.xCampo = "B";
             b.xTexto = "y";
             return d.ManterInfContr(nfe);
         },
         "A: x;B: y; "},
        {"processos",
         [](auto &d) {
             // The origin is not set, so the expected text takes the description of the default
             // value instead of spelling it out.
             document::TNFe nfe;
             nfe.InfAdic.procRef.New().nProc = "1";
             nfe.InfAdic.procRef.New().nProc = "2";
             return d.ManterProcreferenciado(nfe);
         },
         "PROCESSO OU ATO CONCESSÓRIO Nº: 1 - ORIGEM: " + codes::IndicadorProcessoToDescricao({})
             + ";" + "PROCESSO OU ATO CONCESSÓRIO Nº: 2 - ORIGEM: "
             + codes::IndicadorProcessoToDescricao({}) + "; "},
        {"CNPJ", [](auto &d) { return d.TrataDocumento("11222333000181"); },
         " CNPJ: 11.222.333/0001-81"},
        {"CPF", [](auto &d) { return d.TrataDocumento("12345678909"); }, " CPF: 123.456.789-09"},
        {"documento vazio", [](auto &d) { return d.TrataDocumento(""); }, ""},
        {"tributos do item desligados", [](auto &d) { return d.ManterdvTotTrib(12.345); }, "0,00"},
        {"tributos do item",
         [](auto &d) {
             // With the option on, 12.345 is rounded to 12,35. Switched off, as in the row before,
             // the result is 0,00 and not an empty text.
             d.ExibeTotalTributosItem = true;
             return d.ManterdvTotTrib(12.345);
         },
         "12,35"},
        {"veiculo padrao",
         [](auto &d) {
             // Every field is followed by the separator, so the text also ends in one.
             d.QuebraLinhaEmDetalhamentos = false;
             return d.ManterVeiculos(notaComVeiculo(), 0);
         },
         " - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: PRATA - NÚMERO DE SÉRIE: 123 - COMBUSTÍVEL: "
             + codes::DescricaoCombustivelVeiculo("02")
             + " - NÚMERO DO MOTOR: M1 - ANO DO MODELO: 2019 - ANO DE FABRICAÇÃO: 2018 - "},
        {"veiculo sem chassi",
         [](auto &d) {
             auto nfe = notaComVeiculo();
             // An empty chassis suppresses the whole vehicle text, although colour, engine and
             // years are still set.
             nfe.Det[0].Prod.veicProd.chassi.clear();
             return d.ManterVeiculos(nfe, 0);
         },
         ""},
        {"medicamento 4.00",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             // In version 4.00 the ANVISA code and the price are printed, but not lot, quantity
             // and dates, although the note has them.
             return d.ManterMedicamentos(notaComMedicamento(4.00), 0);
         },
         " - C.P. ANVISA 1234567890123 - PMC: R$12,30 - "},
        {"medicamento 3.10",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             // In version 3.10 it is the other way round: lot, quantity and dates appear and the
             // ANVISA code does not. The quantity has three places, 2,500, whereas the tracking
             // row prints two.
             return d.ManterMedicamentos(notaComMedicamento(3.10), 0);
         },
         " - LOTE: L1 - QTD: 2,500 - FAB: 02/01/2019 - VAL: 04/03/2021 - PMC: R$12,30 - "},
        {"arma",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             auto nfe = notaComItem();
             auto &a = nfe.Det[0].Prod.arma.New();
             a.nSerie = "S1";
             a.nCano = "C1";
             a.descr = "Pistola";
             // Taking the member out of the set removes the weapon type from the text; the other
             // three fields remain.
             d.DetArmamentos.Excluir(TDetArmamento::da_tpArma);
             return d.ManterArma(nfe, 0);
         },
         " - No. SÉRIE ARMA: S1 - No. SÉRIE CANO: C1 - DESCRIÇÃO ARMA: Pistola - "},
        {"combustivel sem cProdANP",
         [](auto &d) {
             auto nfe = notaComItem();
             // Without a product code the fuel text is empty, even if other fuel data such as the
             // nozzle is present.
             nfe.Det[0].Prod.comb.encerrante.nBico = 1;
             return d.ManterCombustivel(nfe, 0);
         },
         ""},
        {"combustivel sem base da CIDE",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             auto nfe = notaComItem();
             auto &c = nfe.Det[0].Prod.comb;
             c.cProdANP = 320102001;
             c.UFcons = "SP";
             c.qTemp = Decimal4(1.5);
             // Rate and value are set but the tax base is not, and then none of the CIDE parts may
             // appear in the text.
             c.CIDE.vAliqProd = 1;
             c.CIDE.vCIDE = 2;
             // The nozzle data has its own section, with three places for the readings, while the
             // fuel quantity has four.
             c.encerrante.nBico = 2;
             c.encerrante.nTanque = 3;
             c.encerrante.vEncIni = Decimal4(10.5);
             c.encerrante.vEncFin = Decimal4(20.25);
             return d.ManterCombustivel(nfe, 0);
         },
         " - CÓD. PRODUTO ANP: 320102001 - QTD. FATURADA TEMP. AMBIENTE: 1,5000 - UF DE CONSUMO: "
         "SP"
         " - ENCERRANTE - BICO: 2 - TANQUE: 3 - NO INÍCIO: 10,500 - NO FINAL: 20,250 - "},
        {"combustivel com CIDE",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             auto nfe = notaComItem();
             auto &c = nfe.Det[0].Prod.comb;
             c.cProdANP = 1;
             c.CODIF = "X";
             // With a base of 3 the three CIDE parts appear. The state of consumption is printed
             // even when empty, while the missing quantity and nozzle are left out.
             c.CIDE.qBCProd = 3;
             c.CIDE.vAliqProd = Decimal4(0.5);
             c.CIDE.vCIDE = Decimal4(1.5);
             return d.ManterCombustivel(nfe, 0);
         },
         " - CÓD. PRODUTO ANP: 1 - AUTORIZAÇÃO/CODIF: X - UF DE CONSUMO:  - BASE DE CÁLCULO CIDE: "
         "3,0000"
         " - ALÍQUOTA CIDE: 0,5000 - VALOR CIDE: 1,50 - "},
        {"rastro",
         [](auto &d) {
             d.QuebraLinhaEmDetalhamentos = false;
             auto nfe = notaComItem();
             auto &r = nfe.Det[0].Prod.rastro.New();
             r.nLote = "L9";
             r.qLote = 3;
             r.dFab = DateTime::fromDate(2020, 5, 6);
             r.dVal = DateTime::fromDate(2022, 7, 8);
             return d.ManterRastro(nfe, 0);
         },
         " - LOTE: L9 - QTD: 3,00 - FAB: 06/05/2020 - VAL: 08/07/2022 - "},
        {"rastro sem membros",
         [](auto &d) {
             // An empty set of members gives no text at all, although the item has a lot.
             d.DetRastros = {};
             auto nfe = notaComItem();
             nfe.Det[0].Prod.rastro.New().nLote = "L9";
             return d.ManterRastro(nfe, 0);
         },
         ""},
        {"duas NF-e referenciadas",
         [](auto &d) {
             // References of the same kind share one heading; the second key is just added in
             // brackets.
             return d.ManterDocreferenciados(notaComReferencias({ChaveNFe, ChaveNFe}));
         },
         "NFe Ref.:(" + ChaveNFeAgrupada + "), (" + ChaveNFeAgrupada + ")" + CRLF},
        {"NFC-e referenciada",
         [](auto &d) {
             // Only the heading matters here, and "NFCe Ref.:(" is 11 characters long.
             return d.ManterDocreferenciados(notaComReferencias({ChaveNFCe})).substr(0, 11);
         },
         "NFCe Ref.:("},
        {"CF-e SAT referenciado",
         [](auto &d) {
             // The heading "CFe-SAT Ref.:(" takes 14 characters.
             return d.ManterDocreferenciados(notaComReferencias({ChaveSAT})).substr(0, 14);
         },
         "CFe-SAT Ref.:("},
        {"NF-e e CT-e",
         [](auto &d) {
             auto nfe = notaComReferencias({ChaveNFe});
             // The key has model 55, yet it is listed as a CT-e: here the field it is stored in
             // decides the heading, not its digits. The new heading follows on the same line.
             nfe.Ide.NFref.New().refCTe = ChaveNFe;
             return d.ManterDocreferenciados(nfe);
         },
         "NFe Ref.:(" + ChaveNFeAgrupada + "), CTe Ref.:(" + ChaveNFeAgrupada + ")" + CRLF},
        {"referencias desligadas",
         [](auto &d) {
             d.ExibeDadosDocReferenciados = false;
             return d.ManterDocreferenciados(notaComReferencias({ChaveNFe}));
         },
         ""},
        {"DPEC sem dados",
         [](auto &d) {
             // With neither date nor reason, a single blank stands in for each, and the labels are
             // still printed.
             document::TNFe nfe;
             nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teDPEC;
             return d.ManterContingencia(nfe);
         },
         "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
         "BRASIL;"
         "DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;"},
        {"DPEC com dados",
         [](auto &d) {
             document::TNFe nfe;
             nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teDPEC;
             nfe.Ide.dhCont = DateTime::fromDateTime(2019, 5, 1, 9, 8, 7);
             nfe.Ide.xJust = "Falha";
             // The semicolons separate lines at this stage; the row for the additional data shows
             // them turned into line breaks.
             return d.ManterContingencia(nfe);
         },
         "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
         "BRASIL;"
         "DATA/HORA INÍCIO: 01/05/2019 09:08:07;MOTIVO CONTINGÊNCIA: Falha;"},
        {"contingencia SVC-AN",
         [](auto &d) {
             document::TNFe nfe;
             nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teSVCAN;
             return d.ManterContingencia(nfe);
         },
         "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;"},
        {"protocolo de nota normal",
         [](auto &d) {
             // The emission type keeps its default, and then the protocol gives no text here even
             // though the note is authorised.
             document::TNFe nfe;
             nfe.procNFe.cStat = 100;
             nfe.procNFe.nProt = "135190000000001";
             return d.ManterProtocolo(nfe);
         },
         ""},
        {"protocolo de FS-DA",
         [](auto &d) {
             // The same authorisation with the FS-DA emission type does give the line with
             // protocol number and time.
             document::TNFe nfe;
             nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teFSDA;
             nfe.procNFe.cStat = 100;
             nfe.procNFe.nProt = "135190000000001";
             nfe.procNFe.dhRecbto = DateTime::fromDateTime(2019, 5, 1, 10, 1, 0);
             return d.ManterProtocolo(nfe);
         },
         "PROTOCOLO DE AUTORIZAÇÃO DE USO: 135190000000001 01/05/2019 10:01:00;"},
        {"SUFRAMA",
         [](auto &d) {
             document::TNFe nfe;
             nfe.Dest.ISUF = "123";
             return d.ManterSuframa(nfe);
         },
         "INSCRIÇÃO SUFRAMA: 123;"},
        {"pagamentos",
         [](auto &d) {
             // The payments go into the additional data only if this option asks for it. With
             // eipQuadro, in the next row, the method returns nothing.
             d.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipAdicionais;
             document::TNFe nfe;
             auto &a = nfe.pag.New();
             a.tPag = codes::TnfeFormaPagamento::fpDinheiro;
             a.vPag = 10;
             auto &b = nfe.pag.New();
             b.tPag = codes::TnfeFormaPagamento::fpCartaoCredito;
             b.vPag = 5;
             return d.ManterPagamentos(nfe);
         },
         "Pagamento(s): (Dinheiro R$10,00, Cartão de Crédito R$5,00)" + CRLF},
        {"pagamentos no quadro",
         [](auto &d) {
             d.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipQuadro;
             document::TNFe nfe;
             nfe.pag.New().vPag = 10;
             return d.ManterPagamentos(nfe);
         },
         ""},
        {"dados adicionais",
         [](auto &d) {
             // Parts come in the order SUFRAMA, contributor notes, complementary text, with
             // semicolons turned into line breaks. The blank before "Fim" is what remains of the
             // "; " that ends the contributor notes.
             document::TNFe nfe;
             nfe.Dest.ISUF = "9";
             auto &a = nfe.InfAdic.obsCont.New();
             a.xCampo = "A";
             a.xTexto = "x";
             nfe.InfAdic.infCpl = "Fim";
             return d.ManterInformacoesDadosAdicionais(nfe);
         },
         "INSCRIÇÃO SUFRAMA: 9" + CRLF + "A: x" + CRLF + " Fim"},
    };
}

// Adds nothing to the locale fixture; it gives the parameterised tests below a suite name of their
// own.
class TextosDANFE : public SobLocal
{};

TEST_P(TextosDANFE, RegrasDeTexto)
{
    for (const auto &caso : casos()) {
        // A new printer per row keeps the options set by one row from reaching the next.
        TFisNFeDANFEClass danfe;
        EXPECT_EQ(caso.regra(danfe), caso.esperado) << caso.nome;
    }
}

// Note and printer are kept throughout, so each step builds on the values left by the one before
// and cannot be moved on its own.
TEST_P(TextosDANFE, ValoresAproximadosDosTributos)
{
    TFisNFeDANFEClass danfe;
    auto nfe = notaComItem();
    auto &det = nfe.Det[0];
    // Against a product value of 100 this is 12,50%; with the option still off, the first check
    // gets no text.
    det.Imposto.vTotTrib = Decimal4(12.5);
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), "") << "option off";
    danfe.ExibeTotalTributosItem = true;
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), CRLF + "Val Aprox Tributos: 12,50 (12,50%)");
    det.Prod.vFrete = 25;
    // The base is now the value of the item including freight, 100 + 25 = 125, and 12.5 of 125 is
    // 10,00%.
    danfe.setTributosPercentual(codes::TnfePercentualTributos::ptValorNF);
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), CRLF + "Val Aprox Tributos: 12,50 (10,00%)");
    // With a base of zero there is no percentage to work out, so the amount stands alone. The same
    // has to hold for both kinds of base.
    det.Prod.vProd = 0;
    det.Prod.vFrete = 0;
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), CRLF + "Val Aprox Tributos: 12,50");
    danfe.setTributosPercentual(codes::TnfePercentualTributos::ptValorProdutos);
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), CRLF + "Val Aprox Tributos: 12,50");
    // No tax means no text at all, not an amount of 0,00.
    det.Imposto.vTotTrib = 0;
    EXPECT_EQ(danfe.ManterValAprox(nfe, 0), "");
    // The product details of the item carry it after its own text.
    det.Imposto.vTotTrib = 1;
    // A tax of 1 on a value of 4 gives 25,00%.
    det.Prod.vProd = 4;
    det.infAdProd = "obs";
    EXPECT_EQ(danfe.ManterXProd(nfe, 0),
              "Produto" + CRLF + "obs" + CRLF + "Val Aprox Tributos: 1,00 (25,00%)");
}

// Covers the two ways to format a number: by a count of decimal places, which is only a minimum,
// and by a mask, which also rounds.
TEST_P(TextosDANFE, Numeros)
{
    TFisNFeDANFEClass danfe;
    danfe.CasasDecimais.setqCom(3);
    // The second argument asks for the decimal places even when the quantity is whole. Without it
    // 2 stays "2", while 2.5 still gets its three places.
    EXPECT_EQ(danfe.FormatarQuantidade(2.5, true), "2,500");
    EXPECT_EQ(danfe.FormatarQuantidade(2, false), "2");
    EXPECT_EQ(danfe.FormatarQuantidade(2.5, false), "2,500");
    // Fewer places than the quantity has never cut it: 1234,5 stays 1234,5.
    danfe.CasasDecimais.setqCom(0);
    EXPECT_EQ(danfe.FormatarQuantidade(1234.5, true), "1.234,5");
    // A whole quantity with zero places has no thousands separator, unlike 1.234,5 just above.
    EXPECT_EQ(danfe.FormatarQuantidade(1235, true), "1235");
    danfe.CasasDecimais.setqCom(2);
    // Two places are set, but the quantity has three, so 1,234 keeps them; likewise 0,0005 keeps
    // four.
    EXPECT_EQ(danfe.FormatarQuantidade(1.234, true), "1,234");
    EXPECT_EQ(danfe.FormatarQuantidade(0.0005, true), "0,0005");
    danfe.CasasDecimais.setqCom(4);
    EXPECT_EQ(danfe.FormatarQuantidade(1234.5, true), "1.234,5000");
    danfe.CasasDecimais.Formato = codes::TDetFormato::tdetMascara;
    // In a mask the leading comma switches on the thousands separator and the dot marks the
    // decimals; the result is still written the Brazilian way.
    danfe.CasasDecimais.MaskvUnCom = QStringLiteral(",0.0000");
    EXPECT_EQ(danfe.FormatarValorUnitario(1234.5), "1.234,5000");
    // Without the comma there is no grouping, and the single decimal place rounds 1234.56 to
    // 1234,6.
    danfe.CasasDecimais.MaskqCom = QStringLiteral("#0.0");
    EXPECT_EQ(danfe.FormatarQuantidade(1234.56, true), "1234,6");
}

// Runs each TEST_P above once per locale; the names reach SobLocal::SetUp through GetParam().
INSTANTIATE_TEST_SUITE_P(Locais, TextosDANFE, ::testing::Values("pt_BR", "en_US"));

TEST(DescontosDANFE, DescontoColunaEPercentual)
{
    TFisNFeDANFEClass danfe;
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 50, 2), 10);
    // From here on the result is a percentage of 50 * 2 = 100, so 10 gives 10 again, but now as
    // 10%. A quantity of zero leaves no base and gives 0.
    danfe.ImprimeDescPorPercentual = true;
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 50, 2), 10);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(5, 50, 2), 5);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 50, 0), 0);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(0, 50, 2), 0);

    EXPECT_TRUE(danfe.ManterColunaDesconto(0)); // idaiSempre
    // With this option the column depends on the discount: hidden at 0, shown from 0.01. The
    // default shows it even for 0, and idaiNunca hides it even for 5.
    danfe.ImprimeDescAcrescItem = codes::TnfeImprimeDescAcrescItem::idaiComValor;
    EXPECT_FALSE(danfe.ManterColunaDesconto(0));
    EXPECT_TRUE(danfe.ManterColunaDesconto(0.01));
    danfe.ImprimeDescAcrescItem = codes::TnfeImprimeDescAcrescItem::idaiNunca;
    EXPECT_FALSE(danfe.ManterColunaDesconto(5));
}

// The arguments are tax, product value and note value, and the option picks the base: 10 of 50 is
// 20%, 10 of 100 is 10%. A base of zero gives 0 instead of a division by zero.
TEST(DescontosDANFE, PercentualDosTributos)
{
    TFisNFeDANFEClass danfe;
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(10, 50, 100), 20);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(10, 0, 100), 0);
    // The custom percentage is not taken over while another base is selected; the mode has to be
    // set first, as is done further down.
    danfe.setTributosPercentualPersonalizado(12.5);
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 0);
    danfe.setTributosPercentual(codes::TnfePercentualTributos::ptValorNF);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(10, 50, 100), 10);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(10, 50, 0), 0);
    danfe.setTributosPercentual(codes::TnfePercentualTributos::ptPersonalizado);
    danfe.setTributosPercentualPersonalizado(12.5);
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 12.5);
    // In the custom mode the result is the fixed percentage, whatever the three amounts are.
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(1, 2, 3), 12.5);
    danfe.setTributosPercentual(codes::TnfePercentualTributos::ptValorProdutos);
    // Leaving the custom mode makes the percentage read 0 again.
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 0);
}

// Pins down the defaults the other tests start from, then the limits the setters enforce.
TEST(OpcoesDANFE, Padroes)
{
    TFisNFeDANFEClass danfe;
    EXPECT_EQ(danfe.NumCopias(), 1);
    EXPECT_TRUE(danfe.MostraPreview);
    EXPECT_TRUE(danfe.MostraStatus);
    EXPECT_FALSE(danfe.MostraSetup);
    EXPECT_DOUBLE_EQ(danfe.MargemInferior, 8);
    EXPECT_DOUBLE_EQ(danfe.MargemSuperior, 8);
    EXPECT_DOUBLE_EQ(danfe.MargemEsquerda, 6);
    EXPECT_DOUBLE_EQ(danfe.MargemDireita, 5.1);
    EXPECT_EQ(danfe.NovaEscala, 96);
    EXPECT_EQ(danfe.CasasDecimais.qCom(), 2);
    EXPECT_EQ(danfe.CasasDecimais.vUnCom(), 2);
    EXPECT_EQ(danfe.CasasDecimais.MaskqCom, QStringLiteral(",0.00"));
    EXPECT_EQ(danfe.CasasDecimais.MaskvUnCom, QStringLiteral(",0.00"));
    EXPECT_TRUE(danfe.ExpandeLogoMarcaConfig.Esticar);
    EXPECT_EQ(danfe.Sistema, QStringLiteral("Kardomir"));
    EXPECT_TRUE(danfe.ImprimeDetalhamentoEspecifico);
    EXPECT_TRUE(danfe.DetVeiculos.Contem(TDetVeiculo::dv_chassi));
    // The default set leaves this member out, so the list of vehicle details is not simply
    // complete.
    EXPECT_FALSE(danfe.DetVeiculos.Contem(TDetVeiculo::dv_tpOp));
    EXPECT_TRUE(danfe.DetCombustiveis.Contem(TDetCombustivel::dc_vCIDE));
    EXPECT_TRUE(danfe.DetRastros.Contem(TDetRastro::dr_cAgreg));

    // Decimal places out of range are moved to the nearest limit: 7 becomes 4 for quantities, and
    // for unit values -3 becomes 0 and 11 becomes 10.
    danfe.CasasDecimais.setqCom(7);
    EXPECT_EQ(danfe.CasasDecimais.qCom(), 4);
    danfe.CasasDecimais.setvUnCom(-3);
    EXPECT_EQ(danfe.CasasDecimais.vUnCom(), 0);
    danfe.CasasDecimais.setvUnCom(11);
    EXPECT_EQ(danfe.CasasDecimais.vUnCom(), 10);
    danfe.setNumCopias(3);
    // A negative number of copies is ignored and the former 3 stays, unlike the decimal places,
    // which are clamped. Zero is accepted.
    danfe.setNumCopias(-1);
    EXPECT_EQ(danfe.NumCopias(), 3);
    danfe.setNumCopias(0);
    EXPECT_EQ(danfe.NumCopias(), 0);
}

} // namespace
