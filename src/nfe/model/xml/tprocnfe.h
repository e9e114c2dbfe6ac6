#pragma once

#include "nfe/model/document/identification.h"
#include "nfe/model/xml/tgerador.h"

// The authorised document: the signed NFe joined with its protNFe in one nfeProc element.
// In text mode (XML_NFe and XML_prot set) both are copied unchanged; in file mode they are
// gathered from the signed NF-e file and a reply file, or the protocol is written from the
// protocol values. Nothing is raised: missing files and values become alerts of Gerador
// (XR01, XR04, XR06) and then no document is written.
namespace kd::nfe::xml {

class TProcNFe : public document::TProcNFe
{
public:
    TProcNFe() = default;
    explicit TProcNFe(const document::TProcNFe &valores)
        : document::TProcNFe(valores)
    {
    }
    // Values only: each object keeps its own writer.
    TProcNFe(const TProcNFe &other)
        : document::TProcNFe(other)
    {
    }
    TProcNFe &operator=(const TProcNFe &other)
    {
        document::TProcNFe::operator=(other);
        return *this;
    }

    TGerador Gerador;

    // Writes nfeProc into Gerador.ArquivoFormatoXML; true when no alert was recorded (an
    // empty protocol then writes nothing).
    bool GerarXML();

private:
    std::string protocoloDasPropriedades() const;
    std::string protocoloDoRecibo(const std::string &chave);
    std::string protocoloDaSituacao();
};

} // namespace kd::nfe::xml
