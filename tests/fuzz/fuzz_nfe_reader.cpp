// Supplier XML arrives from outside: whatever the bytes, the NF-e reader and the field reader
// either read them or raise the reader's error (kd::Error). Any other exception, a crash, a
// hang or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/textoxml.h"
#include "nfe/model/xml/tleitor.h"
#include "nfe/model/xml/tnfer.h"
#include "platform/error/error.h"

using kd::nfe::codes::TnfeTipoCampo;

namespace {

void lerCampos(const std::string &texto)
{
    kd::nfe::xml::TLeitor leitor;
    leitor.Arquivo = texto;
    leitor.Grupo = texto;
    static const char *const tags[] = {"det", "x", "vBC", ""};
    for (int nivel = 1; nivel <= 3; ++nivel) {
        for (const char *tag : tags)
            leitor.rExtrai(nivel, tag, nivel == 2 ? "det" : "", nivel);
    }
    leitor.Grupo = leitor.rExtrai(1, "x").empty() ? texto : leitor.Grupo;
    for (int tipo = 0; tipo <= static_cast<int>(TnfeTipoCampo::tcInt64); ++tipo) {
        for (const char *tag : tags) {
            try {
                const auto valor = leitor.rCampo(static_cast<TnfeTipoCampo>(tipo), tag, "b");
                static_cast<void>(valor.AsString());
                static_cast<void>(valor.AsInteger());
                static_cast<void>(valor.AsDecimal());
                static_cast<void>(
                    leitor.rCampo(static_cast<TnfeTipoCampo>(tipo), tag).AsDecimal());
            } catch (const kd::Error &) {
            }
        }
    }
    leitor.FloatIsIntString = true;
    try {
        static_cast<void>(leitor.rCampo(TnfeTipoCampo::tcDe10, "x").AsDecimal());
    } catch (const kd::Error &) {
    }
    static_cast<void>(leitor.rCampoCNPJCPF());
    static_cast<void>(leitor.rAtributo("Id=", "infNFe"));
    static_cast<void>(leitor.rAtributo("versao", "x"));
    static_cast<void>(kd::nfe::xml::TLeitor::PosLast("<", texto));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string texto(reinterpret_cast<const char *>(data), size);
    kd::nfe::document::TNFe nfe;
    try {
        kd::nfe::xml::SetXMLString(nfe, texto);
    } catch (const kd::Error &) {
    }
    lerCampos(texto);
    // The loading a supplier's file goes through first: mark, declaration, encoding, lot.
    try {
        const std::string nota = kd::nfe::xml::NotaDoLote(kd::nfe::xml::TextoSemDeclaracao(texto));
        const std::string comDeclaracao = kd::nfe::xml::TextoComDeclaracaoUtf8(nota);
        if (comDeclaracao.rfind("<?xml", 0) != 0)
            __builtin_trap();
        kd::nfe::document::TNFe lida;
        kd::nfe::xml::SetXMLString(lida, comDeclaracao);
    } catch (const kd::Error &) {
    }
    return 0;
}
