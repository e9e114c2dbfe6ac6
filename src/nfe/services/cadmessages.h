#pragma once

#include "nfe/model/document/datetime.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <string>
#include <vector>

// The registry query's messages: the request ConsCad for one state registration, CNPJ or CPF
// (the first given of IE, CNPJ, CPF) and the reply's infCons with one item per registered
// establishment. The writer records alerts (GerarXML false); the reader answers false without
// infCons or when a field cannot be read, keeping the items read so far.
namespace kd::nfe::services {

class TConsCad
{
public:
    xml::TGerador Gerador;
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    std::string Versao;

    bool GerarXML();
};

struct TInfCadCollectionItem
{
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    std::string UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    std::string xNome;
    std::string xFant;
    std::string xRegApur;
    int CNAE = 0;
    document::DateTime dIniAtiv;
    document::DateTime dUltSit;
    document::DateTime dBaixa;
    std::string IEUnica;
    std::string IEAtual;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    int CEP = 0;
};

class TRetConsCad
{
public:
    xml::TLeitor Leitor;
    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    document::DateTime dhCons;
    int cUF = 0;
    std::vector<TInfCadCollectionItem> InfCad;

    // Reads Leitor.Arquivo; a successful read leaves at least one item.
    bool LerXML();
};

} // namespace kd::nfe::services
