/*
 * Parses a narrow form of XML in one pass over the text and answers false for whatever falls
 * outside it. ler keeps a stack of open elements and stores them, with their attributes, in flat
 * lists of positions and views; lerTexto scans each value and leaf text for it, and lerReferencia
 * takes over at each '&'. When signing, the same pass also notes the stretches libxml2's writer
 * would change. canonico later builds its output from those lists. The views point into the
 * caller's text, which must outlive them, and each new ler discards the lists of the last one.
 */
#include "nfe/services/ssl/documentosimples.h"

#include <algorithm>
#include <cstring>

namespace kd::nfe::ssl {

namespace {

// Far below libxml2's own limits, so that a document it refuses for its size or depth is
// never taken here.
constexpr std::size_t kMaiorDocumento = 8 * 1024 * 1024;
// ler refuses an element when this many are already open, which also bounds the recursion of
// escreverElemento.
constexpr std::size_t kMaiorProfundidade = 200;
constexpr std::size_t kMaiorNome = 200;

// A table with static storage: umCaractere returns a view of one of its bytes, and a Troca can
// keep that view long after the call has returned.
struct Ascii
{
    char c[128];
    constexpr Ascii()
        : c()
    {
        for (int i = 0; i < 128; ++i)
            c[i] = char(i);
    }
};
constexpr Ascii kAscii;

// The bytes a text or a value takes as they are, without a closer look.
struct Simples
{
    bool b[256];
    constexpr Simples()
        : b()
    {
        // Control bytes, 0x7F and everything from 0x80 up stay false, so lerTexto has to examine
        // them one by one. The apostrophe stays true, because values are delimited by double
        // quotes only.
        for (int i = 0x20; i < 0x7F; ++i)
            b[i] = i != '&' && i != '<' && i != '>' && i != '"';
    }
};
constexpr Simples kSimples;

std::string_view umCaractere(char c)
{
    return {&kAscii.c[static_cast<unsigned char>(c) & 0x7F], 1};
}

bool inicioDeNome(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool parteDeNome(char c)
{
    return inicioDeNome(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A namespace's URI as notes write it: a scheme, a host and a path, with at most one '#'.
// Anything else (references, spaces, a relative URI or one libxml2 does not parse) goes to
// libxml2.
bool uriSimples(std::string_view uri)
{
    std::size_t p = 0;
    if (uri.substr(0, 7) == "http://")
        p = 7;
    else if (uri.substr(0, 8) == "https://")
        p = 8;
    else
        return false;
    // Without a '/' after the scheme the host runs to the end of the URI and the path is empty. A
    // '#' straight after the host therefore counts as part of the host and is refused.
    const std::size_t barra = uri.find('/', p);
    const std::string_view host = uri.substr(p, barra == std::string_view::npos ? uri.npos
                                                                                : barra - p);
    const auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    // The host must begin and end with a letter or digit, which also keeps out an empty one. A
    // port or a user name fails here because ':' and '@' are not in the accepted set.
    if (host.empty() || !alnum(host.front()) || !alnum(host.back())
        || !std::all_of(host.begin(), host.end(),
                        [&](char c) { return alnum(c) || c == '.' || c == '-'; }))
        return false;
    const std::string_view caminho = uri.substr(p + host.size());
    return std::count(caminho.begin(), caminho.end(), '#') <= 1
           && std::all_of(caminho.begin(), caminho.end(), [&](char c) {
                  return alnum(c) || c == '.' || c == '-' || c == '_' || c == '/' || c == '#';
              });
}

// The character a reference stands for; 0 when it is not one this reader takes.
char caractereDaReferencia(std::string_view nome)
{
    if (nome == "amp")
        return '&';
    if (nome == "lt")
        return '<';
    if (nome == "gt")
        return '>';
    if (nome == "quot")
        return '"';
    if (nome == "apos")
        return '\'';
    // Six characters leave at most five digits after '#', so valor stays at or below 99999 and
    // cannot overflow. "#x0041" is the longest hexadecimal form that passes.
    if (nome.size() < 2 || nome.size() > 6 || nome[0] != '#')
        return 0;
    unsigned valor = 0;
    const bool hexa = nome[1] == 'x';
    const std::size_t de = hexa ? 2 : 1;
    // "#x" with no digits after it has size 2 and de 2, so it is refused here instead of being
    // read as the value 0.
    if (de >= nome.size())
        return 0;
    for (std::size_t i = de; i < nome.size(); ++i) {
        const char c = nome[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (hexa && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (hexa && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return 0;
        // For "#x41" this gives 4, then 4 * 16 + 1 = 65, the letter A; "#65" reaches the same 65
        // through 6 * 10 + 5.
        valor = valor * (hexa ? 16 : 10) + d;
    }
    // Only printable ASCII passes, so 0 is free to mean a refusal. A reference to a tab or a line
    // break is refused here as well.
    return valor >= 0x20 && valor <= 0x7E ? char(valor) : 0;
}

// How libxml2's writer puts a character back into a text or an attribute.
std::string_view escritaLibXml2(char c, bool atributo)
{
    // The quote is the one character whose form depends on the place: it is escaped inside an
    // attribute and bare in a text. An apostrophe comes back bare in both.
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return atributo ? "&quot;" : umCaractere(c);
    default:
        return umCaractere(c);
    }
}

// The length of the well-formed UTF-8 sequence at s of a character XML allows and that is no
// control; 0 otherwise. Four-byte sequences go to libxml2.
std::size_t utf8Aceito(const unsigned char *s, std::size_t resta)
{
    const unsigned char c = s[0];
    // Leads C0 and C1 could only spell ASCII in two bytes, an overlong form, so the range starts
    // at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        if (resta < 2 || (s[1] & 0xC0) != 0x80)
            return 0;
        return c == 0xC2 && s[1] < 0xA0 ? 0 : 2; // U+0080..U+009F
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (resta < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
            return 0;
        if (c == 0xE0 && s[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && s[1] >= 0xA0)
            return 0; // surrogates
        if (c == 0xEF && s[1] == 0xBF && s[2] >= 0xBE)
            return 0; // U+FFFE, U+FFFF
        return 3;
    }
    // Stray continuation bytes, the leads C0 and C1, and every lead from F0 up end here.
    return 0;
}

// Writes a stored value or text in canonical form by copying the stretches between references and
// replacing each reference. It relies on lerTexto having accepted the input: no bare '<', '>' or
// '&' is left in it, and each '&' has its ';' and a known character. For example, "a&#62;b"
// becomes "a&gt;b" in a text and "a>b" in an attribute.
void escaparCanonico(std::string_view escrito, bool atributo, std::string &out)
{
    std::size_t i = 0;
    while (i < escrito.size()) {
        const void *amp = std::memchr(escrito.data() + i, '&', escrito.size() - i);
        const std::size_t ate = amp ? std::size_t(static_cast<const char *>(amp) - escrito.data())
                                    : escrito.size();
        out.append(escrito.data() + i, ate - i);
        if (ate == escrito.size())
            return;
        const std::size_t fim = escrito.find(';', ate);
        const char c = caractereDaReferencia(escrito.substr(ate + 1, fim - ate - 1));
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            if (atributo)
                out += '>';
            else
                out += "&gt;";
            break;
        case '"':
            if (atributo)
                out += "&quot;";
            else
                out += '"';
            break;
        default:
            out += c;
            break;
        }
        i = fim + 1;
    }
}

} // namespace

// Each turn copies up to the next '&', appends the character its reference stands for and
// continues after the ';', so "A&amp;B" gives A, then '&', then B. On false, out keeps the part
// decoded so far and must not be used.
bool DocumentoSimples::decodificar(std::string_view escrito, std::string &out)
{
    out.clear();
    std::size_t i = 0;
    while (true) {
        const std::size_t amp = escrito.find('&', i);
        out.append(escrito.data() + i, (amp == std::string_view::npos ? escrito.size() : amp) - i);
        if (amp == std::string_view::npos)
            return true;
        const std::size_t fim = escrito.find(';', amp);
        if (fim == std::string_view::npos)
            return false;
        const char c = caractereDaReferencia(escrito.substr(amp + 1, fim - amp - 1));
        if (!c)
            return false;
        out += c;
        i = fim + 1;
    }
}

// Expects p on the '&' and leaves it just past the ';'; on false p has not moved.
bool DocumentoSimples::lerReferencia(std::size_t &p, bool atributo)
{
    const std::size_t inicio = p;
    const std::size_t fim = m_xml.find(';', p);
    // The ';' must come within eight bytes of the '&', so a stray '&' is refused even when a ';'
    // stands somewhere further on.
    if (fim == std::string_view::npos || fim - p > 8)
        return false;
    const char c = caractereDaReferencia(m_xml.substr(p + 1, fim - p - 1));
    if (!c)
        return false;
    p = fim + 1;
    if (m_modo == Modo::Assinar) {
        const std::string_view escrita = escritaLibXml2(c, atributo);
        // A change is noted only when the writer's form differs from the written one. "&#65;"
        // gives a Troca of five bytes replaced by "A", while "&amp;" gives none.
        if (escrita != m_xml.substr(inicio, p - inicio))
            m_trocas.push_back({std::uint32_t(inicio), std::uint32_t(p - inicio), escrita, {}});
    }
    return true;
}

// Advances p to the closing character fim and leaves it there for the caller to consume. Reaching
// the end of the document first is a failure, as both a value and a leaf's text need something
// after them.
bool DocumentoSimples::lerTexto(std::size_t &p, char fim, bool atributo)
{
    const std::size_t n = m_xml.size();
    const auto *s = reinterpret_cast<const unsigned char *>(m_xml.data());
    while (p < n) {
        while (p < n && kSimples.b[s[p]])
            ++p;
        if (p >= n)
            return false;
        const unsigned char c = s[p];
        // This test comes before the refusal of '<' below, because '<' is itself the character
        // that ends a text.
        if (c == static_cast<unsigned char>(fim))
            return true;
        if (c >= 0x20 && c < 0x7F) {
            if (c == '&') {
                if (!lerReferencia(p, atributo))
                    return false;
                continue;
            }
            if (c == '<' || c == '>')
                return false;
            // What gets here is a double quote inside a text, which is plain content there.
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t k = utf8Aceito(s + p, n - p);
            if (!k)
                return false;
            p += k;
            continue;
        }
        // Tabs and line breaks of a text stay as they are; in an attribute they would become
        // spaces, and a carriage return a line break.
        if (atributo || (c != '\t' && c != '\n'))
            return false;
        ++p;
    }
    return false;
}

bool DocumentoSimples::ler(std::string_view xml, Modo modo)
{
    // The lists are emptied first, so one object can read several documents in turn. After a false
    // return they hold a partial reading and must not be used.
    m_xml = xml;
    m_modo = modo;
    m_elementos.clear();
    m_atributos.clear();
    m_trocas.clear();
    m_abertos.clear();
    const std::size_t n = xml.size();
    // The limit also keeps every position within the 32-bit fields of Elemento and Troca.
    if (n > kMaiorDocumento)
        return false;
    std::size_t p = 0;
    const auto segue = [&](std::string_view t) {
        if (xml.substr(p, t.size()) != t)
            return false;
        p += t.size();
        return true;
    };
    // Skips nothing when signing, so a line break before or after the root then makes ler fail.
    const auto espacos = [&] {
        if (modo == Modo::Verificar)
            while (p < n && (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\n'))
                ++p;
    };
    // The declaration is optional, but its parts must come in this order with single spaces
    // between them; any other spelling is refused at the "?>" test at the latest.
    if (segue("<?xml ")) {
        if (!segue("version=\"1.0\""))
            return false;
        if (segue(" encoding=\"")) {
            if (!segue("UTF-8\"") && !segue("utf-8\""))
                return false;
        }
        if (segue(" standalone=\"")) {
            if (!segue("yes\"") && !segue("no\""))
                return false;
        }
        if (!segue("?>"))
            return false;
    }
    espacos();
    // Requiring a name right after '<' refuses a comment, a DOCTYPE or a processing instruction
    // before the root. It also ensures that the first turn of the loop below opens an element.
    if (p + 1 >= n || xml[p] != '<' || !inicioDeNome(xml[p + 1]))
        return false;
    m_inicioRaiz = std::uint32_t(p);

    // An empty result means failure. A ':' is not part of a name, so a prefixed name stops at the
    // colon and the caller's next test refuses it.
    const auto lerNome = [&]() -> std::string_view {
        const std::size_t inicio = p;
        if (p >= n || !inicioDeNome(xml[p]))
            return {};
        while (p < n && parteDeNome(xml[p]))
            ++p;
        if (p - inicio > kMaiorNome)
            return {};
        return xml.substr(inicio, p - inicio);
    };

    while (true) {
        // After a child's end tag the next byte must be '<', which is what refuses text or spaces
        // between elements.
        if (p + 1 >= n || xml[p] != '<')
            return false;
        if (xml[p + 1] == '/') {
            const std::size_t inicio = p;
            p += 2;
            const std::string_view nome = lerNome();
            if (nome.empty() || !segue(">"))
                return false;
            // The stack cannot be empty here: the first turn opens the root, and the loop ends as
            // soon as the root closes.
            Elemento &el = m_elementos[m_abertos.back()];
            if (nome != el.nome)
                return false;
            el.inicioFechamento = std::uint32_t(inicio);
            el.fim = std::uint32_t(p);
            // Descendants are stored after their ancestor, so the list's size at closing marks the
            // end of the subtree. In <a><b/><c/></a> the indices are 0, 1 and 2, and fimSubarvore
            // is 3 for a, 2 for b and 3 for c.
            el.fimSubarvore = std::uint32_t(m_elementos.size());
            m_abertos.pop_back();
            if (m_abertos.empty())
                break;
            continue;
        }
        if (m_abertos.size() >= kMaiorProfundidade)
            return false;
        Elemento el;
        el.inicio = std::uint32_t(p);
        ++p;
        el.nome = lerNome();
        if (el.nome.empty())
            return false;
        el.pai = m_abertos.empty() ? -1 : std::int32_t(m_abertos.back());
        el.ns = el.pai < 0 ? std::string_view() : m_elementos[std::size_t(el.pai)].ns;
        el.primeiroAtributo = std::uint32_t(m_atributos.size());
        while (true) {
            if (p >= n)
                return false;
            const char c = xml[p];
            if (c == '>') {
                ++p;
                break;
            }
            // An empty element may end in "/>" or " />", hence the length of 2 or 3 that the
            // change replaces. With <a/> the two bytes become "></", followed by the name and '>',
            // giving <a></a>.
            const bool espacoAntes = c == ' ' && xml.substr(p + 1, 2) == "/>";
            if ((c == '/' && xml.substr(p + 1, 1) == ">") || espacoAntes) {
                const std::size_t tamanho = espacoAntes ? 3 : 2;
                el.vazio = true;
                el.inicioFechamento = std::uint32_t(p);
                if (modo == Modo::Assinar)
                    m_trocas.push_back({std::uint32_t(p), std::uint32_t(tamanho), "></", el.nome});
                p += tamanho;
                break;
            }
            // Exactly one space separates attributes. A line break, a second space or a space
            // before '>' makes the reading fail.
            if (c != ' ')
                return false;
            ++p;
            const std::string_view nome = lerNome();
            if (nome.empty() || !segue("=\""))
                return false;
            const std::size_t inicioValor = p;
            if (!lerTexto(p, '"', true))
                return false;
            const std::string_view valor = xml.substr(inicioValor, p - inicioValor);
            ++p;
            // uriSimples also refuses an empty declaration, so once a default namespace is in
            // scope no descendant can remove it; escreverElemento depends on that.
            if (nome == "xmlns") {
                // Written first, as libxml2 writes it back.
                if (el.declaraNs || el.quantosAtributos || !uriSimples(valor))
                    return false;
                el.declaraNs = true;
                el.ns = valor;
                continue;
            }
            // The attributes of the element being read are the tail of the list, so the search for
            // a duplicate starts at its first one.
            for (std::size_t i = el.primeiroAtributo; i < m_atributos.size(); ++i)
                if (m_atributos[i].nome == nome)
                    return false;
            m_atributos.push_back({nome, valor});
            ++el.quantosAtributos;
        }
        const std::size_t indice = m_elementos.size();
        if (el.vazio) {
            el.fim = std::uint32_t(p);
            el.fimSubarvore = std::uint32_t(indice + 1);
            m_elementos.push_back(el);
            if (m_abertos.empty())
                break;
            continue;
        }
        // Stored when its start tag ends, so parents precede children and the list is in document
        // order. The remaining fields are filled in later through the index, since the vector may
        // move its elements as it grows.
        m_elementos.push_back(el);
        m_abertos.push_back(std::uint32_t(indice));
        if (p < n && xml[p] != '<') {
            // A leaf's text: an element with children has none, not even spaces.
            const std::size_t inicioTexto = p;
            if (!lerTexto(p, '<', false))
                return false;
            m_elementos[indice].texto = xml.substr(inicioTexto, p - inicioTexto);
            if (xml.substr(p, 2) != "</")
                return false;
        }
        // A text after a child element is mixed content: the next tag must follow at once.
    }
    // After the root: nothing, or the line breaks a file ends with.
    espacos();
    return p == n;
}

// The index must be a valid one. The pointer goes into the attribute list and is good until the
// next ler; an xmlns declaration is never found here because it is not stored as an attribute.
const DocumentoSimples::Atributo *DocumentoSimples::atributo(std::size_t elemento,
                                                             std::string_view nome) const
{
    const Elemento &el = m_elementos[elemento];
    for (std::size_t i = el.primeiroAtributo; i < el.primeiroAtributo + el.quantosAtributos; ++i)
        if (m_atributos[i].nome == nome)
            return &m_atributos[i];
    return nullptr;
}

// Passing an element's fimSubarvore as `ate` confines the search to its subtree. The namespace is
// compared only when comNs is set, and the element at `de` itself takes part.
int DocumentoSimples::procurar(std::string_view nome, std::size_t de, std::size_t ate,
                               std::string_view ns, bool comNs) const
{
    for (std::size_t i = de; i < ate && i < m_elementos.size(); ++i)
        if (m_elementos[i].nome == nome && (!comNs || m_elementos[i].ns == ns))
            return int(i);
    return -1;
}

// `fora` is compared with descendants only, so naming the apex itself leaves nothing out.
void DocumentoSimples::canonico(std::size_t elemento, int fora, std::string &out) const
{
    escreverElemento(elemento, fora, {}, true, out);
}

void DocumentoSimples::escreverElemento(std::size_t e, int fora, std::string_view renderizado,
                                        bool apice, std::string &out) const
{
    const Elemento &el = m_elementos[e];
    out += '<';
    out += el.nome;
    // The apex carries the namespace in scope; below it only a changed one is written.
    if (apice ? !el.ns.empty() : (el.declaraNs && el.ns != renderizado)) {
        out += " xmlns=\"";
        out += el.ns;
        out += '"';
    }
    const Atributo *atributos = m_atributos.data() + el.primeiroAtributo;
    if (el.quantosAtributos == 1) {
        out += ' ';
        out += atributos[0].nome;
        out += "=\"";
        escaparCanonico(atributos[0].valor, true, out);
        out += '"';
    } else if (el.quantosAtributos > 1) {
        constexpr std::size_t kPoucos = 16;
        const Atributo *poucos[kPoucos];
        std::vector<const Atributo *> muitos;
        const Atributo **ordem = poucos;
        if (el.quantosAtributos > kPoucos) {
            muitos.resize(el.quantosAtributos);
            ordem = muitos.data();
        }
        for (std::size_t i = 0; i < el.quantosAtributos; ++i)
            ordem[i] = atributos + i;
        // Canonical XML orders attributes by name. With no prefixes and only ASCII names,
        // comparing the bytes is enough. Pointers are sorted so that the stored list keeps its
        // written order.
        std::sort(ordem, ordem + el.quantosAtributos,
                  [](const Atributo *a, const Atributo *b) { return a->nome < b->nome; });
        for (std::size_t i = 0; i < el.quantosAtributos; ++i) {
            out += ' ';
            out += ordem[i]->nome;
            out += "=\"";
            escaparCanonico(ordem[i]->valor, true, out);
            out += '"';
        }
    }
    out += '>';
    if (!el.texto.empty())
        escaparCanonico(el.texto, false, out);
    // Jumping to fimSubarvore visits direct children only. If b is 1, its child d is 2 and its
    // sibling c is 3, the walk goes from 1 straight to 3, and d is written by the call for b.
    for (std::size_t c = e + 1; c < el.fimSubarvore; c = m_elementos[c].fimSubarvore)
        if (int(c) != fora)
            escreverElemento(c, fora, el.ns, false, out);
    out += "</";
    out += el.nome;
    out += '>';
}

} // namespace kd::nfe::ssl
