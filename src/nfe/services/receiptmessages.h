#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/fisobjectlist.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <string>

// The messages of a lot: the immediate reply retEnviNFe, the receipt query consReciNFe and
// its reply retConsReciNFe with the protocols of a processed lot (read only for cStat 104).
// Readers answer false for a text without their root element or one that fails while read.
namespace kd::nfe::services {

struct TInfREC
{
    std::string nRec;
    document::DateTime dhRecbto;
    int tMed = 0;
};

class TretEnvNFe
{
public:
    xml::TLeitor Leitor;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TInfREC infRec;

    bool LerXml();
};

class TConsReciDFe
{
public:
    TConsReciDFe(std::string versao, std::string tagGrupoMsg, std::string nameSpace);

    xml::TGerador Gerador;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string nRec;

    bool GerarXML();
    // The digits of nRec + "-ped-rec.xml".
    std::string ObterNomeArquivo() const;

private:
    std::string m_versao;
    std::string m_tagGrupoMsg;
    std::string m_nameSpace;
};

struct TProtDFeCollectionItem
{
    std::string Id;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    std::string chDFe;
    document::DateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;
    std::string XMLprotDFe; // the whole protocol element, for the stored document
};

using TProtDFeCollection = document::TFisObjectList<TProtDFeCollectionItem>;

class TRetConsReciDFe
{
public:
    explicit TRetConsReciDFe(std::string tagGrupoMsg);

    xml::TLeitor Leitor;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    int cMsg = 0;
    std::string xMsg;
    TProtDFeCollection ProtDFe;

    bool LerXML();

private:
    std::string m_tagGrupoMsg;
};

} // namespace kd::nfe::services
