#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/document/fisobjectlist.h"
#include "nfe/model/document/identification.h"

#include <cstdint>
#include <string>

// The parts of one NF-e event: its detail (the fields each event type carries), the event
// itself, and the authority's registration of it. Plain values; the lot that writes them
// is TEventoNFe, the reader of replies and stored events TRetEventoNFe.
namespace kd::nfe::events {

using codes::TnfeTipoAmbiente;
using codes::TnfeTpEvento;
using document::DateTime;
using document::Decimal4;

// The fixed conditions of use of a correction letter, which an empty text stands for.
extern const char *const CondicoesDeUsoCCe;
// The fixed text of an actor event that lets the carrier authorise others.
extern const char *const CondicoesDeUsoAtorInteressado;

// The recipient of an EPEC.
struct TDestinatario
{
    std::string UF;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string IE;
    bool operator==(const TDestinatario &) const = default;
};

struct TitemPedidoCollectionItem
{
    int numItem = 0;
    Decimal4 qtdeItem;
    bool operator==(const TitemPedidoCollectionItem &) const = default;
};
using TitemPedidoCollection = document::TFisObjectList<TitemPedidoCollectionItem>;

struct TautXMLEventoItem
{
    std::string CNPJCPF;
    bool operator==(const TautXMLEventoItem &) const = default;
};
using TautXMLEventoCollection = document::TFisObjectList<TautXMLEventoItem>;

class TDetEvento
{
public:
    std::string versao;
    std::string descEvento;
    std::string xCorrecao;
    std::string nProt;
    std::string xJust;
    int cOrgaoAutor = 0;
    codes::TnfeTipoAutor tpAutor = codes::TnfeTipoAutor::taEmpresaEmitente;
    std::string verAplic;
    std::string chNFeRef;
    DateTime dhEmi;
    codes::TnfeTipoNFe tpNF = codes::TnfeTipoNFe::tnSaida;
    std::string IE;
    TDestinatario dest;
    Decimal4 vNF;
    Decimal4 vICMS;
    Decimal4 vST;
    TitemPedidoCollection itemPedido;
    std::string idPedidoCancelado;
    DateTime dhEntrega;
    std::string nDoc;
    std::string xNome;
    double latGPS = 0;
    double longGPS = 0;
    std::string hashComprovante;
    DateTime dhHashComprovante;
    std::string nProtEvento;
    TautXMLEventoCollection autXML;
    codes::TAutorizacao tpAutorizacao = codes::TAutorizacao::taNaoPermite;

    const std::string &xCondUso() const { return m_xCondUso; }
    // An empty text stores the fixed conditions of a correction letter.
    void setxCondUso(const std::string &valor);

    bool operator==(const TDetEvento &) const = default;

private:
    std::string m_xCondUso;
};

class TInfEvento
{
public:
    std::string id;
    TnfeTipoAmbiente tpAmb = TnfeTipoAmbiente::taHomologacao;
    std::string CNPJ;
    std::string chNFe;
    DateTime dhEvento;
    TnfeTpEvento tpEvento = TnfeTpEvento::teCCe;
    int nSeqEvento = 0;
    std::string versaoEvento;
    TDetEvento detEvento;

    // 0 reads as the state code in the key's first two digits (0 when they are no number).
    int cOrgao() const;
    void setcOrgao(int valor) { m_cOrgao = valor; }
    // What was stored, without the reading rule.
    int cOrgaoInformado() const { return m_cOrgao; }

    // The description written as descEvento; empty for a type without one.
    std::string DescEvento() const;
    // The six-digit code of tpEvento.
    std::string TipoEvento() const;
    // The printable title of any event type ("Não Definido" for the unknown ones).
    static std::string DescricaoTipoEvento(TnfeTpEvento tipo);

    bool operator==(const TInfEvento &) const = default;

private:
    int m_cOrgao = 0;
};

struct TRetchNFePendCollectionItem
{
    std::string ChavePend;
    bool operator==(const TRetchNFePendCollectionItem &) const = default;
};
using TRetchNFePendCollection = document::TFisObjectList<TRetchNFePendCollectionItem>;

// The authority's result for one event.
struct TRetInfEvento
{
    std::string Id;
    TnfeTipoAmbiente tpAmb = TnfeTipoAmbiente::taHomologacao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    TnfeTpEvento tpEvento = TnfeTpEvento::teNaoMapeado;
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    DateTime dhRegEvento;
    std::string nProt;
    TRetchNFePendCollection chNFePend;
    // The result's infEvento with an UTF-8 declaration; for a registration the sender
    // turned into a stored event, that document.
    std::string XML;
    std::string NomeArquivo;
    bool operator==(const TRetInfEvento &) const = default;
};
using TRetInfEventoCollectionItem = TRetInfEvento;
using TRetInfEventoCollection = document::TFisObjectList<TRetInfEvento>;

// One event of a lot: what is sent, its signature once known, the authority's result and
// the stored text it was loaded from.
struct TInfEventoCollectionItem
{
    TInfEvento InfEvento;
    document::TSignature signature;
    TRetInfEvento RetInfEvento;
    std::string XML;
    bool operator==(const TInfEventoCollectionItem &) const = default;
};
using TInfEventoCollection = document::TFisObjectList<TInfEventoCollectionItem>;

} // namespace kd::nfe::events
