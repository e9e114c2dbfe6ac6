#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <string>

// The status service's messages: the request consStatServ and its reply retConsStatServ.
// The writer records alerts instead of raising (GerarXML false); the reader answers false for a
// text without its root element or one that fails while it is read.
namespace kd::nfe::services {

class TConsStatServ
{
public:
    // `nameSpace` is the whole attribute text: xmlns="...".
    TConsStatServ(std::string versao, bool gerarcUF, std::string tagGrupoMsg,
                  std::string nameSpace);

    xml::TGerador Gerador;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    int cUF = 0;

    bool GerarXML();
    // stamp + "-ped-sta.xml"; the services name their saved files themselves.
    std::string ObterNomeArquivo() const;

private:
    std::string m_versao;
    bool m_gerarcUF;
    std::string m_tagGrupoMsg;
    std::string m_nameSpace;
};

class TRetConsStatServ
{
public:
    explicit TRetConsStatServ(std::string tagGrupoMsg = {});

    xml::TLeitor Leitor;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    document::DateTime dhRecbto;
    int tMed = 0;
    document::DateTime dhRetorno;
    std::string xObs;

    bool LerXml();

private:
    std::string m_tagGrupoMsg;
};

// "1" production, "2" homologation; an unknown code gives production.
codes::TnfeTipoAmbiente lerTipoAmbiente(const xml::TLeitor &leitor);
// "YYYYMMDDhhmmss" of the local time now.
std::string carimboAgora();

} // namespace kd::nfe::services
