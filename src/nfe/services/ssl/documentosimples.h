#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd::nfe::ssl {

// A document in the plain form notes take, read straight from its text: one root, elements
// with unprefixed names, double-quoted attributes, a default namespace declared only as an
// element's first attribute, text only in leaves, the five predefined references and
// character references to printable ASCII. Anything else (comments, CDATA, a DOCTYPE, a
// processing instruction, prefixes, whitespace between elements, an odd byte) is refused, so
// that the caller hands the document to libxml2: what is read here means what libxml2 reads.
class DocumentoSimples
{
public:
    // Checking reads a file as it came (line breaks at its ends, pretty declarations); signing
    // reads the text it will give back, so it also keeps the changes libxml2's writer makes.
    enum class Modo { Verificar, Assinar };

    struct Atributo
    {
        std::string_view nome;
        std::string_view valor; // as written, references included
    };

    struct Elemento
    {
        std::string_view nome;
        std::string_view ns;                // the default namespace in scope
        std::string_view texto;             // a leaf's text as written
        std::uint32_t inicio = 0;           // the '<' of its start tag
        std::uint32_t inicioFechamento = 0; // the "</" of its end tag (its "/>" when empty)
        std::uint32_t fim = 0;              // past its end tag
        std::int32_t pai = -1;
        std::uint32_t fimSubarvore = 0; // past the index of its last descendant
        std::uint32_t primeiroAtributo = 0;
        std::uint32_t quantosAtributos = 0; // not counting xmlns
        bool declaraNs = false;
        bool vazio = false; // written "<a/>"
    };

    // A change libxml2's writer makes to the text, in text order: [pos, pos+tamanho) becomes
    // troca, then nome and '>' when nome is set (an empty element written out in full).
    struct Troca
    {
        std::uint32_t pos;
        std::uint32_t tamanho;
        std::string_view troca;
        std::string_view nome;
    };

    bool ler(std::string_view xml, Modo modo);

    std::string_view texto() const { return m_xml; }
    const std::vector<Elemento> &elementos() const { return m_elementos; }
    const std::vector<Troca> &trocas() const { return m_trocas; }
    std::uint32_t inicioRaiz() const { return m_inicioRaiz; }
    const Atributo *atributo(std::size_t elemento, std::string_view nome) const;

    // The first element of that name in document order from `de` on, inside `ate`; -1 if none.
    int procurar(std::string_view nome, std::size_t de, std::size_t ate, std::string_view ns = {},
                 bool comNs = false) const;

    // Inclusive Canonical XML 1.0 without comments of an element's subtree less that of
    // `fora` (-1 for none), appended to out.
    void canonico(std::size_t elemento, int fora, std::string &out) const;

    // Appends the text from `de` to `ate` as libxml2's writer gives it back; k walks the
    // changes in order, from 0 for the first stretch.
    template<typename Saida>
    void reescrever(std::size_t &k, std::size_t de, std::size_t ate, Saida &out) const
    {
        while (de < ate) {
            if (k < m_trocas.size() && m_trocas[k].pos < ate) {
                const Troca &troca = m_trocas[k++];
                out.append(m_xml.data() + de, troca.pos - de);
                out.append(troca.troca.data(), troca.troca.size());
                if (!troca.nome.empty()) {
                    out.append(troca.nome.data(), troca.nome.size());
                    out.append(">", 1);
                }
                de = troca.pos + troca.tamanho;
            } else {
                out.append(m_xml.data() + de, ate - de);
                de = ate;
            }
        }
    }

    // A value or a leaf's text with its references read; false when it holds one that this
    // reader does not take apart (never, for what ler accepted).
    static bool decodificar(std::string_view escrito, std::string &out);

private:
    void escreverElemento(std::size_t e, int fora, std::string_view renderizado, bool apice,
                          std::string &out) const;
    bool lerReferencia(std::size_t &p, bool atributo);
    bool lerTexto(std::size_t &p, char fim, bool atributo);

    std::string_view m_xml;
    Modo m_modo = Modo::Verificar;
    std::vector<Elemento> m_elementos;
    std::vector<Atributo> m_atributos;
    std::vector<Troca> m_trocas;
    std::vector<std::uint32_t> m_abertos;
    std::uint32_t m_inicioRaiz = 0;
};

} // namespace kd::nfe::ssl
