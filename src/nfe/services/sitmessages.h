#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/identification.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <string>
#include <vector>

// The situation reply retConsSitNFe as the lot service reads a synchronous answer (whose root
// it renames to retConsSitNFe): the header, the note's authorisation protocol and the
// cancellation record of the old layout, and the events registered for the note. The protocol is emptied at the start of each read,
// so a reused reader never reports the previous reply's protocol.
namespace kd::nfe::services {

struct TRetCancNFe
{
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chNFE;
    document::DateTime dhRecbto;
    std::string nProt;
};

// One procEventoNFe of a situation answer: the event as sent and its registration.
struct TEventoDaSituacao
{
    std::string XML; // the whole procEventoNFe element
    std::string Id;
    std::string chNFe;
    std::string CNPJ;
    std::string tpEvento; // code, "110111" and so on
    int nSeqEvento = 0;
    std::string nProtEvento; // detEvento's nProt
    std::string xJust;
    // retEvento
    int cStat = 0;
    std::string xMotivo;
    std::string xEvento;
    std::string tpEventoRegistrado;
    document::DateTime dhRegEvento;
    std::string nProt;
};

// The situation query request.
class TConsSitNFe
{
public:
    xml::TGerador Gerador;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    std::string chNFe;
    std::string Versao;

    bool GerarXML();
    std::string ObterNomeArquivo() const;
};

class TRetConsSitNFe
{
public:
    xml::TLeitor Leitor;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    document::DateTime dhRecbto;
    std::string chNfe;
    document::TProcNFe protNFe;
    std::string XMLprotNFe; // the whole protNFe element as received
    TRetCancNFe retCancNFe;
    std::vector<TEventoDaSituacao> procEventoNFe; // in answer order

    // False without a retConsSitNFe root, or when the text fails while read.
    bool LerXml();
};

} // namespace kd::nfe::services
