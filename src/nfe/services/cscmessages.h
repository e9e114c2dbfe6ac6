#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <string>
#include <vector>

// The NFC-e security-code administration's messages: the request admCscNFCe (list, new code,
// or revoke one, the only operation that carries dadosCsc) and the reply retAdmCscNFCe with
// the codes it lists. The writer records alerts (GerarXML false); the reader answers false
// without its root or when a field cannot be read. A code is a secret: nothing here logs it.
namespace kd::nfe::services {

class TAdmCSCNFCe
{
public:
    xml::TGerador Gerador;
    std::string Versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    codes::TnfeIndOperacao indOP = codes::TnfeIndOperacao::ioConsultaCSC;
    std::string raizCNPJ;
    int idCsc = 0;
    std::string codigoCsc;

    bool GerarXML();
    std::string ObterNomeArquivo() const;
};

struct TRetdadosCscCollectionItem
{
    int idCsc = 0;
    std::string codigoCsc;
};

class TRetAdmCSCNFCe
{
public:
    xml::TLeitor Leitor;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    codes::TnfeIndOperacao indOP = codes::TnfeIndOperacao::ioConsultaCSC;
    int cStat = 0;
    std::string xMotivo;
    std::vector<TRetdadosCscCollectionItem> dadosCsc;

    // Reads Leitor.Arquivo; a successful read leaves at least one item.
    bool LerXml();
};

} // namespace kd::nfe::services
