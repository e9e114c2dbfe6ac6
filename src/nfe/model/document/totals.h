#pragma once

#include <cstdint>
#include <string>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/document/fisobjectlist.h"

// The groups of an NF-e after its items: totals, transport, billing, payments, additional
// data, export, purchase and sugar-cane supply. The caller fills the totals; nothing here is
// computed from the items.
namespace kd::nfe::document {

// ICMSTot
struct TICMSTot : Assignable<TICMSTot>
{
    Decimal4 vBC;
    Decimal4 vICMS;
    Decimal4 vICMSDeson;
    Decimal4 vFCPUFDest;
    Decimal4 vICMSUFDest;
    Decimal4 vICMSUFRemet;
    Decimal4 vFCP;
    Decimal4 vBCST;
    Decimal4 vST;
    Decimal4 vFCPST;
    Decimal4 vFCPSTRet;
    Decimal4 vProd;
    Decimal4 vFrete;
    Decimal4 vSeg;
    Decimal4 vDesc;
    Decimal4 vII;
    Decimal4 vIPI;
    Decimal4 vIPIDevol;
    Decimal4 vPIS;
    Decimal4 vCOFINS;
    Decimal4 vOutro;
    Decimal4 vNF;
    Decimal4 vTotTrib;
    bool operator==(const TICMSTot &) const = default;
};

// ISSQNtot
struct TISSQNtot : Assignable<TISSQNtot>
{
    Decimal4 vServ;
    Decimal4 vBC;
    Decimal4 vISS;
    Decimal4 vPIS;
    Decimal4 vCOFINS;
    DateTime dCompet;
    Decimal4 vDeducao;
    Decimal4 vOutro;
    Decimal4 vDescIncond;
    Decimal4 vDescCond;
    Decimal4 vISSRet;
    codes::TnfeRegTribISSQN cRegTrib = codes::TnfeRegTribISSQN::RTISSMicroempresaMunicipal;
    bool operator==(const TISSQNtot &) const = default;
};

// retTrib: withheld taxes.
struct TretTrib : Assignable<TretTrib>
{
    Decimal4 vRetPIS;
    Decimal4 vRetCOFINS;
    Decimal4 vRetCSLL;
    Decimal4 vBCIRRF;
    Decimal4 vIRRF;
    Decimal4 vBCRetPrev;
    Decimal4 vRetPrev;
    bool operator==(const TretTrib &) const = default;
};

// total
struct TTotal : Assignable<TTotal>
{
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    bool operator==(const TTotal &) const = default;
};

// transporta: the carrier.
struct TTransporta : Assignable<TTransporta>
{
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    std::string xEnder;
    std::string xMun;
    std::string UF;
    bool operator==(const TTransporta &) const = default;
};

// retTransp: ICMS withheld on transport.
struct TretTransp : Assignable<TretTransp>
{
    Decimal4 vServ;
    Decimal4 vBCRet;
    Decimal4 pICMSRet;
    Decimal4 vICMSRet;
    std::string CFOP;
    int cMunFG = 0;
    bool operator==(const TretTransp &) const = default;
};

// The fields that the towing vehicle and a trailer share.
struct TVeiculo
{
    std::string placa;
    std::string UF;
    std::string RNTC;
    bool operator==(const TVeiculo &) const = default;
};

// veicTransp: the towing vehicle.
struct TveicTransp : TVeiculo, Assignable<TveicTransp>
{
    bool operator==(const TveicTransp &) const = default;
};

// reboque: a trailer.
struct TreboqueCollectionItem : TVeiculo, Assignable<TreboqueCollectionItem>
{
    bool operator==(const TreboqueCollectionItem &) const = default;
};
using TreboqueCollection = TFisObjectList<TreboqueCollectionItem>;

// lacres: a seal.
struct TLacresCollectionItem : Assignable<TLacresCollectionItem>
{
    std::string nLacre;
    bool operator==(const TLacresCollectionItem &) const = default;
};
using TLacresCollection = TFisObjectList<TLacresCollectionItem>;

// vol: a volume.
struct TVolCollectionItem : Assignable<TVolCollectionItem>
{
    std::int64_t qVol = 0;
    std::string esp;
    std::string marca;
    std::string nVol;
    Decimal4 pesoL;
    Decimal4 pesoB;
    TLacresCollection Lacres;
    bool operator==(const TVolCollectionItem &) const = default;
};
using TVolCollection = TFisObjectList<TVolCollectionItem>;

// transp
struct TTransp : Assignable<TTransp>
{
    codes::TnfeModalidadeFrete modFrete{};
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    std::string vagao;
    std::string balsa;
    bool operator==(const TTransp &) const = default;
};

// fat: the invoice.
struct TFat : Assignable<TFat>
{
    std::string nFat;
    Decimal4 vOrig;
    Decimal4 vDesc;
    Decimal4 vLiq;
    bool operator==(const TFat &) const = default;
};

// dup: an instalment.
struct TDupCollectionItem : Assignable<TDupCollectionItem>
{
    std::string nDup;
    DateTime dVenc;
    Decimal4 vDup;
    bool operator==(const TDupCollectionItem &) const = default;
};
using TDupCollection = TFisObjectList<TDupCollectionItem>;

// cobr
struct TCobr : Assignable<TCobr>
{
    TFat Fat;
    TDupCollection Dup;
    bool operator==(const TCobr &) const = default;
};

// detPag: a payment. A new one has no payment indicator and no card brand (255), which the
// writer leaves out.
struct TpagCollectionItem : Assignable<TpagCollectionItem>
{
    codes::TnfeIndicadorPagamento indPag = codes::TnfeIndicadorPagamento::ipNenhum;
    codes::TnfeFormaPagamento tPag{};
    std::string xPag;
    Decimal4 vPag;
    codes::TtpIntegra tpIntegra{};
    std::string CNPJ;
    codes::TnfeBandeiraCartao tBand = codes::TnfeBandeiraCartao::bcSemBandeira;
    std::string cAut;
    bool operator==(const TpagCollectionItem &) const = default;
};

// pag: the payments and the change. A copy takes the change and copies of the payments.
class TpagCollection : public TFisObjectList<TpagCollectionItem>
{
public:
    Decimal4 vTroco;

    void Assign(const TpagCollection &source) { *this = source; }
    bool operator==(const TpagCollection &) const = default;
};

// obsCont and obsFisco: free fields for the taxpayer and for the tax authority.
struct TObsCampo
{
    std::string xCampo;
    std::string xTexto;
    bool operator==(const TObsCampo &) const = default;
};

struct TobsContCollectionItem : TObsCampo, Assignable<TobsContCollectionItem>
{
    bool operator==(const TobsContCollectionItem &) const = default;
};
using TobsContCollection = TFisObjectList<TobsContCollectionItem>;

struct TobsFiscoCollectionItem : TObsCampo, Assignable<TobsFiscoCollectionItem>
{
    bool operator==(const TobsFiscoCollectionItem &) const = default;
};
using TobsFiscoCollection = TFisObjectList<TobsFiscoCollectionItem>;

// procRef: a referenced process.
struct TprocRefCollectionItem : Assignable<TprocRefCollectionItem>
{
    std::string nProc;
    codes::TnfeIndicadorProcesso indProc{};
    bool operator==(const TprocRefCollectionItem &) const = default;
};
using TprocRefCollection = TFisObjectList<TprocRefCollectionItem>;

// infAdic
struct TInfAdic : Assignable<TInfAdic>
{
    std::string infAdFisco;
    std::string infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
    bool operator==(const TInfAdic &) const = default;
};

// exporta
struct TExporta : Assignable<TExporta>
{
    std::string UFembarq;
    std::string xLocEmbarq;
    std::string UFSaidaPais;
    std::string xLocExporta;
    std::string xLocDespacho;
    bool operator==(const TExporta &) const = default;
};

// compra
struct TCompra : Assignable<TCompra>
{
    std::string xNEmp;
    std::string xPed;
    std::string xCont;
    bool operator==(const TCompra &) const = default;
};

// forDia: a day's supply of cane.
struct TForDiaCollectionItem : Assignable<TForDiaCollectionItem>
{
    int dia = 0;
    Decimal4 qtde;
    bool operator==(const TForDiaCollectionItem &) const = default;
};
using TForDiaCollection = TFisObjectList<TForDiaCollectionItem>;

// deduc: a deduction.
struct TDeducCollectionItem : Assignable<TDeducCollectionItem>
{
    std::string xDed;
    Decimal4 vDed;
    bool operator==(const TDeducCollectionItem &) const = default;
};
using TDeducCollection = TFisObjectList<TDeducCollectionItem>;

// cana: sugar-cane supply. The month's quantities are doubles.
struct TCana : Assignable<TCana>
{
    std::string safra;
    std::string ref;
    TForDiaCollection fordia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    Decimal4 vFor;
    Decimal4 vTotDed;
    Decimal4 vLiqFor;
    bool operator==(const TCana &) const = default;
};

} // namespace kd::nfe::document
