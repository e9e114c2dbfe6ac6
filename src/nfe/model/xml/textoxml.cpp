#include "nfe/model/xml/textoxml.h"

#include "platform/error/error.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>

namespace kd::nfe::xml {

namespace {

bool branco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view semBrancos(std::string_view t)
{
    while (!t.empty() && branco(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && branco(t.back()))
        t.remove_suffix(1);
    return t;
}

bool utf8Valido(std::string_view t)
{
    const auto *p = reinterpret_cast<const unsigned char *>(t.data());
    const auto *fim = p + t.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int seguintes = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            seguintes = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            seguintes = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            seguintes = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (fim - p <= seguintes)
            return false;
        for (int i = 1; i <= seguintes; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr std::uint32_t menor[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < menor[seguintes] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += seguintes + 1;
    }
    return true;
}

std::string maiusculas(std::string_view t)
{
    std::string r(t);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return r;
}

std::string de1252(std::string_view bytes)
{
    return kd::text::fromWindows1252(QByteArray(bytes.data(), qsizetype(bytes.size())))
        .toUtf8()
        .toStdString();
}

struct FechaIconv
{
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::string comIconv(std::string_view bytes, const std::string &codificacao)
{
    const bool nomeSeguro = !codificacao.empty() && codificacao.size() <= 40
                            && std::all_of(codificacao.begin(), codificacao.end(),
                                           [](unsigned char c) {
                                               return std::isalnum(c) || c == '-' || c == '_'
                                                      || c == '.' || c == ':';
                                           });
    iconv_t cd = nomeSeguro ? iconv_open("UTF-8", codificacao.c_str()) : iconv_t(-1);
    if (cd == iconv_t(-1))
        throw kd::Error("A declaração do XML indica a codificação \"" + codificacao.substr(0, 40)
                        + "\", que o programa não sabe ler: salve o arquivo em UTF-8.");
    const std::unique_ptr<void, FechaIconv> fecha(cd);
    std::string saida(bytes.size() * 2 + 16, '\0');
    char *entrada = const_cast<char *>(bytes.data());
    std::size_t resta = bytes.size();
    std::size_t escrito = 0;
    while (resta > 0) {
        char *destino = saida.data() + escrito;
        std::size_t livre = saida.size() - escrito;
        const std::size_t r = iconv(cd, &entrada, &resta, &destino, &livre);
        escrito = saida.size() - livre;
        if (r != std::size_t(-1))
            break;
        if (errno != E2BIG)
            throw kd::Error("O XML não está na codificação \"" + codificacao
                            + "\" que a sua declaração indica: salve o arquivo em UTF-8.");
        saida.resize(saida.size() * 2);
    }
    saida.resize(escrito);
    return saida;
}

// A UTF-16 text (by its mark or by its first characters) in UTF-8; others as they are.
std::string_view semMarca(std::string_view bytes, std::string &convertido)
{
    const auto comeca = [&bytes](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    using namespace std::string_view_literals;
    if (comeca("\xEF\xBB\xBF"sv))
        return bytes.substr(3);
    const char *utf16 = comeca("\xFF\xFE"sv) || comeca("<\0?\0"sv)   ? "UTF-16LE"
                        : comeca("\xFE\xFF"sv) || comeca("\0<\0?"sv) ? "UTF-16BE"
                                                                     : nullptr;
    if (!utf16)
        return bytes;
    convertido = comIconv(bytes.substr(comeca("\xFF\xFE"sv) || comeca("\xFE\xFF"sv) ? 2 : 0),
                          utf16);
    std::string_view r = convertido;
    if (r.substr(0, 3) == "\xEF\xBB\xBF"sv)
        r.remove_prefix(3);
    return r;
}

struct Declaracao
{
    bool existe = false;
    std::size_t fim = 0;     // just past "?>"
    std::string codificacao; // upper case; empty when none is named
};

Declaracao declaracaoDe(std::string_view t)
{
    Declaracao d;
    if (t.substr(0, 5) != "<?xml" || t.size() < 6 || !(branco(t[5]) || t[5] == '?'))
        return d;
    const std::size_t fim = t.find("?>");
    if (fim == std::string_view::npos)
        return d;
    d.existe = true;
    d.fim = fim + 2;
    const std::string_view corpo = t.substr(5, fim - 5);
    const std::size_t enc = corpo.find("encoding");
    if (enc == std::string_view::npos)
        return d;
    std::size_t i = enc + 8;
    while (i < corpo.size() && branco(corpo[i]))
        ++i;
    if (i >= corpo.size() || corpo[i] != '=')
        return d;
    ++i;
    while (i < corpo.size() && branco(corpo[i]))
        ++i;
    if (i >= corpo.size() || (corpo[i] != '"' && corpo[i] != '\''))
        return d;
    const std::size_t fecha = corpo.find(corpo[i], i + 1);
    if (fecha == std::string_view::npos)
        return d;
    d.codificacao = maiusculas(semBrancos(corpo.substr(i + 1, fecha - i - 1)));
    return d;
}

bool ehUtf8(const std::string &codificacao)
{
    return codificacao.empty() || codificacao == "UTF-8" || codificacao == "UTF8";
}

// Windows-1252 holds every printable character of ISO-8859-1 at the same byte: the programs
// that declare Latin-1 write Windows-1252 as often as not.
bool eh1252(const std::string &codificacao)
{
    static const char *const nomes[] = {"ISO-8859-1", "ISO8859-1", "ISO_8859-1",   "LATIN1",
                                        "LATIN-1",    "L1",        "WINDOWS-1252", "CP1252",
                                        "US-ASCII",   "ASCII"};
    return std::any_of(std::begin(nomes), std::end(nomes),
                       [&codificacao](const char *n) { return codificacao == n; });
}

std::string corpoEmUtf8(std::string_view corpo, const std::string &codificacao)
{
    if (ehUtf8(codificacao))
        return utf8Valido(corpo) ? std::string(corpo) : de1252(corpo);
    if (eh1252(codificacao))
        return de1252(corpo);
    return comIconv(corpo, codificacao);
}

} // namespace

std::string TextoSemDeclaracao(std::string_view bytes)
{
    std::string convertido;
    const std::string_view t = semBrancos(semMarca(bytes, convertido));
    const Declaracao d = declaracaoDe(t);
    const std::string_view corpo = semBrancos(t.substr(d.fim));
    // A text that was UTF-16 is UTF-8 now, whatever its declaration says.
    return corpoEmUtf8(corpo, convertido.empty() ? d.codificacao : std::string());
}

std::string TextoComDeclaracaoUtf8(std::string_view bytes)
{
    std::string convertido;
    const std::string_view t = semBrancos(semMarca(bytes, convertido));
    const Declaracao d = declaracaoDe(t);
    if (d.existe && convertido.empty() && ehUtf8(d.codificacao) && utf8Valido(t))
        return std::string(t);
    return std::string(DeclaracaoXmlUtf8) + TextoSemDeclaracao(bytes);
}

std::string NomeDaRaiz(std::string_view texto)
{
    std::size_t i = 0;
    while (true) {
        i = texto.find('<', i);
        if (i == std::string_view::npos || i + 1 >= texto.size())
            return {};
        const std::string_view resto = texto.substr(i);
        std::size_t fim = std::string_view::npos;
        if (resto.substr(0, 2) == "<?")
            fim = resto.find("?>");
        else if (resto.substr(0, 4) == "<!--")
            fim = resto.find("-->");
        else if (resto[1] == '!')
            fim = resto.find('>');
        else
            break;
        if (fim == std::string_view::npos)
            return {};
        i += fim + 1;
    }
    std::size_t j = i + 1;
    while (j < texto.size() && !branco(texto[j]) && texto[j] != '>' && texto[j] != '/')
        ++j;
    std::string_view nome = texto.substr(i + 1, j - i - 1);
    if (const std::size_t doisPontos = nome.find(':'); doisPontos != std::string_view::npos)
        nome.remove_prefix(doisPontos + 1);
    return std::string(nome);
}

std::string NotaDoLote(std::string texto)
{
    if (NomeDaRaiz(texto) != "enviNFe")
        return texto;
    static constexpr std::string_view fecha = "</NFe>";
    std::size_t notas = 0;
    for (std::size_t p = texto.find(fecha); p != std::string::npos; p = texto.find(fecha, p + 1))
        ++notas;
    if (notas > 1)
        throw kd::Error("O arquivo é um lote de envio (enviNFe) com " + std::to_string(notas)
                        + " notas fiscais, e só se lê uma nota por arquivo: peça ao emitente "
                          "o XML de cada nota.");
    const std::size_t fim = texto.find(fecha);
    if (fim == std::string::npos)
        return texto;
    for (std::size_t p = texto.find("<NFe"); p != std::string::npos && p < fim;
         p = texto.find("<NFe", p + 1)) {
        const char depois = texto[p + 4];
        if (branco(depois) || depois == '>')
            return texto.substr(p, fim + fecha.size() - p);
    }
    return texto;
}

} // namespace kd::nfe::xml
