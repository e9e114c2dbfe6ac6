#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/tleitor.h"

// Fills one document tree from the XML text of an NF-e or NFC-e: the NFe element alone, the
// authorised nfeProc, or any document that holds one infNFe, layouts 2.00 to 4.00. The text
// is parsed once (libxml2) and read by its structure: elements by their local name, with or
// without a namespace prefix, either quote, any legal spacing. Absent groups leave the tree
// as it was, absent fields read as empty, 0 or no date, unknown codes as their table's first
// value. It raises kd::Error, naming the element, for a text that is no XML, an infNFe
// without its Id ("Não encontrei o atributo: Id") or versao ("Não encontrei o atributo:
// versao"), an infNFe in another namespace, a det whose nItem is no number or repeats one,
// a number or date that is not one, a text longer than the layout allows, and a missing
// retTransp municipality or forDia day; what was read before stays in the tree.
struct _xmlDict;

namespace kd::nfe::xml {

namespace detail {

// How many names the reader asks for (its table of them is in tnfer.cpp).
inline constexpr std::size_t kNomesDeCampos = 415;

// A field's name, with its length, its place in the reader's table of names and the longest
// text the layout allows, worked out when compiling: a name the table lacks does not compile.
struct NomeDeCampo
{
    consteval NomeDeCampo(const char *nome);
    // Sixteen bytes, so that it is handed over in registers.
    const char *texto;
    std::uint16_t tamanho;
    std::uint16_t id;
    std::uint32_t limite;
};

// An element of the document as the reader holds it: its local name (the parser's own copy),
// namespace, place in the tree, text and attributes. The tree is one vector in document
// order and its links are places in it, so it is made without a second pass.
struct Atributo
{
    const unsigned char *nome;
    std::string valor;
};

struct Elemento
{
    // Set in textoDe when the text is a run of the document itself rather than of the tree's
    // own texts.
    static constexpr std::uint32_t kNoDocumento = 1u << 31;

    const unsigned char *name;
    const char *ns;
    std::uint32_t textoDe, textoAte;
    std::int32_t pai;     // -1 at the root
    std::int32_t proximo; // the next element beside it, -1 for the last
    std::int32_t fim;     // one past the last element inside it
    std::uint32_t atributos, nAtributos;
};

// The element and attribute names of one document, each held once, so that names compare by
// their address.
class Nomes
{
public:
    Nomes();
    // The document's copy of the name, added when new; null when the table is full.
    // oitoLegiveis: eight bytes may be read from the name's start, whatever its length.
    const unsigned char *interna(std::string_view nome, bool oitoLegiveis = false);
    // Null when no element or attribute has the name.
    const unsigned char *procura(std::string_view nome) const;
    void limpa();

private:
    struct Entrada
    {
        std::uint32_t hash = 0;
        std::size_t tamanho = 0;
        // The first eight bytes (fewer padded with zeros), compared before the rest.
        std::uint64_t cabeca = 0;
        const std::string *nome = nullptr;
    };
    static std::uint64_t cabeca(std::string_view nome, bool oitoLegiveis);
    static std::uint32_t hash(std::string_view nome, std::uint64_t cabeca);
    static bool igual(const Entrada &e, std::string_view nome, std::uint64_t cabeca);
    std::vector<Entrada> m_tabela;
    std::deque<std::string> m_nomes;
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
    using No = const detail::Elemento;
    friend void SetXMLString(document::TNFe &nfe, const std::string &AValue);
    // LerXml over that text, which stays where it is for the read.
    bool ler(std::string_view arquivo);
    std::string_view m_documento;
    // The document's own copy of an element name; null when no element has it.
    const unsigned char *interno(std::string_view tag) const;
    // The item-th element of that name inside the group, depth first.
    No *achar(No *grupo, const unsigned char *nome, int item = 1) const;
    // The links of the tree; null where there is none.
    No *primeiroFilho(No *no) const;
    No *proximo(No *no) const;
    No *pai(No *no) const;
    // The element's text: its text and CDATA, entities already replaced, not trimmed.
    std::string_view textoDe(No *no) const;
    std::string atributoDe(No *no, const char *nome) const;
    // The current group when it is named tag, else its first element tag.
    No *campoDoGrupo(detail::NomeDeCampo tag) const;
    // The text of that element, trimmed; false when absent.
    bool conteudo(detail::NomeDeCampo tag, std::string &saida) const;
    // The same text as a view into the tree; empty when absent.
    std::string_view vista(detail::NomeDeCampo tag) const;
    // The view, refused as texto refuses a text longer than the layout allows.
    std::string_view textoMedido(detail::NomeDeCampo tag) const;
    bool existe(detail::NomeDeCampo tag) const;
    TLeitorValor campo(TnfeTipoCampo tipo, detail::NomeDeCampo tag) const;
    std::string texto(detail::NomeDeCampo tag) const;
    std::string bruto(detail::NomeDeCampo tag) const;
    int inteiro(detail::NomeDeCampo tag) const;
    // For the counts whose type allows more digits than an int holds (qSelo, qVol).
    std::int64_t inteiroLongo(detail::NomeDeCampo tag) const;
    Decimal4 decimal(detail::NomeDeCampo tag) const;
    double real(detail::NomeDeCampo tag) const;
    DateTime data(detail::NomeDeCampo tag) const;
    DateTime dataHora(detail::NomeDeCampo tag) const;
    std::string cnpjCpf() const;
    std::string atributo(const char *nome) const;
    // The answers of the code conversions, for the read of m_geracao.
    struct CodigoGuardado
    {
        std::uint32_t geracao = 0;
        bool porNumero = false;
        int numero = 0;
        std::uintptr_t conversao = 0;
        std::string_view texto;
        std::int64_t valor = 0;
    };
    mutable std::array<CodigoGuardado, 64> m_codigos{};
    CodigoGuardado &codigoGuardado(std::uintptr_t conversao, std::uint32_t chave) const;
    template<typename E>
    E codigo(detail::NomeDeCampo tag, E (*conversao)(bool &, std::string_view)) const;
    template<typename E>
    E codigoNumerico(int numero, E (*conversao)(bool &, std::string_view)) const;

    void LerIde();
    void LerNFref();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(document::TLocal &local, detail::NomeDeCampo tag);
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

    // The item-th element tag inside the group of level nivel - 1 (level 0 is infNFe) as
    // the group of level nivel and the current one; an empty text when absent, which leaves
    // no current group.
    const std::string &extrai(int nivel, detail::NomeDeCampo tag, std::string_view = {},
                              int item = 1);
    void lerEndereco(document::TEndereco &e);

    No *m_nivel[11] = {};
    No *m_grupo = nullptr;
    // The names of the document: the reader's own table, or the parser's dictionary when
    // the text needed the full parser.
    detail::Nomes m_proprios;
    _xmlDict *m_nomes = nullptr;
    bool m_usaProprios = false;
    // The document's name for each field name the reader asked for, by the field name's
    // place in the table: most fields are asked for once per item. Kept for the read of
    // m_geracao only.
    struct NomeGuardado
    {
        std::uint32_t geracao = 0;
        const unsigned char *nome = nullptr;
    };
    mutable std::array<NomeGuardado, detail::kNomesDeCampos> m_guardados{};
    std::uint32_t m_geracao = 0;
    const unsigned char *internoDoCampo(detail::NomeDeCampo tag) const;
    std::deque<std::string> m_uris;
    std::vector<detail::Elemento> m_elementos;
    // Each element's name, in document order: a group's fields are searched along it.
    std::vector<const unsigned char *> m_ordem;
    std::vector<detail::Atributo> m_atributos;
    std::string m_textos;
};

// Fills the tree from an XML text through a reader made for the call.
void SetXMLString(document::TNFe &nfe, const std::string &AValue);

} // namespace kd::nfe::xml
