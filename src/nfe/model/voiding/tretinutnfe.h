#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/xml/tleitor.h"

#include <string>

// The authority's answer to a number voiding, read from a retInutNFe reply or from a stored
// procInutNFe (request and reply together). A stored request without its reply reads its own
// infInut, so the values are the request's with no protocol and cStat 0.
namespace kd::nfe::voiding {

class TRetInutNFe
{
public:
    xml::TLeitor Leitor;

    std::string versao;
    std::string Id;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string xJust;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    document::DateTime dhRecbto;
    std::string nProt;

    // Reads Leitor.Arquivo. False when it holds neither retInutNFe nor infInut, or when a
    // field cannot be read.
    bool LerXml();
};

// "1" production, "2" homologation; any other code gives production.
codes::TnfeTipoAmbiente lerAmbienteInutilizacao(const xml::TLeitor &leitor);

} // namespace kd::nfe::voiding
