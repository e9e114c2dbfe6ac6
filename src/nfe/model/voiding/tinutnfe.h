#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/voiding/tretinutnfe.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"
#include "nfe/model/xml/tsignature.h"

#include <string>

// The request that voids a range of NF-e numbers of one series (inutNFe), with the
// identifier it forms, and the loader of a stored request or procInutNFe. The writer raises
// nothing: every problem (a short identifier, a CNPJ whose check digits fail, a final number
// below the initial one, a justification out of 15..255) is a line of Gerador.ListaDeAlertas
// and GerarXML answers false. LerXML raises kd::nfe::EFisDFeException when the file cannot be
// read.
namespace kd::nfe::voiding {

class TinutNFe
{
public:
    xml::TGerador Gerador;
    xml::TLeitor Leitor;

    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    int cUF = 0;
    int ano = 0; // four or two digits; GerarXML keeps the two-digit form
    std::string CNPJ; // a CPF is accepted for state 51
    int modelo = 55;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    std::string xJust;
    std::string ID;
    std::string Versao;
    TRetInutNFe RetInutNFe;
    xml::TSignature signature;
    std::string XML; // the text last loaded

    // "ID" + state + year + issuer + model + series + first + last number: 43 characters
    // when every part is complete.
    std::string GerarID() const;
    bool GerarXML();
    // The identifier's digits + "-ped-inu.xml".
    std::string ObterNomeArquivo() const;

    bool LerXML(const std::string &CaminhoArquivo);
    // The request's fields, its Signature values, its version and, in a procInutNFe, the
    // reply in RetInutNFe; the result is the reply reader's.
    bool LerXMLFromString(const std::string &AXML);
};

} // namespace kd::nfe::voiding
