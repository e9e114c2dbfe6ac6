/*
 * Builds the product details and the additional-data block of a DANFE from the parts of the note
 * that the options select. For an item, ManterinfAdProd takes the base class's text and appends
 * the approximate taxes and, if asked for, the vehicle, medicine, batch, weapon and fuel blocks.
 * For the note, ManterInformacoesDadosAdicionais joins its pieces in print order and then turns
 * each ';' into a line break, so the pieces can use ';' as their line end. Other methods work out
 * discount and tax percentages, for which the percentage mode must be set before the custom value.
 */
#include "nfe/model/danfe/tfisnfedanfeclass.h"

#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "validators/formatting.h"

#include <cstdio>

namespace kd::nfe::danfe {

using codes::TnfeTipoEmissao;

namespace {

// Null stands for an item the note does not have, and the block methods answer that with an empty
// text. The pointer leads into the note's own collection, so it is good only while the note keeps
// that item.
const document::TDetCollectionItem *itemDaNota(const document::TNFe &nfe, int inItem)
{
    if (inItem < 0 || std::size_t(inItem) >= nfe.Det.Count())
        return nullptr;
    return &nfe.Det[std::size_t(inItem)];
}

std::string decimal(const document::Decimal4 &valor, int casas)
{
    return FormatarDecimais(valor.toDouble(), casas);
}

// Appends to the block of referenced documents under its title, which is written once.
void adicionarReferencia(std::string &texto, bool condicao, const std::string &titulo,
                         const std::string &detalhe)
{
    if (!condicao)
        return;
    // A first entry gives "NFe Ref.:(A)", a second under the same title "NFe Ref.:(A), (B)", and
    // one under a new title adds ", CTe Ref.:(C)".
    if (texto.empty())
        texto = titulo;
    else if (texto.find(titulo) != std::string::npos)
        texto += ", ";
    else
        texto += ", " + titulo;
    texto += "(" + detalhe + ")";
}

std::string tituloChaveReferenciada(const std::string &chave)
{
    // In an access key the state takes 2 digits, year and month 4 and the issuer 14, so the
    // document model is at offset 20. A key too short to hold it gets the NF-e title.
    const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : std::string();
    if (modelo == "59")
        return "CFe-SAT Ref.:";
    if (modelo == "65")
        return "NFCe Ref.:";
    return "NFe Ref.:";
}

} // namespace

std::string TextoData(const document::DateTime &data)
{
    // A null date gives an empty text rather than a row of zeros; callers that print a label still
    // print it, with nothing after it.
    if (data.isNull())
        return {};
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", data.day(), data.month(), data.year());
    return texto;
}

std::string TextoDataHora(const document::DateTime &data)
{
    if (data.isNull())
        return {};
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d:%02d", data.day(), data.month(),
                  data.year(), data.hour(), data.minute(), data.second());
    return texto;
}

TFisNFeDANFEClass::TFisNFeDANFEClass(QObject *parent)
    : TFisDFeDANFeReport(parent)
{
}

TFisNFeDANFEClass::~TFisNFeDANFEClass() = default;

void TFisNFeDANFEClass::setTributosPercentual(codes::TnfePercentualTributos value)
{
    m_tributosPercentual = value;
    // Leaving the custom mode discards the custom percentage, so going back to that mode later
    // starts from 0 until a new value is set.
    if (value != codes::TnfePercentualTributos::ptPersonalizado)
        m_tributosPersonalizado = 0;
}

void TFisNFeDANFEClass::setTributosPercentualPersonalizado(double value)
{
    // A value set while another mode is active is stored as 0, not kept for later. Set the mode
    // first, then the percentage.
    m_tributosPersonalizado = m_tributosPercentual
                                      == codes::TnfePercentualTributos::ptPersonalizado
                                  ? value
                                  : 0;
}

std::string TFisNFeDANFEClass::ManterinfAdProd(const document::TNFe &aNFE, int inItem) const
{
    // The base class's ManterXProd calls this method virtually, so all these details follow the
    // product's description. The order of the calls is the print order. ManterValAprox depends on
    // its own option and not on ImprimeDetalhamentoEspecifico.
    std::string texto = TFisDFeDANFeReport::ManterinfAdProd(aNFE, inItem)
                        + ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        texto += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem)
                 + ManterRastro(aNFE, inItem) + ManterArma(aNFE, inItem)
                 + ManterCombustivel(aNFE, inItem);
    return texto;
}

std::string TFisNFeDANFEClass::ManterValAprox(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    if (!item || !ExibeTotalTributosItem || item->Imposto.vTotTrib.isZero())
        return {};
    const document::Decimal4 vTotTrib = item->Imposto.vTotTrib;
    std::string texto = SeparadorDetalhamentos() + "Val Aprox Tributos: " + decimal(vTotTrib, 2);
    const auto &prod = item->Prod;
    // The percentage is taken of the product value, or in ptValorNF mode of the item's share of
    // the note's total. Taxes of 18 on a product of 100 print "(18,00%)"; with freight of 20 the
    // base is 120 and it prints "(15,00%)".
    document::Decimal4 base = prod.vProd;
    if (m_tributosPercentual == codes::TnfePercentualTributos::ptValorNF) {
        base += prod.vFrete;
        base += prod.vOutro;
        base += prod.vSeg;
        base += item->Imposto.IPI.vIPI;
        base += item->Imposto.ICMS.vICMSST;
    }
    // A free item can have a base of zero; the amount is then printed without a percentage, which
    // avoids the division by zero.
    if (!base.isZero())
        texto += " (" + FormatarDecimais(vTotTrib.toDouble() * 100 / base.toDouble(), 2) + "%)";
    return texto;
}

std::string TFisNFeDANFEClass::ManterVeiculos(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    // The chassis number tells whether the item is a vehicle at all; without it the other vehicle
    // fields are not looked at.
    if (!item || item->Prod.veicProd.chassi.empty())
        return {};
    const auto &v = item->Prod.veicProd;
    const std::string sep = SeparadorDetalhamentos();
    // The block opens with a separator and each line ends with one, so it stands apart from the
    // text before it, whatever lines are selected.
    std::string texto = sep;
    // A selected line is printed even when its value is empty. To add a field, add a call below;
    // the order of the calls is the order on paper.
    auto linha = [&](TDetVeiculo membro, const char *rotulo, const std::string &valor) {
        if (DetVeiculos.Contem(membro))
            texto += rotulo + valor + sep;
    };
    using enum TDetVeiculo;
    linha(dv_tpOp, "TIPO DA OPERAÇÃO: ", codes::DescricaoTipoOperacaoVeiculo(v.tpOP));
    linha(dv_chassi, "CHASSI: ", v.chassi);
    linha(dv_cCor, "CÓDIGO DA COR: ", v.cCor);
    linha(dv_xCor, "NOME DA COR: ", v.xCor);
    linha(dv_pot, "POTÊNCIA DO MOTOR: ", v.pot);
    linha(dv_cilin, "CILINDRADAS: ", v.Cilin);
    linha(dv_pesoL, "PESO LÍQUIDO: ", v.pesoL);
    linha(dv_pesoB, "PESO BRUTO: ", v.pesoB);
    linha(dv_nSerie, "NÚMERO DE SÉRIE: ", v.nSerie);
    linha(dv_tpComb, "COMBUSTÍVEL: ", codes::DescricaoCombustivelVeiculo(v.tpComb));
    linha(dv_nMotor, "NÚMERO DO MOTOR: ", v.nMotor);
    linha(dv_CMT, "CAP. MÁX. TRAÇÃO: ", v.CMT);
    linha(dv_dist, "DISTÂNCIA ENTRE EIXOS: ", v.dist);
    linha(dv_anoMod, "ANO DO MODELO: ", std::to_string(v.anoMod));
    linha(dv_anoFab, "ANO DE FABRICAÇÃO: ", std::to_string(v.anoFab));
    linha(dv_tpPint, "TIPO DE PINTURA: ", v.tpPint);
    linha(dv_tpVeic, "TIPO DE VEÍCULO: ", codes::DescricaoTipoVeiculo(v.tpVeic));
    linha(dv_espVeic, "ESPÉCIE DO VEÍCULO: ", codes::DescricaoEspecieVeiculo(v.espVeic));
    linha(dv_VIN, "VIN (CHASSI): ", codes::DescricaoVINVeiculo(v.VIN));
    linha(dv_condVeic, "CONDIÇÃO DO VEÍCULO: ", codes::DescricaoCondicaoVeiculo(v.condVeic));
    linha(dv_cMod, "CÓDIGO MARCA MODELO: ", v.cMod);
    linha(dv_cCorDENATRAN, "CÓDIGO COR DENATRAN: ", codes::DescricaoCorVeiculo(v.cCorDENATRAN));
    linha(dv_lota, "CAPACIDADE MÁXIMA DE LOTAÇÃO: ", std::to_string(v.lota));
    linha(dv_tpRest, "RESTRIÇÃO: ", codes::DescricaoRestricaoVeiculo(v.tpRest));
    return texto;
}

std::string TFisNFeDANFEClass::ManterMedicamentos(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    if (!item || item->Prod.med.Count() == 0)
        return {};
    const std::string sep = SeparadorDetalhamentos();
    std::string texto = sep;
    using enum TDetMedicamento;
    for (const auto &med : item->Prod.med) {
        // From layout 4.00 on, the medicine group carries the ANVISA code, which prints whatever
        // is selected, and the batch data comes through ManterRastro. Older notes have batch,
        // quantity and dates here, each under its own option.
        if (aNFE.infNFe.Versao() >= 4.0) {
            texto += "C.P. ANVISA " + med.cProdANVISA + sep;
        } else {
            if (DetMedicamentos.Contem(dm_nLote))
                texto += "LOTE: " + med.nLote + sep;
            if (DetMedicamentos.Contem(dm_qLote))
                texto += "QTD: " + decimal(med.qLote, 3) + sep;
            if (DetMedicamentos.Contem(dm_dFab))
                texto += "FAB: " + TextoData(med.dFab) + sep;
            if (DetMedicamentos.Contem(dm_dVal))
                texto += "VAL: " + TextoData(med.dVal) + sep;
        }
        // The maximum consumer price belongs to both layouts, so it stands outside the version
        // test. A price of zero is left out.
        if (DetMedicamentos.Contem(dm_vPMC) && med.vPMC > document::Decimal4())
            texto += "PMC: R$" + decimal(med.vPMC, 2) + sep;
    }
    return texto;
}

std::string TFisNFeDANFEClass::ManterArma(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    if (!item || item->Prod.arma.Count() == 0)
        return {};
    const std::string sep = SeparadorDetalhamentos();
    std::string texto = sep;
    using enum TDetArmamento;
    // An item may hold several weapons. Their lines follow one another with no extra gap between
    // weapons, so the first selected line is what shows where the next one begins.
    for (const auto &arma : item->Prod.arma) {
        if (DetArmamentos.Contem(da_tpArma))
            texto += "TIPO DE ARMA: " + codes::DescricaoTipoArma(arma.tpArma) + sep;
        if (DetArmamentos.Contem(da_nSerie))
            texto += "No. SÉRIE ARMA: " + arma.nSerie + sep;
        if (DetArmamentos.Contem(da_nCano))
            texto += "No. SÉRIE CANO: " + arma.nCano + sep;
        if (DetArmamentos.Contem(da_descr))
            texto += "DESCRIÇÃO ARMA: " + arma.descr + sep;
    }
    return texto;
}

std::string TFisNFeDANFEClass::ManterCombustivel(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    // The ANP product code marks an item as fuel; zero means there is no fuel group to print.
    if (!item || item->Prod.comb.cProdANP <= 0)
        return {};
    const auto &comb = item->Prod.comb;
    const std::string sep = SeparadorDetalhamentos();
    std::string texto = sep;
    using enum TDetCombustivel;
    const document::Decimal4 zero;
    if (DetCombustiveis.Contem(dc_cProdANP))
        texto += "CÓD. PRODUTO ANP: " + std::to_string(comb.cProdANP) + sep;
    if (DetCombustiveis.Contem(dc_CODIF) && !comb.CODIF.empty())
        texto += "AUTORIZAÇÃO/CODIF: " + comb.CODIF + sep;
    if (DetCombustiveis.Contem(dc_qTemp) && comb.qTemp > zero)
        texto += "QTD. FATURADA TEMP. AMBIENTE: " + decimal(comb.qTemp, 4) + sep;
    if (DetCombustiveis.Contem(dc_UFCons))
        texto += "UF DE CONSUMO: " + comb.UFcons + sep;
    // The three CIDE lines hang on a taxable quantity above zero; without it neither rate nor
    // value is printed, even when selected.
    if (comb.CIDE.qBCProd > zero) {
        if (DetCombustiveis.Contem(dc_qBCProd))
            texto += "BASE DE CÁLCULO CIDE: " + decimal(comb.CIDE.qBCProd, 4) + sep;
        if (DetCombustiveis.Contem(dc_vAliqProd))
            texto += "ALÍQUOTA CIDE: " + decimal(comb.CIDE.vAliqProd, 4) + sep;
        if (DetCombustiveis.Contem(dc_vCIDE))
            texto += "VALOR CIDE: " + decimal(comb.CIDE.vCIDE, 2) + sep;
    }
    const auto &enc = comb.encerrante;
    // The pump readings have no selection option: a nozzle number above zero is enough to print
    // them. The pump number is left out when it is zero, while tank and readings are always given.
    if (enc.nBico > 0) {
        texto += "ENCERRANTE" + sep;
        texto += "BICO: " + std::to_string(enc.nBico) + sep;
        if (enc.nBomba > 0)
            texto += "BOMBA: " + std::to_string(enc.nBomba) + sep;
        texto += "TANQUE: " + std::to_string(enc.nTanque) + sep;
        texto += "NO INÍCIO: " + decimal(enc.vEncIni, 3) + sep;
        texto += "NO FINAL: " + decimal(enc.vEncFin, 3) + sep;
    }
    return texto;
}

std::string TFisNFeDANFEClass::ManterRastro(const document::TNFe &aNFE, int inItem) const
{
    const auto *item = itemDaNota(aNFE, inItem);
    // With no batch field selected the block is dropped altogether, which avoids printing a lone
    // separator.
    if (!item || DetRastros.Vazio() || item->Prod.rastro.Count() == 0)
        return {};
    const std::string sep = SeparadorDetalhamentos();
    std::string texto = sep;
    using enum TDetRastro;
    for (const auto &r : item->Prod.rastro) {
        if (DetRastros.Contem(dr_nLote))
            texto += "LOTE: " + r.nLote + sep;
        if (DetRastros.Contem(dr_qLote))
            texto += "QTD: " + decimal(r.qLote, 2) + sep;
        if (DetRastros.Contem(dr_dFab))
            texto += "FAB: " + TextoData(r.dFab) + sep;
        if (DetRastros.Contem(dr_dVal))
            texto += "VAL: " + TextoData(r.dVal) + sep;
        // The aggregation code has its label left out when the code is empty, unlike the batch,
        // quantity and date lines above.
        if (DetRastros.Contem(dr_cAgreg) && !r.cAgreg.empty())
            texto += "C.AGREGAÇÃO: " + r.cAgreg + sep;
    }
    return texto;
}

double TFisNFeDANFEClass::ManterVDesc(document::Decimal4 dvDesc, double dVUnCom,
                                      double dQCom) const
{
    const double desconto = dvDesc.toDouble();
    if (!ImprimeDescPorPercentual)
        return desconto;
    // Percentage mode needs all three values above zero. This keeps the divisor from being zero
    // and gives 0 for an item without discount.
    if (!(desconto > 0 && dVUnCom > 0 && dQCom > 0))
        return 0;
    // The base is the gross value, unit value times quantity: a discount of 5 on 2 units at 50
    // gives 5 * 100 / 100 = 5 percent.
    return desconto * 100 / (dVUnCom * dQCom);
}

bool TFisNFeDANFEClass::ManterColunaDesconto(double Value) const
{
    switch (ImprimeDescAcrescItem) {
    case codes::TnfeImprimeDescAcrescItem::idaiNunca:
        return false;
    case codes::TnfeImprimeDescAcrescItem::idaiComValor:
        return Value > 0;
    // Always showing the column shares its answer with the end of the method, so a value outside
    // the listed ones would show it too.
    case codes::TnfeImprimeDescAcrescItem::idaiSempre:
        break;
    }
    return true;
}

double TFisNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const
{
    // Taxes of 30 on products of 200 give 15 percent. A total of zero or less gives 0 instead of a
    // division by zero. In custom mode the amounts are ignored and the stored percentage is
    // returned as it is.
    switch (m_tributosPercentual) {
    case codes::TnfePercentualTributos::ptValorProdutos:
        return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case codes::TnfePercentualTributos::ptValorNF:
        return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    case codes::TnfePercentualTributos::ptPersonalizado:
        break;
    }
    return m_tributosPersonalizado;
}

std::string TFisNFeDANFEClass::ManterDocreferenciados(const document::TNFe &aNFE) const
{
    if (!ExibeDadosDocReferenciados || aNFE.Ide.NFref.Count() == 0)
        return {};
    std::string texto;
    // Each kind of reference is tested on its own by the field that identifies it: a key, an ECF
    // model, a CNPJ or a note number. All the kinds filled in one entry are therefore listed, not
    // just the first.
    for (const auto &ref : aNFE.Ide.NFref) {
        adicionarReferencia(texto, !ref.refNFe.empty(), tituloChaveReferenciada(ref.refNFe),
                            xml::FormatarChaveAcesso(ref.refNFe));
        adicionarReferencia(texto, !ref.refCTe.empty(),
                            "CTe Ref.:", xml::FormatarChaveAcesso(ref.refCTe));
        adicionarReferencia(texto, ref.RefECF.modelo != codes::TnfeECFModRef::ECFModRefVazio,
                            "ECF Ref.:",
                            "modelo: " + codes::ECFModRefToStr(ref.RefECF.modelo)
                                + " ECF: " + ref.RefECF.nECF + " COO: " + ref.RefECF.nCOO);
        adicionarReferencia(texto, !ref.RefNF.CNPJ.empty(), "NF Ref.:",
                            "série: " + std::to_string(ref.RefNF.serie)
                                + " número: " + std::to_string(ref.RefNF.nNF)
                                + " emit: " + validators::FormatarCNPJouCPF(ref.RefNF.CNPJ)
                                + " modelo: " + std::to_string(ref.RefNF.modelo));
        adicionarReferencia(texto, ref.RefNFP.nNF > 0, "NFP Ref.:",
                            "série: " + std::to_string(ref.RefNFP.serie) + " número: "
                                + std::to_string(ref.RefNFP.nNF) + " modelo: " + ref.RefNFP.modelo
                                + " emit: " + validators::FormatarCNPJouCPF(ref.RefNFP.CNPJCPF)
                                + " IE: " + ref.RefNFP.IE
                                + " UF: " + codes::CUFtoUF(ref.RefNFP.cUF));
    }
    // The list ends with the detail separator and not with ';', so with line breaks off the next
    // piece follows on the same line after " - ".
    if (!texto.empty())
        texto += SeparadorDetalhamentos();
    return texto;
}

std::string TFisNFeDANFEClass::ManterContingencia(const document::TNFe &aNFE) const
{
    static const std::string problemas
        = "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;";
    switch (aNFE.Ide.tpEmis) {
    case TnfeTipoEmissao::teNormal:
        return {};
    case TnfeTipoEmissao::teDPEC: {
        // A missing start time or reason becomes a blank, so the label keeps its place on the
        // form.
        const std::string inicio = aNFE.Ide.dhCont.isNull() ? " " : TextoDataHora(aNFE.Ide.dhCont);
        const std::string motivo = aNFE.Ide.xJust.empty() ? " " : aNFE.Ide.xJust;
        return "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL "
               "DO BRASIL;DATA/HORA INÍCIO: "
               + inicio + ";MOTIVO CONTINGÊNCIA: " + motivo + ";";
    }
    // Every emission type other than normal and DPEC gets the general contingency sentence,
    // including any type added to the enumeration later.
    default:
        return problemas;
    }
}

std::string TFisNFeDANFEClass::ManterProtocolo(const document::TNFe &aNFE) const
{
    const auto tpEmis = aNFE.Ide.tpEmis;
    // The protocol line is for these two contingency types only, and only once the note's status
    // is 100, the code for an authorised note. A rejected or unsent note prints nothing here.
    if ((tpEmis != TnfeTipoEmissao::teContingencia && tpEmis != TnfeTipoEmissao::teFSDA)
        || aNFE.procNFe.cStat != 100)
        return {};
    return "PROTOCOLO DE AUTORIZAÇÃO DE USO: " + aNFE.procNFe.nProt + " "
           + TextoDataHora(aNFE.procNFe.dhRecbto) + ";";
}

std::string TFisNFeDANFEClass::ManterSuframa(const document::TNFe &aNFE) const
{
    if (aNFE.Dest.ISUF.empty())
        return {};
    return "INSCRIÇÃO SUFRAMA: " + aNFE.Dest.ISUF + ";";
}

std::string TFisNFeDANFEClass::ManterPagamentos(const document::TNFe &aNFE) const
{
    // Payments go into this block only under the eipAdicionais option. The count is tested as well
    // because the closing bracket below is added without a further check.
    if (ExibeCampoDePagamento != codes::TnfeInformacoesDePagamento::eipAdicionais
        || aNFE.pag.Count() == 0)
        return {};
    std::string texto;
    for (const auto &pag : aNFE.pag) {
        // The empty text marks the first payment, which opens the bracket; later ones add a comma.
        // Two payments read "Pagamento(s): (X R$10,00, Y R$5,00)", followed by the detail
        // separator.
        texto += texto.empty() ? "Pagamento(s): (" : ", ";
        texto += codes::FormaPagamentoToDescricao(pag.tPag, pag.xPag) + " R$"
                 + decimal(pag.vPag, 2);
    }
    return texto + ")" + SeparadorDetalhamentos();
}

std::string TFisNFeDANFEClass::ManterInformacoesDadosAdicionais(const document::TNFe &aNFE) const
{
    // The order of this sum is the order on paper. Pieces that do not apply come back empty and
    // leave no gap, since each brings its own line end.
    const std::string texto = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE)
                              + ManterDocreferenciados(aNFE) + ManterInfAdFisco(aNFE)
                              + ManterObsFisco(aNFE) + ManterProcreferenciado(aNFE)
                              + ManterInfContr(aNFE) + ManterInfCompl(aNFE)
                              + ManterContingencia(aNFE);
    std::string resultado;
    // Semicolons typed inside the note's own texts break the line too, and breaks already written
    // as CRLF pass through unchanged. A list ending in "; " leaves its space at the start of the
    // next line.
    for (char c : texto) {
        if (c == ';')
            resultado += "\r\n";
        else
            resultado += c;
    }
    return resultado;
}

} // namespace kd::nfe::danfe
