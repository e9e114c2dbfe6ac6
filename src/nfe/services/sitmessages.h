#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/identification.h"
#include "nfe/model/xml/tleitor.h"

#include <string>

// The situation reply retConsSitNFe as the lot service reads a synchronous answer (whose root
// it renames to retConsSitNFe): the header, the note's authorisation protocol and the
// cancellation record of the old layout. The protocol is emptied at the start of each read,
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

    // False without a retConsSitNFe root, or when the text fails while read.
    bool LerXml();
};

} // namespace kd::nfe::services
