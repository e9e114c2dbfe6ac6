#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/tleitor.h"

// Fills one document tree from the XML text of an NF-e or NFC-e: the NFe element alone, the
// authorised nfeProc, or any text that holds one NF-e, layouts 2.00 to 4.00. The reader is
// tolerant: absent groups leave the tree as it was, absent fields read as empty, 0 or no
// date, unknown codes as their table's first value. It raises kd::Error only when infNFe
// lacks its Id ("Não encontrei o atributo: Id") or versao ("Não encontrei o atributo:
// versao"), or when a date, a time, an item number, a retTransp municipality or a forDia day
// cannot be read; what was read before stays in the tree.
namespace kd::nfe::xml {

namespace detail {

// The hashes the reader notes element names by: letter case aside (ASCII), as fields are
// compared, into kNomes places.
inline constexpr std::size_t kNomes = 4096;
inline constexpr std::uint32_t kSementeDoNome = 2166136261u;

constexpr std::uint32_t passoDoNome(std::uint32_t h, char c)
{
    const auto u = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return (h ^ u) * 16777619u;
}

constexpr std::size_t fimDoNome(std::uint32_t h)
{
    return (h ^ (h >> 15)) & (kNomes - 1);
}

constexpr bool fechaNome(char c)
{
    return c == '>' || c == ' ' || c == ':';
}

// A name the noted hashes can answer for: no spaces, nothing that ends a name.
constexpr bool nomeSimples(std::string_view nome)
{
    bool simples = !nome.empty();
    for (const char c : nome)
        simples = simples && c != '<' && !fechaNome(c) && static_cast<unsigned char>(c) > ' ';
    return simples;
}

constexpr std::size_t hashDoNome(std::string_view nome, std::uint32_t h = kSementeDoNome)
{
    for (const char c : nome)
        h = passoDoNome(h, c);
    return fimDoNome(h);
}

// A field's name and the hashes of its start and end tags, worked out when compiling.
struct NomeDeCampo
{
    consteval NomeDeCampo(const char *nome)
        : texto(nome)
        , simples(nomeSimples(nome))
        , abre(hashDoNome(nome))
        , fecha(hashDoNome(nome, passoDoNome(kSementeDoNome, '/')))
    {
    }
    const char *texto;
    bool simples;
    std::size_t abre;
    std::size_t fecha;
};

} // namespace detail

class TNFeR
{
public:
    explicit TNFeR(document::TNFe &AOwner);

    TLeitor Leitor;
    document::TNFe &NFe;

    // Reads Leitor.Arquivo into NFe; true, or raises.
    bool LerXml();

private:
    // No "<tag>" nor "</tag>" in any text noted, letter case aside: the field reads as
    // from an empty group, without a look-up.
    bool ausente(const detail::NomeDeCampo &tag) const;
    TLeitorValor campo(TnfeTipoCampo tipo, const detail::NomeDeCampo &tag) const;
    std::string texto(const detail::NomeDeCampo &tag) const;
    std::string bruto(const detail::NomeDeCampo &tag) const;
    int inteiro(const detail::NomeDeCampo &tag) const;
    Decimal4 decimal(const detail::NomeDeCampo &tag) const;
    double real(const detail::NomeDeCampo &tag) const;
    DateTime data(const detail::NomeDeCampo &tag) const;
    DateTime dataHora(const detail::NomeDeCampo &tag) const;
    template<typename E>
    E codigo(const detail::NomeDeCampo &tag, E (*conversao)(bool &, std::string_view)) const;
    template<typename E>
    E codigoNumerico(int numero, E (*conversao)(bool &, std::string_view)) const;

    void LerIde();
    void LerNFref();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(document::TLocal &local, const char *tag);
    void LerAutXML();
    void LerDet();
    void LerProd(document::TDetCollectionItem &det);
    void LerComb(document::TComb &comb);
    void LerImposto(document::TDetCollectionItem &det);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerFechamento();
    void LerAssinatura();
    void LerProtNFe();

    double versao() const { return NFe.infNFe.Versao(); }

    // Leitor.rExtrai, but a group whose name no text of this reader has held is known absent
    // without a search: most groups of an item are absent, and each search was a pass over the
    // level.
    const std::string &extrai(int nivel, const std::string &TagInicio,
                              const std::string &TagFim = "", int item = 1);
    // Notes the names of the elements of a text the levels are cut from.
    void anotarNomes(std::string_view texto);
    // Hashes of every "<name" and "</name" followed by '>', ' ' or ':' in the texts noted,
    // letter case aside. Never cleared: a level keeps its text from an earlier note while a
    // later one lacks the group.
    std::bitset<4096> m_nomes;

    char m_aspas = '"';
};

// Fills the tree from an XML text through a reader made for the call.
void SetXMLString(document::TNFe &nfe, const std::string &AValue);

} // namespace kd::nfe::xml
