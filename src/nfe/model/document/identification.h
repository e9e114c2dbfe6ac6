#pragma once

#include <string>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/document/fisobjectlist.h"

// The groups of an NF-e before its items: version, identification with its references,
// issuer, single-issue agency, recipient, pick-up and delivery places, authorised
// downloaders, intermediary, technical responsible, NFC-e supplement, and the signature values
// and authorisation protocol kept at the root. Properties carry the layout's tag names; the
// groups hold values only and check nothing. A new group holds zeros, empty texts, the zero
// date and the first value of each enumeration unless a default is given below.
namespace kd::nfe::document {

// The infNFe element's attributes.
class TInfNFe
{
public:
    TInfNFe() = default;
    // A copy takes the version as read, so a never-set one arrives as 2.00.
    TInfNFe(const TInfNFe &other);
    TInfNFe &operator=(const TInfNFe &other);

    // "NFe" followed by the 44 digits of the access key; set by the XML writer.
    std::string ID;

    // The layout version; 2.00 while unset (0 or negative).
    double Versao() const { return m_versao > 0 ? m_versao : 2.00; }
    void setVersao(double versao) { m_versao = versao; }
    // The attribute text, versao="4.00": two decimals and a point whatever the locale.
    std::string VersaoStr() const;

    void Assign(const TInfNFe &source) { *this = source; }
    bool operator==(const TInfNFe &other) const;

private:
    double m_versao = 0;
};

// refNF: a model 1/1A paper invoice.
struct TRefNF : Assignable<TRefNF>
{
    int cUF = 0;
    std::string AAMM;
    std::string CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    bool operator==(const TRefNF &) const = default;
};

// refNFP: a rural producer's invoice (its modelo is a text).
struct TRefNFP : Assignable<TRefNFP>
{
    int cUF = 0;
    std::string AAMM;
    std::string CNPJCPF;
    std::string IE;
    std::string modelo;
    int serie = 0;
    int nNF = 0;
    bool operator==(const TRefNFP &) const = default;
};

// refECF: a fiscal-printer coupon.
struct TRefECF : Assignable<TRefECF>
{
    codes::TnfeECFModRef modelo{};
    std::string nECF;
    std::string nCOO;
    bool operator==(const TRefECF &) const = default;
};

// One NFref. All parts are always present; which kind of reference it is follows from what is
// filled.
struct TNFrefCollectionItem : Assignable<TNFrefCollectionItem>
{
    std::string refNFe;
    std::string refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
    bool operator==(const TNFrefCollectionItem &) const = default;
};
using TNFrefCollection = TFisObjectList<TNFrefCollectionItem>;

// ide. A note of the collection sets several of its defaults; the XML writer rewrites cNF and
// cDV from the access key.
struct TIde : Assignable<TIde>
{
    int cUF = 0;
    int cNF = 0;
    std::string natOp;
    codes::TnfeIndicadorPagamento indPag{};
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    DateTime dEmi;
    DateTime dSaiEnt;
    DateTime hSaiEnt;
    codes::TnfeTipoNFe tpNF{};
    codes::TnfeDestinoOperacao idDest{};
    int cMunFG = 0;
    TNFrefCollection NFref;
    codes::TnfeTipoImpressao tpImp{};
    codes::TnfeTipoEmissao tpEmis{};
    int cDV = 0;
    codes::TnfeTipoAmbiente tpAmb{};
    codes::TnfeFinalidadeNFe finNFe{};
    codes::TnfeConsumidorFinal indFinal{};
    codes::TnfePresencaComprador indPres{};
    codes::TindIntermed indIntermed{};
    codes::TnfeProcessoEmissao procEmi{};
    std::string verProc;
    DateTime dhCont;
    std::string xJust;
    bool operator==(const TIde &) const = default;
};

// The fields that the issuer's and the recipient's addresses share. A new document puts both
// in Brazil.
struct TEndereco
{
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
    bool operator==(const TEndereco &) const = default;
};

// enderEmit
struct TenderEmit : TEndereco, Assignable<TenderEmit>
{
    bool operator==(const TenderEmit &) const = default;
};

// enderDest
struct TenderDest : TEndereco, Assignable<TenderDest>
{
    bool operator==(const TenderDest &) const = default;
};

// emit
struct TEmit : Assignable<TEmit>
{
    std::string CNPJCPF;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IEST;
    std::string IM;
    std::string CNAE;
    codes::TnfeCRT CRT = codes::TnfeCRT::crtRegimeNormal;
    bool operator==(const TEmit &) const = default;
};

// avulsa: the fiscal agency of a single issue.
struct TAvulsa : Assignable<TAvulsa>
{
    std::string CNPJ;
    std::string xOrgao;
    std::string matr;
    std::string xAgente;
    std::string fone;
    std::string UF;
    std::string nDAR;
    DateTime dEmi;
    Decimal4 vDAR;
    std::string repEmi;
    DateTime dPag;
    bool operator==(const TAvulsa &) const = default;
};

// dest
struct TDest : Assignable<TDest>
{
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string xNome;
    TenderDest EnderDest;
    codes::TnfeindIEDest indIEDest{};
    std::string IE;
    std::string ISUF;
    std::string IM;
    std::string Email;
    bool operator==(const TDest &) const = default;
};

// The fields that the pick-up and the delivery places share: an address with its party. Unlike
// the issuer's and the recipient's addresses they get no country default.
struct TLocal : TEndereco
{
    std::string CNPJCPF;
    std::string xNome;
    std::string Email;
    std::string IE;
    bool operator==(const TLocal &) const = default;
};

// retirada
struct TRetirada : TLocal, Assignable<TRetirada>
{
    bool operator==(const TRetirada &) const = default;
};

// entrega
struct TEntrega : TLocal, Assignable<TEntrega>
{
    bool operator==(const TEntrega &) const = default;
};

// autXML: a party authorised to download the XML.
struct TautXMLCollectionItem : Assignable<TautXMLCollectionItem>
{
    std::string CNPJCPF;
    bool operator==(const TautXMLCollectionItem &) const = default;
};
using TautXMLCollection = TFisObjectList<TautXMLCollectionItem>;

// infIntermed: the intermediary platform of the sale.
struct TinfIntermed : Assignable<TinfIntermed>
{
    std::string CNPJ;
    std::string idCadIntTran;
    bool operator==(const TinfIntermed &) const = default;
};

// infRespTec: the technical responsible for the issuing software.
struct TinfRespTec : Assignable<TinfRespTec>
{
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    int idCSRT = 0;
    std::string hashCSRT;
    bool operator==(const TinfRespTec &) const = default;
};

// infNFeSupl: the NFC-e's QR code and consultation address, set while it is signed.
struct TinfNFeSupl : Assignable<TinfNFeSupl>
{
    std::string qrCode;
    std::string urlChave;
    bool operator==(const TinfNFeSupl &) const = default;
};

// The values of the document's XML signature, filled after signing. Assign takes only
// another TSignature: any other source does not compile.
struct TSignature : Assignable<TSignature>
{
    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;
    void Clear() { *this = TSignature(); }
    bool operator==(const TSignature &) const = default;
};

// The authorisation protocol of the document, from the web services or the reader, with the
// inputs of the nfeProc writer (the signed document and its protNFe, or the files holding
// them). The writer itself lives with the XML writers.
struct TProcNFe : Assignable<TProcNFe>
{
    std::string PathNFe;
    std::string PathRetConsReciNFe;
    std::string PathRetConsSitNFe;
    codes::TnfeTipoAmbiente tpAmb{};
    std::string verAplic;
    std::string chNFe;
    DateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string Versao;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_NFe;
    std::string XML_prot;
    bool operator==(const TProcNFe &) const = default;
};

} // namespace kd::nfe::document
