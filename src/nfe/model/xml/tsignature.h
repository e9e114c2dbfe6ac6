#pragma once

#include "nfe/model/document/identification.h"
#include "nfe/model/xml/tgerador.h"

// The XML-DSig Signature element of a document, written from the values the signer read
// back. Signing itself is the signer's; this only holds and writes values.
namespace kd::nfe::xml {

class TSignature : public document::TSignature
{
public:
    TSignature() = default;
    explicit TSignature(const document::TSignature &valores)
        : document::TSignature(valores)
    {
    }
    // Values only: each object keeps its own writer.
    TSignature(const TSignature &other)
        : document::TSignature(other)
    {
    }
    TSignature &operator=(const TSignature &other)
    {
        document::TSignature::operator=(other);
        return *this;
    }

    TGerador Gerador;

    // Writes the element into Gerador.ArquivoFormatoXML (emptied first; its alerts are kept).
    // True when the writer holds no alert. The three values are written exactly as held,
    // whatever their size.
    bool GerarXML();
};

} // namespace kd::nfe::xml
