/*
 * Writes an XML-DSig Signature element in the fixed order of that standard. The algorithms are
 * constants, and only the reference URI, digest, signature value and certificate come from the
 * object. Nothing is computed here, so those values must already come from a signing that used
 * these same algorithms.
 */
#include "nfe/model/xml/tsignature.h"

namespace kd::nfe::xml {

namespace {

constexpr const char *dsig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char *c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// The closing slash makes the element empty, so these groups get no matching end call, unlike
// Transforms or Reference.
std::string algoritmo(const std::string &elemento, const std::string &uri)
{
    return elemento + " Algorithm=\"" + uri + "\"/";
}

} // namespace

bool TSignature::GerarXML()
{
    const std::string ds = dsig;
    Gerador.ArquivoFormatoXML.clear();
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    Gerador.IgnorarTagIdentacao = "|Reference URI|SignatureMethod|Transform Algorithm=\""
                                  "http://www.w3.org/TR|/Transforms|/Reference|";

    Gerador.wGrupo("Signature xmlns=\"" + ds + "\"", "XS01");
    Gerador.wGrupo("SignedInfo", "XS02");
    Gerador.wGrupo(algoritmo("CanonicalizationMethod", c14n), "XS03");
    Gerador.wGrupo(algoritmo("SignatureMethod", ds + "rsa-sha1"), "XS05");
    // Nothing is added to the URI, so a reference to an element's Id must already carry its "#".
    Gerador.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
    Gerador.wGrupo("Transforms", "XS10");
    // The order matters: a verifier first removes the Signature itself and then canonicalises the
    // rest. Swapping the transforms would no longer describe how the digest was made.
    Gerador.wGrupo(algoritmo("Transform", ds + "enveloped-signature"), "SX12");
    Gerador.wGrupo(algoritmo("Transform", c14n), "SX12");
    Gerador.wGrupo("/Transforms");
    Gerador.wGrupo(algoritmo("DigestMethod", ds + "sha1"), "XS15");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "XS17", "DigestValue", 0, TGerador::SemLimite, 1,
                   DigestValue, "Digest Value", false);
    Gerador.wGrupo("/Reference");
    Gerador.wGrupo("/SignedInfo");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "XS18", "SignatureValue", 0, TGerador::SemLimite, 1,
                   SignatureValue, "Signature Value", false);
    Gerador.wGrupo("KeyInfo", "XS19");
    Gerador.wGrupo("X509Data", "XS20");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "XS21", "X509Certificate", 0, TGerador::SemLimite, 1,
                   X509Certificate, "X509 Certificate", false);
    Gerador.wGrupo("/X509Data");
    Gerador.wGrupo("/KeyInfo");
    Gerador.wGrupo("/Signature");

    return Gerador.ListaDeAlertas.empty();
}

} // namespace kd::nfe::xml
