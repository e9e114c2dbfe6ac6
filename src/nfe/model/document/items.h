/*
 * Holds the item branch of the document as nested values: a list of items, each owning its
 * product, its taxes and the repeating groups beneath them. Apart from the lookup of a fuel
 * caption nothing is computed, so totals, bases and amounts stay as the caller sets them. Copying
 * a group or calling its Assign duplicates the whole branch below it, and the defaulted
 * comparisons descend through the same members.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/document/fisobjectlist.h"

// The items of an NF-e (det) with their product data and taxes. Amounts, rates and quantities
// are Decimal4; the unit values vUnCom and vUnTrib are doubles. Every tax group is always
// present: the writers decide from its values whether it is written.
namespace kd::nfe::document {

// NVE
struct TNVECollectionItem : Assignable<TNVECollectionItem>
{
    // Has the name of the list that holds it: in a TProd, NVE is the list and NVE[0].NVE is the
    // text.
    std::string NVE;
    // The defaulted comparison includes the Assignable base, which is why that base has an == of
    // its own; it holds no data, so the fields alone decide. The other groups here work the same
    // way.
    bool operator==(const TNVECollectionItem &) const = default;
};
using TNVECollection = TFisObjectList<TNVECollectionItem>;

// adi: an addition of an import declaration.
struct TAdiCollectionItem : Assignable<TAdiCollectionItem>
{
    // 0 is also the starting value, so a number never filled in cannot be told from an explicit 0.
    int nAdicao = 0;
    int nSeqAdi = 0;
    std::string cFabricante;
    Decimal4 vDescDI;
    std::string nDraw;
    bool operator==(const TAdiCollectionItem &) const = default;
};
using TAdiCollection = TFisObjectList<TAdiCollectionItem>;

// DI: an import declaration.
struct TDICollectionItem : Assignable<TDICollectionItem>
{
    std::string nDi;
    // Compared to the millisecond, like dDesemb: a time of day left in one of two equal dates
    // makes the declarations unequal. DateTime::date() removes it.
    DateTime dDi;
    std::string xLocDesemb;
    std::string UFDesemb;
    DateTime dDesemb;
    // The braces select the enumeration's zero value; a forgotten assignment therefore looks like
    // a deliberate choice of it.
    codes::TnfeTipoViaTransp tpViaTransp{};
    Decimal4 vAFRMM;
    codes::TnfeTipoIntermedio tpIntermedio{};
    std::string CNPJ;
    std::string UFTerceiro;
    std::string cExportador;
    // A list inside a list element: copying a declaration copies its additions too, and later
    // changes to one copy do not reach the other.
    TAdiCollection adi;
    bool operator==(const TDICollectionItem &) const = default;
};
using TDICollection = TFisObjectList<TDICollectionItem>;

// detExport
struct TdetExportCollectionItem : Assignable<TdetExportCollectionItem>
{
    // A text, so leading zeros are kept as given.
    std::string nDraw;
    std::string nRE;
    std::string chNFe;
    Decimal4 qExport;
    bool operator==(const TdetExportCollectionItem &) const = default;
};
using TdetExportCollection = TFisObjectList<TdetExportCollectionItem>;

// rastro: a batch, for traceability.
struct TRastroCollectionItem : Assignable<TRastroCollectionItem>
{
    std::string nLote;
    Decimal4 qLote;
    // No order between dFab and dVal is enforced. DateTime is ordered, so a caller can compare
    // them, but an unset date is the zero date and sorts before any present-day one.
    DateTime dFab;
    DateTime dVal;
    std::string cAgreg;
    bool operator==(const TRastroCollectionItem &) const = default;
};
using TRastroCollection = TFisObjectList<TRastroCollectionItem>;

// med: a medicine.
struct TmedCollectionItem : Assignable<TmedCollectionItem>
{
    std::string cProdANVISA;
    std::string xMotivoIsencao;
    // These batch fields repeat names and types of TRastroCollectionItem, but the two lists are
    // independent: filling one leaves the other as it was.
    std::string nLote;
    Decimal4 qLote;
    DateTime dFab;
    DateTime dVal;
    Decimal4 vPMC;
    bool operator==(const TmedCollectionItem &) const = default;
};
using TmedCollection = TFisObjectList<TmedCollectionItem>;

// arma: a firearm.
struct TarmaCollectionItem : Assignable<TarmaCollectionItem>
{
    codes::TnfeTipoArma tpArma{};
    std::string nSerie;
    std::string nCano;
    std::string descr;
    bool operator==(const TarmaCollectionItem &) const = default;
};
using TarmaCollection = TFisObjectList<TarmaCollectionItem>;

// veicProd: a new vehicle. Its weights are texts, unlike the volumes'.
struct TveicProd : Assignable<TveicProd>
{
    codes::TnfeTipoOperacao tpOP{};
    std::string chassi;
    std::string cCor;
    std::string xCor;
    std::string pot;
    std::string Cilin;
    // Being texts, the weights compare by character: "10.5" and "10.50" make two vehicles unequal.
    std::string pesoL;
    std::string pesoB;
    std::string nSerie;
    // Comparison uses the raw text, so "2" and "02" differ although CombDescricao gives both the
    // same caption.
    std::string tpComb;
    std::string nMotor;
    std::string CMT;
    std::string dist;
    int anoMod = 0;
    int anoFab = 0;
    std::string tpPint;
    // A number, unlike tpPint above, so a code read as 06 is held as 6 and its leading zero must
    // come from whoever prints it.
    int tpVeic = 0;
    int espVeic = 0;
    std::string VIN;
    codes::TnfeCondicaoVeiculo condVeic{};
    std::string cMod;
    std::string cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The caption of the fuel code tpComb ("2" and "02" give "02 - GASOLINA"); a code
    // outside the table, or no number at all, gives tpComb itself.
    std::string CombDescricao() const;

    bool operator==(const TveicProd &) const = default;
};

// The captions of CombDescricao, by fuel code.
inline constexpr codes::MapEntry<int, std::string_view> CombDescricaoTable[] = {
    {1, "01 - ALCOOL"},
    {2, "02 - GASOLINA"},
    {3, "03 - DIESEL"},
    {4, "04 - GASOGENIO"},
    {5, "05 - GAS METANO"},
    {6, "06 - ELETRICO/FONTE INTERNA"},
    {7, "07 - ELETRICO/FONTE EXTERNA"},
    {8, "08 - GASOL/GAS NATURAL COMBUSTIVEL"},
    {9, "09 - ALCOOL/GAS NATURAL COMBUSTIVEL"},
    {10, "10 - DIESEL/GAS NATURAL COMBUSTIVEL"},
    {11, "11 - VIDE/CAMPO/OBSERVACAO"},
    {12, "12 - ALCOOL/GAS NATURAL VEICULAR"},
    {13, "13 - GASOLINA/GAS NATURAL VEICULAR"},
    {14, "14 - DIESEL/GAS NATURAL VEICULAR"},
    {15, "15 - GAS NATURAL VEICULAR"},
    {16, "16 - ALCOOL/GASOLINA"},
    {17, "17 - GASOLINA/ALCOOL/GAS NATURAL"},
    {18, "18 - GASOLINA/ELETRICO"},
};

// CIDE of a fuel.
struct TCIDE : Assignable<TCIDE>
{
    // The three values are not tied together: changing qBCProd or vAliqProd leaves vCIDE as it
    // was, so the caller must set it again.
    Decimal4 qBCProd;
    Decimal4 vAliqProd;
    Decimal4 vCIDE;
    bool operator==(const TCIDE &) const = default;
};

// ICMS of a fuel.
struct TICMSComb : Assignable<TICMSComb>
{
    // Not the item's own ICMS group: this one is reached as Prod.comb.ICMS, the other as
    // Imposto.ICMS, and setting one does not touch the other.
    Decimal4 vBCICMS;
    Decimal4 vICMS;
    Decimal4 vBCICMSST;
    Decimal4 vICMSST;
    bool operator==(const TICMSComb &) const = default;
};

// Two amounts used as TComb::ICMSInter; the member pICMSInter of TICMSUFDest is not linked to
// them.
struct TICMSInter : Assignable<TICMSInter>
{
    Decimal4 vBCICMSSTDest;
    Decimal4 vICMSSTDest;
    bool operator==(const TICMSInter &) const = default;
};

// Carries a UFcons of its own besides the one in TComb. Neither is copied to the other, so a
// caller that needs both sets both.
struct TICMSCons : Assignable<TICMSCons>
{
    Decimal4 vBCICMSSTCons;
    Decimal4 vICMSSTCons;
    std::string UFcons;
    bool operator==(const TICMSCons &) const = default;
};

// encerrante: the pump meter readings.
struct Tencerrante : Assignable<Tencerrante>
{
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    // The two readings are kept as given: their order is not checked and their difference is not
    // stored.
    Decimal4 vEncIni;
    Decimal4 vEncFin;
    bool operator==(const Tencerrante &) const = default;
};

// comb: fuel.
struct TComb : Assignable<TComb>
{
    int cProdANP = 0;
    Decimal4 pMixGN;
    std::string descANP;
    Decimal4 pGLP;
    Decimal4 pGNn;
    Decimal4 pGNi;
    Decimal4 vPart;
    std::string CODIF;
    Decimal4 qTemp;
    std::string UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    bool operator==(const TComb &) const = default;
};

// prod: the product.
struct TProd : Assignable<TProd>
{
    std::string cProd;
    // New and Delete on the item list do not touch this number. After the first of items 1, 2 and
    // 3 is deleted, the others still hold 2 and 3 until the caller renumbers them.
    int nItem = 0;
    std::string cEAN;
    std::string cBarra;
    std::string xProd;
    std::string NCM;
    TNVECollection NVE;
    std::string EXTIPI;
    std::string CFOP;
    std::string uCom;
    Decimal4 qCom;
    // A double can carry more than the four decimals of Decimal4, so 0.123456 stays distinct from
    // 0.1235. In return == compares binary values: a price computed by two routes may differ in
    // its last bits and make the products unequal.
    double vUnCom = 0;
    // Not derived from qCom and vUnCom; a change to either needs a new vProd from the caller.
    Decimal4 vProd;
    std::string cEANTrib;
    std::string cBarraTrib;
    std::string uTrib;
    Decimal4 qTrib;
    double vUnTrib = 0;
    Decimal4 vFrete;
    Decimal4 vSeg;
    Decimal4 vDesc;
    Decimal4 vOutro;
    // Named instead of left to {}, so the default does not depend on the order of the enumeration;
    // indEscala below does the same.
    codes::TnfeIndicadorTotal IndTot = codes::TnfeIndicadorTotal::itSomaTotalNFe;
    TDICollection DI;
    std::string xPed;
    std::string nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    // One vehicle and one fuel group are held by value, while medicines and firearms are lists.
    // Nothing stops several of these from being filled at once.
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    std::string nRECOPI;
    std::string nFCI;
    std::string CEST;
    codes::TnfeIndEscala indEscala = codes::TnfeIndEscala::ieNenhum;
    std::string CNPJFab;
    std::string cBenef;
    bool operator==(const TProd &) const = default;
};

// ICMS: one group holds every situation; the ICMS writer picks the fields a situation needs.
struct TICMS : Assignable<TICMS>
{
    codes::TnfeOrigemMercadoria orig{};
    // CST and CSOSN both exist and both start at a zero value, and no field of this group records
    // which of them applies.
    codes::TnfeCSTIcms CST{};
    codes::TnfeCSOSNIcms CSOSN{};
    codes::TnfeDeterminacaoBaseIcms modBC{};
    Decimal4 pRedBC;
    Decimal4 vBC;
    Decimal4 pICMS;
    Decimal4 vICMS;
    codes::TnfeDeterminacaoBaseIcmsST modBCST{};
    Decimal4 pMVAST;
    Decimal4 pRedBCST;
    Decimal4 vBCST;
    Decimal4 pICMSST;
    Decimal4 vICMSST;
    std::string UFST;
    Decimal4 pBCOp;
    Decimal4 vBCSTRet;
    Decimal4 vICMSSTRet;
    codes::TnfeMotivoDesoneracaoICMS motDesICMS{};
    Decimal4 pCredSN;
    Decimal4 vCredICMSSN;
    Decimal4 vBCSTDest;
    Decimal4 vICMSSTDest;
    Decimal4 vICMSDeson;
    Decimal4 vICMSOp;
    Decimal4 pDif;
    Decimal4 vICMSDif;
    Decimal4 vBCFCP;
    Decimal4 pFCP;
    Decimal4 vFCP;
    Decimal4 vBCFCPST;
    Decimal4 pFCPST;
    Decimal4 vFCPST;
    Decimal4 vBCFCPSTRet;
    Decimal4 pFCPSTRet;
    Decimal4 vFCPSTRet;
    Decimal4 pST;
    Decimal4 pRedBCEfet;
    Decimal4 vBCEfet;
    Decimal4 pICMSEfet;
    Decimal4 vICMSEfet;
    Decimal4 vICMSSubstituto;
    Decimal4 vICMSSTDeson;
    // Set separately from motDesICMS, although it has the same type.
    codes::TnfeMotivoDesoneracaoICMS motDesICMSST{};
    Decimal4 pFCPDif;
    Decimal4 vFCPDif;
    Decimal4 vFCPEfet;
    // Compares every field, including those the chosen situation does not need, so a leftover
    // value there makes two groups unequal.
    bool operator==(const TICMS &) const = default;
};

// IPI
struct TIPI : Assignable<TIPI>
{
    std::string clEnq;
    std::string CNPJProd;
    std::string cSelo;
    // A whole count in 64 bits, as an int would end at 2,147,483,647.
    std::int64_t qSelo = 0;
    std::string cEnq;
    codes::TnfeCstIpi CST{};
    Decimal4 vBC;
    Decimal4 qUnid;
    Decimal4 vUnid;
    Decimal4 pIPI;
    Decimal4 vIPI;
    bool operator==(const TIPI &) const = default;
};

// II: import tax (its base is spelled vBc).
struct TII : Assignable<TII>
{
    Decimal4 vBc;
    Decimal4 vDespAdu;
    Decimal4 vII;
    Decimal4 vIOF;
    bool operator==(const TII &) const = default;
};

// PIS
struct TPIS : Assignable<TPIS>
{
    codes::TnfeCstPis CST{};
    Decimal4 vBC;
    Decimal4 pPIS;
    Decimal4 vPIS;
    Decimal4 qBCProd;
    Decimal4 vAliqProd;
    bool operator==(const TPIS &) const = default;
};

// PISST
struct TPISST : Assignable<TPISST>
{
    // Spelled vBc and pPis here but vBC and pPIS in TPIS, so code does not move between the two
    // groups unchanged.
    Decimal4 vBc;
    Decimal4 pPis;
    Decimal4 qBCProd;
    Decimal4 vAliqProd;
    Decimal4 vPIS;
    // Only records the choice: setting it adds vPIS to nothing by itself.
    codes::TIndSomaPISST indSomaPISST{};
    bool operator==(const TPISST &) const = default;
};

// COFINS
struct TCOFINS : Assignable<TCOFINS>
{
    codes::TnfeCstCofins CST{};
    Decimal4 vBC;
    Decimal4 pCOFINS;
    Decimal4 vCOFINS;
    // Separate from qBCProd below; filling one does not fill the other.
    Decimal4 vBCProd;
    Decimal4 vAliqProd;
    Decimal4 qBCProd;
    bool operator==(const TCOFINS &) const = default;
};

// COFINSST
struct TCOFINSST : Assignable<TCOFINSST>
{
    Decimal4 vBC;
    Decimal4 pCOFINS;
    Decimal4 qBCProd;
    Decimal4 vAliqProd;
    Decimal4 vCOFINS;
    codes::TIndSomaCOFINSST indSomaCOFINSST{};
    bool operator==(const TCOFINSST &) const = default;
};

// ISSQN: service tax.
struct TISSQN : Assignable<TISSQN>
{
    Decimal4 vBC;
    Decimal4 vAliq;
    Decimal4 vISSQN;
    // TIde has a field of the same name; this one belongs to the item and starts at 0 without
    // taking the document's value.
    int cMunFG = 0;
    std::string cListServ;
    codes::TnfeISSQNcSitTrib cSitTrib{};
    Decimal4 vDeducao;
    Decimal4 vOutro;
    Decimal4 vDescIncond;
    Decimal4 vDescCond;
    codes::TnfeindISSRet indISSRet{};
    Decimal4 vISSRet;
    codes::TnfeindISS indISS{};
    std::string cServico;
    int cMun = 0;
    int cPais = 0;
    std::string nProcesso;
    codes::TnfeindIncentivo indIncentivo{};
    bool operator==(const TISSQN &) const = default;
};

// ICMSUFDest: ICMS due to the destination state.
struct TICMSUFDest : Assignable<TICMSUFDest>
{
    Decimal4 vBCUFDest;
    // A second base that does not follow vBCUFDest when that one changes.
    Decimal4 vBCFCPUFDest;
    Decimal4 pFCPUFDest;
    Decimal4 pICMSUFDest;
    Decimal4 pICMSInter;
    Decimal4 pICMSInterPart;
    Decimal4 vFCPUFDest;
    Decimal4 vICMSUFDest;
    Decimal4 vICMSUFRemet;
    bool operator==(const TICMSUFDest &) const = default;
};

// imposto: the taxes of an item.
struct TImposto : Assignable<TImposto>
{
    // Stored, not summed: changing a tax below leaves it as it was.
    Decimal4 vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    bool operator==(const TImposto &) const = default;
};

// det: one item.
struct TDetCollectionItem : Assignable<TDetCollectionItem>
{
    // Provided, not defaulted: a new item (New makes it value-initialised) is then built from
    // its members' initialisers alone instead of being zero-filled first, which was most of
    // the cost of adding an item of this size.
    TDetCollectionItem() {}

    // With the provided constructor nothing is zeroed beforehand, so a new int, double or
    // enumeration field in any group below needs its own = 0 or {}; without it, the field would
    // start indeterminate in each new item. Class-type fields rely on their own constructors.
    TProd Prod;
    TImposto Imposto;
    // Kept beside Imposto, so assigning a fresh TImposto does not reset these two.
    Decimal4 pDevol;
    Decimal4 vIPIDevol;
    std::string infAdProd;
    // Includes Prod.nItem, so two items alike in all but their number are unequal.
    bool operator==(const TDetCollectionItem &) const = default;
};
using TDetCollection = TFisObjectList<TDetCollectionItem>;

} // namespace kd::nfe::document
