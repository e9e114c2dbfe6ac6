/*
 * Holds the print options of the DANFE and declares the rules that turn a note into printable
 * text. The detail enumerations name the optional parts of an item, and TConjunto packs a choice
 * of them into one 32-bit word, so each option set is a small value that can be copied and
 * compared. The loaders of the report class read these public fields and call the Manter methods
 * while they fill their datasets, so an option has to be set before printing starts. The basis and
 * the custom percentage of the approximate taxes are private because their setters keep the two
 * consistent.
 */
#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/danfe/tfisdfedanfereport.h"
#include "nfe/model/document/datetime.h"

#include <cstdint>
#include <initializer_list>

// The DANFE of the NF-e as the concrete printers see it: the layout's options and the text
// rules of an item's details (vehicle, medicines, arms, fuel, batches, approximate taxes)
// and of the additional-data block.
namespace kd::nfe::danfe {

// A set over an enumeration's ordinals, stored as bits.
template<typename E>
class TConjunto
{
public:
    // The empty set: no bit is on until a member is included.
    constexpr TConjunto() = default;
    constexpr TConjunto(std::initializer_list<E> membros)
    {
        for (E m : membros)
            Incluir(m);
    }
    static constexpr TConjunto Todos(E ultimo)
    {
        TConjunto c;
        for (int i = 0; i <= int(ultimo); ++i)
            c.Incluir(E(i));
        return c;
    }
    constexpr bool Contem(E m) const { return (m_bits >> int(m)) & 1u; }
    // The ordinal is the shift count, so it must stay below 32, the width of m_bits; a larger one
    // would be an undefined shift. Including a member twice changes nothing.
    constexpr void Incluir(E m) { m_bits |= std::uint32_t(1) << int(m); }
    constexpr void Excluir(E m) { m_bits &= ~(std::uint32_t(1) << int(m)); }
    constexpr bool Vazio() const { return m_bits == 0; }
    constexpr std::uint32_t Bits() const { return m_bits; }
    constexpr bool operator==(const TConjunto &) const = default;

private:
    std::uint32_t m_bits = 0;
};

// The position of a name is its bit in TDetVeiculos. The last one, dv_tpRest, is ordinal 23, which
// leaves eight free bits; inserting a name in the middle renumbers those after it and changes the
// meaning of any stored Bits value.
enum class TDetVeiculo {
    dv_tpOp,
    dv_chassi,
    dv_cCor,
    dv_xCor,
    dv_pot,
    dv_cilin,
    dv_pesoL,
    dv_pesoB,
    dv_nSerie,
    dv_tpComb,
    dv_nMotor,
    dv_CMT,
    dv_dist,
    dv_anoMod,
    dv_anoFab,
    dv_tpPint,
    dv_tpVeic,
    dv_espVeic,
    dv_VIN,
    dv_condVeic,
    dv_cMod,
    dv_cCorDENATRAN,
    dv_lota,
    dv_tpRest
};
enum class TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel {
    dc_cProdANP,
    dc_CODIF,
    dc_qTemp,
    dc_UFCons,
    dc_CIDE,
    dc_qBCProd,
    dc_vAliqProd,
    dc_vCIDE
};
enum class TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

using TDetVeiculos = TConjunto<TDetVeiculo>;
using TDetMedicamentos = TConjunto<TDetMedicamento>;
using TDetArmamentos = TConjunto<TDetArmamento>;
using TDetCombustiveis = TConjunto<TDetCombustivel>;
using TDetRastros = TConjunto<TDetRastro>;

class TFisNFeDANFEClass : public TFisDFeDANFeReport
{
    Q_OBJECT

public:
    explicit TFisNFeDANFEClass(QObject *parent = nullptr);
    ~TFisNFeDANFEClass() override;

    codes::TImprimirUnidQtdeValor ImprimeValor = codes::TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    codes::TnfeImprimeDescAcrescItem ImprimeDescAcrescItem
        = codes::TnfeImprimeDescAcrescItem::idaiSempre;
    // The ordinals of this option and of PosCanhotoLayout are written as digits into the
    // Parametros dataset, so the order of both enumerations is part of what a template depends on.
    codes::TPosRecibo PosCanhoto = codes::TPosRecibo::prCabecalho;
    codes::TPosReciboLayout PosCanhotoLayout = codes::TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    // When not empty, replaces the summary built from the issue date, recipient and total; it has
    // no effect while ExibeResumoCanhoto is false.
    QString TextoResumoCanhoto;
    // When false the Fatura dataset gets no record, while the instalments are still loaded, even
    // for a cash sale.
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    // Seven of the 24 details by default, bits 1, 3, 8, 9, 10, 13 and 14; the other kinds of
    // detail start with their full set.
    TDetVeiculos DetVeiculos{TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor,
                             TDetVeiculo::dv_nSerie, TDetVeiculo::dv_tpComb,
                             TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod,
                             TDetVeiculo::dv_anoFab};
    TDetMedicamentos DetMedicamentos = TDetMedicamentos::Todos(TDetMedicamento::dm_vPMC);
    TDetArmamentos DetArmamentos = TDetArmamentos::Todos(TDetArmamento::da_descr);
    TDetCombustiveis DetCombustiveis = TDetCombustiveis::Todos(TDetCombustivel::dc_vCIDE);
    TDetRastros DetRastros = TDetRastros::Todos(TDetRastro::dr_cAgreg);
    bool ExpandirDadosAdicionaisAuto = false;
    // The payments' own block by default: the NFC-e roll must list them.
    codes::TnfeInformacoesDePagamento ExibeCampoDePagamento
        = codes::TnfeInformacoesDePagamento::eipQuadro;

    codes::TnfePercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    // Any basis but ptPersonalizado also clears the custom percentage.
    void setTributosPercentual(codes::TnfePercentualTributos value);
    double TributosPercentualPersonalizado() const { return m_tributosPersonalizado; }
    // Kept only while the basis is ptPersonalizado; 0 otherwise.
    void setTributosPercentualPersonalizado(double value);

    // In this and the other rules for one item, inItem is the zero-based index into the note's Det
    // list, not the printed item number.
    std::string ManterinfAdProd(const document::TNFe &aNFE, int inItem) const override;
    virtual std::string ManterVeiculos(const document::TNFe &aNFE, int inItem) const;
    virtual std::string ManterMedicamentos(const document::TNFe &aNFE, int inItem) const;
    virtual std::string ManterArma(const document::TNFe &aNFE, int inItem) const;
    virtual std::string ManterCombustivel(const document::TNFe &aNFE, int inItem) const;
    virtual std::string ManterRastro(const document::TNFe &aNFE, int inItem) const;
    // The discount, or with ImprimeDescPorPercentual its percentage of the gross value.
    virtual double ManterVDesc(document::Decimal4 dvDesc, double dVUnCom, double dQCom) const;
    virtual std::string ManterDocreferenciados(const document::TNFe &aNFE) const;
    virtual std::string ManterContingencia(const document::TNFe &aNFE) const;
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
    virtual std::string ManterValAprox(const document::TNFe &aNFE, int inItem) const;
    bool ManterColunaDesconto(double Value) const;
    std::string ManterProtocolo(const document::TNFe &aNFE) const;
    std::string ManterSuframa(const document::TNFe &aNFE) const;
    std::string ManterPagamentos(const document::TNFe &aNFE) const;
    // Every rule of the block in order, each ";" then a line break.
    std::string ManterInformacoesDadosAdicionais(const document::TNFe &aNFE) const;

private:
    // Change this through setTributosPercentual, because leaving ptPersonalizado must also reset
    // the percentage stored below.
    codes::TnfePercentualTributos m_tributosPercentual
        = codes::TnfePercentualTributos::ptValorProdutos;
    double m_tributosPersonalizado = 0;
};

// "DD/MM/YYYY" and "DD/MM/YYYY hh:nn:ss"; the zero date gives the empty text.
std::string TextoData(const document::DateTime &data);
std::string TextoDataHora(const document::DateTime &data);

} // namespace kd::nfe::danfe
