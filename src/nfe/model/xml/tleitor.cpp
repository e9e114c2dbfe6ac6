/*
 * Reads values out of XML by searching its text, without building a tree. A load fills Arquivo;
 * rExtrai cuts a group out of it, or out of the group one level up, into FNivel and Grupo; rCampo
 * and rAtributo then read from Grupo, and Converter turns a field's text into a TLeitorValor whose
 * accessors give the type the caller wants. Levels must therefore be cut from the outside in
 * before their fields are read. Field lookups use an index of Grupo's tags that const methods
 * rebuild when its text changes, so one reader serves one thread at a time.
 */
#include "nfe/model/xml/tleitor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nfe/model/codes/conversion.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "platform/error/error.h"

namespace kd::nfe::xml {

using detail::trim;

namespace {

// Offset of the first occurrence at or after `de`, npos when none. A tag starts with '<',
// which is everywhere in XML: candidates are the places where both the first and the last
// character match, sixteen at a time, and only those are compared.
std::size_t achar(std::string_view texto, std::string_view procurado, std::size_t de = 0)
{
    // This test comes first so that n - de below cannot wrap around. de may equal the size, where
    // only an empty search text is found.
    if (de > texto.size())
        return std::string_view::npos;
    if (procurado.empty())
        return de;
    const std::size_t m = procurado.size();
    const std::size_t n = texto.size();
    if (n - de < m)
        return std::string_view::npos;
    const char *s = texto.data();
    // A single character goes to memchr, because the vector code below reads procurado[1].
    if (m == 1) {
        const void *p = std::memchr(s + de, procurado[0], n - de);
        return p ? static_cast<std::size_t>(static_cast<const char *>(p) - s)
                 : std::string_view::npos;
    }
    std::size_t i = de;
#if defined(__SSE2__)
    {
        // The second character is tested along with the first and the last: it tells "</" from a
        // start tag before any memcmp has to run.
        const __m128i primeiro = _mm_set1_epi8(procurado[0]);
        const __m128i segundo = _mm_set1_epi8(procurado[1]);
        const __m128i ultimo = _mm_set1_epi8(procurado[m - 1]);
        // The furthest load starts at i + m - 1 and takes 16 bytes, and the bound keeps it inside
        // the text. With m = 6 and n = 40 the blocks start at 0 and 16, and the places from 32 on
        // are left to the loop below.
        for (; i + m - 1 + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 1));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + m - 1));
            auto mascara = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(a, primeiro), _mm_cmpeq_epi8(a2, segundo)),
                _mm_cmpeq_epi8(b, ultimo))));
            // Bit k stands for place i + k, and the lowest bit is taken first, so the earliest
            // match in the block is returned.
            while (mascara != 0) {
                const auto k = static_cast<std::size_t>(__builtin_ctz(mascara));
                // The first and last characters are known to match, which leaves m - 2 bytes from
                // the second on; for m = 2 that is none.
                if (std::memcmp(s + i + k + 1, procurado.data() + 1, m - 2) == 0)
                    return i + k;
                // Clears the lowest set bit: binary 0110 becomes 0100, and the next candidate is
                // up.
                mascara &= mascara - 1;
            }
        }
    }
#endif
    // The last few places one by one: the C library's search costs more to set up.
    for (; i + m <= n; ++i) {
        if (s[i] == procurado[0] && std::memcmp(s + i + 1, procurado.data() + 1, m - 1) == 0)
            return i;
    }
    return std::string_view::npos;
}

// Offset of the first "</E>", else of the first "</E:" (a prefixed name); npos when neither.
// One pass: a group that is not there is the common case, and it cost two.
std::size_t fimDoGrupo(std::string_view texto, std::string_view E)
{
    // The '>' is left off so that one search meets both forms. It also meets longer names: "</det"
    // is found in "</detPag>", which is passed over because neither '>' nor ':' follows. A
    // prefixed tag is only remembered, since an exact one further on takes precedence.
    const std::string abre = "</" + std::string(E);
    std::size_t prefixado = std::string_view::npos;
    for (std::size_t p = achar(texto, abre); p != std::string_view::npos;
         p = achar(texto, abre, p + 1)) {
        const std::size_t depois = p + abre.size();
        if (depois >= texto.size())
            break;
        if (texto[depois] == '>')
            return p;
        if (texto[depois] == ':' && prefixado == std::string_view::npos)
            prefixado = p;
    }
    return prefixado;
}

// 1-based position of the first occurrence at or after `inicio` (1-based); 0 when none.
int posicao(std::string_view procurado, std::string_view texto, int inicio = 1)
{
    // A start outside the text gives 0 too, which lets PosLast step past its last match without a
    // test of its own.
    if (inicio < 1 || static_cast<std::size_t>(inicio) > texto.size() + 1)
        return 0;
    const auto p = achar(texto, procurado, static_cast<std::size_t>(inicio - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Characters from..from+count-1 (1-based), shorter or empty past the end.
std::string copiar(const std::string &texto, int de, int quantos)
{
    if (de < 1)
        de = 1;
    // The count is tested before the casts below, since a negative one would become a huge
    // unsigned length and return the rest of the text.
    if (quantos <= 0 || static_cast<std::size_t>(de) > texto.size())
        return {};
    return texto.substr(static_cast<std::size_t>(de - 1), static_cast<std::size_t>(quantos));
}

constexpr unsigned char maiuscula(char c)
{
    // Only ASCII letters change and each stays one byte, so UTF-8 text keeps its other bytes and
    // its offsets.
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A')
                                : static_cast<unsigned char>(c);
}

// The same characters as copiar, as a view.
std::string_view trecho(std::string_view texto, int de, int quantos)
{
    // The view returned points into texto and must not outlive it.
    if (de < 1)
        de = 1;
    if (quantos <= 0 || static_cast<std::size_t>(de) > texto.size())
        return {};
    return texto.substr(static_cast<std::size_t>(de - 1), static_cast<std::size_t>(quantos));
}

// A part of a date or time: a decimal integer, or the conversion error.
int parteInteira(const std::string &parte)
{
    // The smallest int stands for "not a number", which leaves 0 and small negative values to be
    // judged by the range checks in compor and horaDoDia.
    const int invalido = std::numeric_limits<int>::min();
    const int valor = codes::textToInt(parte, invalido);
    if (valor == invalido)
        throw kd::Error("'" + parte + "' não é um valor inteiro válido");
    return valor;
}

bool dataValida(int ano, int mes, int dia)
{
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it is used as an index into dias below.
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1)
        return false;
    // 2000 is a leap year and 1900 is not, so 29/02 is accepted only in the first.
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

DateTime compor(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0)
{
    if (!dataValida(ano, mes, dia))
        throw kd::Error("Data inválida: " + std::to_string(dia) + "/" + std::to_string(mes) + "/"
                        + std::to_string(ano));
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59)
        throw kd::Error("Hora inválida: " + std::to_string(hora) + ":" + std::to_string(minuto)
                        + ":" + std::to_string(segundo));
    return DateTime::fromDateTime(ano, mes, dia, hora, minuto, segundo);
}

DateTime horaDoDia(int hora, int minuto, int segundo)
{
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59)
        throw kd::Error("Hora inválida: " + std::to_string(hora) + ":" + std::to_string(minuto)
                        + ":" + std::to_string(segundo));
    // The time is counted in milliseconds from the zero date: 14:30:00 gives 52200 seconds and
    // 52,200,000 ms.
    return DateTime::fromMSecs((hora * 3600LL + minuto * 60LL + segundo) * 1000LL);
}

// Points and commas are all decimal separators; all but the last are dropped.
std::string normalizarDecimal(std::string texto)
{
    // "1.234,56" becomes "1.234.56" and then "1234.56". A lone separator is taken as the decimal
    // one, so "1.234" stays a little over one.
    for (char &c : texto) {
        if (c == ',')
            c = '.';
    }
    auto ultimo = texto.rfind('.');
    if (ultimo == std::string::npos)
        return texto;
    std::string resultado;
    resultado.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '.' || i == ultimo)
            resultado += texto[i];
    }
    return resultado;
}

bool lerNumeroDecimal(const std::string &texto, double &valor)
{
    if (texto.empty())
        return false;
    const char *inicio = texto.c_str();
    char *fim = nullptr;
    // strtod reports an overflow only through errno and does not reset it, so it is cleared before
    // the call.
    errno = 0;
    valor = std::strtod(inicio, &fim);
    // The whole text must have been used, so "12abc" is refused. strtod also takes hexadecimal,
    // "nan" and "inf"; the search for x, n and i keeps those out. valor may have been written even
    // when the result is false.
    return fim == inicio + texto.size() && errno == 0
           && texto.find_first_of("xXnNiI") == std::string::npos;
}

// Well-formed UTF-8 with at least one multi-byte character.
bool pareceUtf8(const std::string &bytes)
{
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // seguintes is the number of continuation bytes the lead byte calls for. 0x80 to 0xC1 and
        // 0xF5 upward cannot begin a character.
        int seguintes = 0;
        if (c < 0x80)
            seguintes = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            seguintes = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            seguintes = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            seguintes = 3;
        else
            return false;
        // A character cut off by the end of the text is not UTF-8. For a one-byte character the
        // test is never true, as i is below the size.
        if (i + static_cast<std::size_t>(seguintes) >= bytes.size() + (seguintes ? 0 : 1))
            return false;
        for (int k = 1; k <= seguintes; ++k) {
            if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0)
                != 0x80)
                return false;
        }
        multibyte = multibyte || seguintes > 0;
        i += static_cast<std::size_t>(seguintes) + 1;
    }
    // Plain ASCII and empty text give false. The caller then reads them as Windows-1252, which has
    // the same ASCII characters.
    return multibyte;
}

std::string utf16ParaUtf8(const std::string &bytes, bool bigEndian)
{
    std::string saida;
    auto unidade = [&](std::size_t i) -> unsigned {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    // Starts at 2 to skip the byte order mark the caller has already recognised. An odd byte at
    // the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned cp = unidade(i);
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, and i moves over the second unit. A surrogate without its partner becomes the
        // replacement character U+FFFD, and the unit after it is still read on its own.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned baixo = unidade(i + 2);
            if (baixo >= 0xDC00 && baixo < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
                i += 2;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        // Six bits go into each continuation byte and the rest into the lead byte: U+00E7 becomes
        // C3 A7.
        if (cp < 0x80) {
            saida += static_cast<char>(cp);
        } else if (cp < 0x800) {
            saida += static_cast<char>(0xC0 | (cp >> 6));
            saida += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            saida += static_cast<char>(0xE0 | (cp >> 12));
            saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            saida += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            saida += static_cast<char>(0xF0 | (cp >> 18));
            saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            saida += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return saida;
}

} // namespace

// Offsets here count from 0 and npos means none, unlike PosLast, which counts from 1 and returns
// 0.
std::size_t AcharTexto(std::string_view texto, std::string_view procurado, std::size_t de)
{
    return achar(texto, procurado, de);
}

std::string TLeitorValor::AsString() const
{
    if (const auto *t = std::get_if<std::string>(&m_valor))
        return *t;
    if (const auto *i = std::get_if<std::int64_t>(&m_valor))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&m_valor)) {
        char buffer[64];
        // Fifteen significant digits hide the binary rounding of a double: 0.1 prints as "0.1".
        // Large values may come out with an exponent.
        std::snprintf(buffer, sizeof buffer, "%.15g", *d);
        return buffer;
    }
    // Text, integer and double have been handled above, so the value must be a date here; std::get
    // would throw for another kind.
    const DateTime dt = std::get<DateTime>(m_valor);
    if (dt.isNull())
        return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", dt.day(), dt.month(),
                  dt.year(), dt.hour(), dt.minute(), dt.second());
    return buffer;
}

std::int64_t TLeitorValor::AsInt64() const
{
    if (const auto *i = std::get_if<std::int64_t>(&m_valor))
        return *i;
    // The range test is written in the negative so that NaN, for which both comparisons fail, also
    // gives 0. The limits lie just inside the 64-bit range, and the cast drops the fraction: 2.9
    // gives 2 and -2.9 gives -2.
    if (const auto *d = std::get_if<double>(&m_valor)) {
        // A double outside the 64-bit range has no integer value: 0, as for text.
        if (!(*d > -9.2e18 && *d < 9.2e18))
            return 0;
        return static_cast<std::int64_t>(*d);
    }
    if (const auto *t = std::get_if<std::string>(&m_valor)) {
        const int invalido = std::numeric_limits<int>::min();
        // Text passes through an int, so even this 64-bit accessor returns nothing beyond the int
        // range for a text value.
        const int valor = codes::textToInt(trim(*t), invalido);
        return valor == invalido ? 0 : valor;
    }
    return 0;
}

int TLeitorValor::AsInteger() const
{
    const std::int64_t v = AsInt64();
    // A value that does not fit gives 0 instead of being cut to its low 32 bits: 3,000,000,000
    // becomes 0.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(v);
}

double TLeitorValor::AsFloat() const
{
    if (const auto *d = std::get_if<double>(&m_valor))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&m_valor))
        return static_cast<double>(*i);
    if (const auto *t = std::get_if<std::string>(&m_valor)) {
        double valor = 0;
        // Text that is not a number gives 0, as a date does below, so a caller cannot tell it from
        // a real zero.
        return lerNumeroDecimal(normalizarDecimal(trim(*t)), valor) ? valor : 0;
    }
    return 0;
}

Decimal4 TLeitorValor::AsDecimal() const
{
    // Beyond what four decimals hold in 64 bits the value is held at the limit.
    constexpr std::int64_t limite = std::numeric_limits<std::int64_t>::max() / Decimal4::Scale;
    // Within the limit the integer is converted exactly; beyond it, multiplying by the scale would
    // overflow 64 bits, so the conversion goes through a double.
    if (const auto *i = std::get_if<std::int64_t>(&m_valor))
        return *i > limite || *i < -limite ? Decimal4(static_cast<double>(*i)) : Decimal4(*i);
    // The decimal text kept beside the double is preferred, because a value such as 0.1 has no
    // exact binary form. The double is used only when there is no text or it does not parse.
    if (std::holds_alternative<double>(m_valor) && !m_textoDecimal.empty()) {
        if (auto exato = Decimal4::parse(m_textoDecimal))
            return *exato;
    }
    return Decimal4(AsFloat());
}

DateTime TLeitorValor::AsDateTime() const
{
    // Nothing is parsed here: a date held as text gives the null date, so dates have to be read
    // with one of the date kinds of rCampo.
    if (const auto *dt = std::get_if<DateTime>(&m_valor))
        return *dt;
    return {};
}

TLeitor::TLeitor() = default;

namespace {
// The largest group, in bytes, for which indexarGrupo builds its index of tags; above it marcas
// searches the text itself.
constexpr std::size_t maximoComMarcas = 16 * 1024;
} // namespace

bool TLeitor::CarregarArquivo(const std::string &CaminhoArquivo)
{
    std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
    if (!arquivo)
        throw kd::Error("Não foi possível abrir o arquivo \"" + CaminhoArquivo + "\"");
    std::stringstream bytes;
    bytes << arquivo.rdbuf();
    std::string texto = bytes.str();

    // Byte order marks are looked for first, as they settle the encoding. Without one, text that
    // passes pareceUtf8 is kept as it is and the rest is converted from Windows-1252. Whatever the
    // source, Arquivo ends up in UTF-8 without a mark.
    if (texto.size() >= 3 && texto.compare(0, 3, "\xEF\xBB\xBF") == 0)
        texto.erase(0, 3);
    else if (texto.size() >= 2 && texto[0] == '\xFF' && texto[1] == '\xFE')
        texto = utf16ParaUtf8(texto, false);
    else if (texto.size() >= 2 && texto[0] == '\xFE' && texto[1] == '\xFF')
        texto = utf16ParaUtf8(texto, true);
    else if (!pareceUtf8(texto))
        // Our own files are UTF-8 without a mark: taken as Windows-1252 their accents
        // would change and a signed note would no longer match its signature.
        texto = detail::deWindows1252(texto);

    // Lines as a text list holds them: each ends in CR LF, whatever break it had.
    std::string resultado;
    // Room for the CR that lines ending in a bare LF will gain, so that the text seldom has to be
    // moved while it grows.
    resultado.reserve(texto.size() + texto.size() / 64 + 2);
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t fim = texto.find_first_of("\r\n", i);
        // A last line without a break receives one too, while an empty file stays empty: "a\nb"
        // becomes "a\r\nb\r\n".
        if (fim == std::string::npos) {
            resultado.append(texto, i, std::string::npos);
            resultado += "\r\n";
            break;
        }
        resultado.append(texto, i, fim - i);
        resultado += "\r\n";
        i = fim + 1;
        // CR LF is one break, not two; without this step each such line would be followed by an
        // empty one. Two breaks in a row still keep their empty line.
        if (texto[fim] == '\r' && i < texto.size() && texto[i] == '\n')
            ++i;
    }
    Arquivo = std::move(resultado);
    return true;
}

bool TLeitor::CarregarArquivo(std::istream &Stream)
{
    // Unlike the load by path, this one takes the bytes from the stream's current position
    // unchanged: marks, encoding and line breaks stay as they are. Neither load touches Grupo or
    // FNivel, so a level 1 cut must follow before fields of the new text are read.
    std::stringstream bytes;
    bytes << Stream.rdbuf();
    Arquivo = bytes.str();
    return true;
}

const std::string &TLeitor::rExtrai(int nivel, const std::string &TagInicio,
                                    const std::string &TagFim, int item)
{
    // Levels index FNivel directly, and level 0 is refused because the first level is cut from
    // Arquivo.
    if (nivel < 1 || nivel > 10)
        throw std::out_of_range("rExtrai: nível fora de 1 a 10");
    const std::string S = trim(TagInicio);
    std::string E = trim(TagFim);
    if (E.empty())
        E = S;
    const std::string fimTag = "</" + E + ">";
    const std::size_t tamE = E.size();

    // Views into the level above (the file itself for the first): only the group found is
    // copied. Level 0 is no mirror of the file: comparing the two at each cut cost as much as
    // the cut.
    std::string_view texto = nivel == 1
                                 ? std::string_view(Arquivo)
                                 : std::string_view(FNivel[static_cast<std::size_t>(nivel - 1)]);
    Grupo.clear();

    // Each pass drops the text up to and including one end tag, so item 3 starts behind the
    // second. An item of 1 or less takes the first group.
    for (int i = 1; i < item && !texto.empty(); ++i) {
        const auto p = achar(texto, fimTag);
        if (p != std::string_view::npos)
            texto.remove_prefix(p + fimTag.size());
        else
            texto.remove_prefix(std::min(texto.size(), tamE + 2));
    }

    // Up to the first end tag (or a few characters when there is none).
    auto fim = fimDoGrupo(texto, E);
    const std::size_t ate = fim == std::string_view::npos ? tamE + 3 : fim + 1 + tamE + 3;
    texto = texto.substr(0, std::min(ate, texto.size()));
    // fimDoGrupo may have found a prefixed tag. With E = "det" the character at fim + 5 is '>'
    // only for the exact "</det>".
    const bool fimExato = fim != std::string_view::npos && texto[fim + 2 + tamE] == '>';

    // One string serves three searches by changing its last character: "<S>", then "<S ", then
    // "<S:". The order of the forms decides before the position does, so a plain start tag is
    // preferred to an earlier one with attributes.
    std::string agulha;
    agulha.reserve(S.size() + 2);
    agulha += '<';
    agulha += S;
    agulha += '>';
    auto inicio = achar(texto, agulha);
    for (const char depois : {' ', ':'}) {
        if (inicio != std::string_view::npos)
            break;
        agulha.back() = depois;
        inicio = achar(texto, agulha);
    }
    // A reference is returned, so the empty result needs a string that outlives the call. Grupo is
    // already cleared by then, but FNivel keeps this level's former group: test the result before
    // cutting a level below it.
    static const std::string nenhum;
    if (inicio == std::string_view::npos)
        return nenhum;

    texto.remove_prefix(inicio);
    // The first end tag of the level, when exact and after the start, is also the group's.
    const auto q = fimExato && inicio <= fim ? fim - inicio : fimDoGrupo(texto, E);
    if (q != std::string_view::npos)
        texto = texto.substr(0, std::min(q + 1 + tamE + 2, texto.size()));
    while (!texto.empty() && static_cast<unsigned char>(texto.back()) <= ' ')
        texto.remove_suffix(1);

    // texto looks into Arquivo or the level above, never into this level, so the assignment does
    // not overwrite its own source. The reference returned changes with the next cut at the same
    // level.
    std::string &nivelAtual = FNivel[static_cast<std::size_t>(nivel)];
    nivelAtual.assign(texto);
    Grupo = nivelAtual;
    return nivelAtual;
}

TLeitorValor TLeitor::rCampo(TnfeTipoCampo Tipo, const std::string &TAG,
                             const std::string &TAGparada) const
{
    // Tag names are short: their capitals are made on the stack.
    char nomeCurto[64];
    std::string nomeLongo;
    // The view returned points into one of the two buffers passed in, which is why the caller
    // holds both for as long as the name is used. A name of exactly 64 characters still fits, as
    // no terminator is stored.
    const auto maiusculas = [](std::string_view nome, char *curto, std::string &longo) {
        nome = detail::aparado(nome);
        if (nome.size() > 64) {
            longo = codes::upperAscii(nome);
            return std::string_view(longo);
        }
        for (std::size_t i = 0; i < nome.size(); ++i)
            curto[i] = static_cast<char>(maiuscula(nome[i]));
        return std::string_view(curto, nome.size());
    };
    const std::string_view T = maiusculas(TAG, nomeCurto, nomeLongo);
    // Must run before marcas, which reads the index and the copy of the group made here.
    indexarGrupo();
    int inicio = 0;
    int fim = 0;
    marcas(T, inicio, &fim);
    int parada = 0;
    char paradaCurta[64];
    std::string paradaLonga;
    const std::string_view P = maiusculas(TAGparada, paradaCurta, paradaLonga);
    // The stop tag keeps a field of a later subgroup from being taken for this one: when the field
    // starts behind it, parada is below inicio and the content stays empty. A stop tag that is
    // absent does not restrict anything, so parada is set to inicio.
    if (P.empty()) {
        parada = fim;
    } else {
        marcas(P, parada, nullptr);
        if (parada == 0)
            parada = inicio;
    }

    std::string conteudo;
    if (parada >= inicio) {
        int de = 0;
        // A start tag with attributes is not found by its bare name and leaves inicio at 0. With
        // no stop tag, the content then begins after the last '>' before the end tag: from <vNF
        // x="1">10.00</vNF> it reads 10.00.
        if (inicio == 0) {
            const std::string_view cabeca = trecho(Grupo, 1, parada);
            const auto ultimo = cabeca.rfind('>');
            de = ultimo == std::string_view::npos ? 1 : static_cast<int>(ultimo) + 2;
        } else {
            // Skips the name and its two brackets: "<vNF>" at position 5 puts the content at 5 + 3
            // + 2 = 10.
            de = inicio + static_cast<int>(T.size()) + 2;
        }
        const int ate = fim;
        // Without an end tag fim is 0 and the content stays empty, which Converter turns into the
        // empty value of the kind asked for.
        if (ate > 0 && ate >= de)
            conteudo = detail::aparado(trecho(Grupo, de, ate - de));
    }

    return Converter(Tipo, conteudo, std::string(T), FloatIsIntString);
}

TLeitorValor TLeitor::Converter(TnfeTipoCampo Tipo, const std::string &conteudo,
                                const std::string &T, bool FloatIsIntString)
{
    using T_ = TnfeTipoCampo;
    switch (Tipo) {
    case T_::tcStr:
        return TLeitorValor(DecodificarTextoXML(conteudo));
    case T_::tcEsp:
        return TLeitorValor(conteudo);
    case T_::tcInt:
    case T_::tcInt64: {
        // An integer field without digits, or with a value too large for its kind, reads as 0 and
        // raises no error.
        const std::string digitos = detail::somenteNumeros(conteudo);
        if (digitos.empty())
            return TLeitorValor(std::int64_t(0));
        errno = 0;
        char *fim = nullptr;
        const unsigned long long v = std::strtoull(digitos.c_str(), &fim, 10);
        const unsigned long long limite
            = Tipo == T_::tcInt
                  ? static_cast<unsigned long long>(std::numeric_limits<int>::max())
                  : static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
        // errno catches what passes even the unsigned 64 bits, the limit everything smaller: as
        // tcInt, 2147483647 is kept and 2147483648 becomes 0.
        if (errno != 0 || v > limite)
            return TLeitorValor(std::int64_t(0));
        return TLeitorValor(static_cast<std::int64_t>(v));
    }
    case T_::tcDe2:
    case T_::tcDe3:
    case T_::tcDe4:
    case T_::tcDe5:
    case T_::tcDe6:
    case T_::tcDe7:
    case T_::tcDe8:
    case T_::tcDe10: {
        if (conteudo.empty())
            return TLeitorValor(0.0, "0");
        double valor = 0;
        // Here the text holds no separator and the kind says how many of its last digits are
        // decimals. Unlike the ordinary path below, which gives 0, text that is not all digits
        // after an optional minus raises an error.
        if (FloatIsIntString) {
            const int casas = detail::decimaisDoTipo(Tipo);
            std::string digitos = conteudo;
            const bool negativo = !digitos.empty() && digitos[0] == '-';
            if (negativo)
                digitos.erase(0, 1);
            if (!detail::somenteNumeros(digitos).size()
                || detail::somenteNumeros(digitos) != digitos)
                throw kd::Error("'" + conteudo + "' não é um valor de ponto flutuante válido");
            // Zeros are added until one digit is left before the point. With casas = 2, "5"
            // becomes "005" and then "0.05", and "-1234" becomes "-12.34".
            if (static_cast<int>(digitos.size()) < casas + 1)
                digitos.insert(0, static_cast<std::size_t>(casas + 1) - digitos.size(), '0');
            digitos.insert(digitos.size() - static_cast<std::size_t>(casas), ".");
            if (negativo)
                digitos.insert(0, "-");
            lerNumeroDecimal(digitos, valor);
            return TLeitorValor(valor, digitos);
        }
        const std::string normal = normalizarDecimal(conteudo);
        if (!lerNumeroDecimal(normal, valor))
            return TLeitorValor(0.0, "0");
        // The normalised text goes along with the double so that AsDecimal can work from the
        // digits as written.
        return TLeitorValor(valor, normal);
    }
    case T_::tcDat:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        // The parts are taken by position, as in "2024-05-07"; the separators at 5 and 8 are not
        // looked at.
        return TLeitorValor(compor(parteInteira(copiar(conteudo, 1, 4)),
                                   parteInteira(copiar(conteudo, 6, 2)),
                                   parteInteira(copiar(conteudo, 9, 2))));
    case T_::tcDatHor: {
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0;
        std::string segundos;
        // A slash anywhere means day first, as in "07/05/2024 14:30:00"; otherwise the year comes
        // first, as in "2024-05-07T14:30:00-03:00". An offset behind the seconds is not read, so
        // the result is the local time as written.
        if (conteudo.find('/') != std::string::npos) {
            dia = parteInteira(copiar(conteudo, 1, 2));
            mes = parteInteira(copiar(conteudo, 4, 2));
            ano = parteInteira(copiar(conteudo, 7, 4));
            const char onze = conteudo.size() >= 11 ? conteudo[10] : '\0';
            // The separator between date and time may be missing: the hour starts at 12 after a
            // 'T' or a space and at 11 when it follows the year directly.
            const int base = (onze == 'T' || onze == ' ') ? 12 : 11;
            hora = parteInteira(copiar(conteudo, base, 2));
            minuto = parteInteira(copiar(conteudo, base + 3, 2));
            segundos = copiar(conteudo, base + 6, 2);
        } else {
            ano = parteInteira(copiar(conteudo, 1, 4));
            mes = parteInteira(copiar(conteudo, 6, 2));
            dia = parteInteira(copiar(conteudo, 9, 2));
            hora = parteInteira(copiar(conteudo, 12, 2));
            minuto = parteInteira(copiar(conteudo, 15, 2));
            segundos = copiar(conteudo, 18, 2);
        }
        // Only the seconds may be missing or unreadable, and then count as 0; the other parts go
        // through parteInteira.
        const int segundo = codes::textToInt(segundos, 0);
        return TLeitorValor(compor(ano, mes, dia, hora, minuto, segundo));
    }
    case T_::tcHor:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        return TLeitorValor(horaDoDia(parteInteira(copiar(conteudo, 1, 2)),
                                      parteInteira(copiar(conteudo, 4, 2)),
                                      parteInteira(copiar(conteudo, 7, 2))));
    case T_::tcDatCFe:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        // The same date without separators, "20240507"; the two CFe kinds with a time are read
        // likewise, "143000" and "20240507143000".
        return TLeitorValor(compor(parteInteira(copiar(conteudo, 1, 4)),
                                   parteInteira(copiar(conteudo, 5, 2)),
                                   parteInteira(copiar(conteudo, 7, 2))));
    case T_::tcHorCFe:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        return TLeitorValor(horaDoDia(parteInteira(copiar(conteudo, 1, 2)),
                                      parteInteira(copiar(conteudo, 3, 2)),
                                      parteInteira(copiar(conteudo, 5, 2))));
    case T_::tcDatVcto:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        // Day first, as in "07/05/2024": the year is taken from position 7 and the day from 1.
        return TLeitorValor(compor(parteInteira(copiar(conteudo, 7, 4)),
                                   parteInteira(copiar(conteudo, 4, 2)),
                                   parteInteira(copiar(conteudo, 1, 2))));
    case T_::tcDatHorCFe:
        if (conteudo.empty())
            return TLeitorValor(DateTime());
        return TLeitorValor(
            compor(parteInteira(copiar(conteudo, 1, 4)), parteInteira(copiar(conteudo, 5, 2)),
                   parteInteira(copiar(conteudo, 7, 2)), parteInteira(copiar(conteudo, 9, 2)),
                   parteInteira(copiar(conteudo, 11, 2)), parteInteira(copiar(conteudo, 13, 2))));
    case T_::tcBoolStr:
    case T_::tcStrOrig:
    case T_::tcNumStr:
        break;
    }
    // Reached only by the kinds that leave the switch through break. The tag name appears in
    // capitals when the call comes from rCampo.
    throw kd::Error("Tag <" + T + "> com conteúdo inválido. " + conteudo);
}

namespace {

// A hash that agrees for two texts equal but for the case of their letters: the length and
// the first and last eight bytes with the case bit cleared. Texts that share it are told
// apart by comparing them.
std::uint32_t hashDaMarca(const char *t, std::size_t n)
{
    // Upper and lower case ASCII letters differ only in bit 0x20. Clearing it also merges some
    // other characters, which is harmless as equal hashes are always followed by a comparison.
    constexpr std::uint64_t semCaixa = ~0x2020202020202020ull;
    std::uint64_t inicio = 0;
    std::uint64_t fim = 0;
    // From 8 to 15 bytes the two reads overlap; below 8 only the first is used and the bytes not
    // filled stay zero.
    if (n >= 8) {
        std::memcpy(&inicio, t, 8);
        std::memcpy(&fim, t + n - 8, 8);
    } else {
        std::memcpy(&inicio, t, n);
    }
    std::uint64_t h = ((inicio & semCaixa) * 0x9E3779B97F4A7C15ull)
                      ^ ((fim & semCaixa) * 0xC2B2AE3D27D4EB4Full) ^ n;
    // Folds the high bits down, because the table in indexarGrupo picks its slot from the lowest
    // bits.
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

} // namespace

void TLeitor::indexarGrupo() const
{
    // The key is the text itself, since rExtrai and GroupRestore replace Grupo without telling the
    // index. Comparing sizes first avoids most of the long comparisons.
    if (m_grupoDoCache.size() == Grupo.size() && m_grupoDoCache == Grupo)
        return;
    m_grupoDoCache = Grupo;
    m_temMaiusculo = false;
    m_marcas.clear();
    // A whole file is read for a field or two (the signature): searched as text.
    m_comMarcas = m_grupoDoCache.size() <= maximoComMarcas;
    if (!m_comMarcas)
        return;
    const char *texto = m_grupoDoCache.data();
    const std::size_t n = m_grupoDoCache.size();
    // Each '>' closes the mark of the last '<' before it that no '>' closed yet; a '<'
    // starts the mark again from there.
    std::size_t abre = std::string_view::npos;
    const auto delimitador = [&](std::size_t i) {
        if (texto[i] == '<') {
            abre = i;
        } else if (abre != std::string_view::npos) {
            const std::size_t tamanho = i - abre - 1;
            // abre + 1 is stored twice with two meanings: the position of '<' counted from 1, and
            // the offset from 0 of the text after it. In "<a>1</a>" the marks are "a" at position
            // 1 and "/a" at position 5. Attributes belong to the mark, so such a tag does not
            // equal its bare name.
            m_marcas.push_back({hashDaMarca(texto + abre + 1, tamanho), static_cast<int>(abre) + 1,
                                static_cast<std::uint32_t>(abre + 1),
                                static_cast<std::uint32_t>(tamanho)});
            abre = std::string_view::npos;
        }
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i menor = _mm_set1_epi8('<');
    const __m128i maior = _mm_set1_epi8('>');
    for (; i + 16 <= n; i += 16) {
        const __m128i bloco = _mm_loadu_si128(reinterpret_cast<const __m128i *>(texto + i));
        auto mascara = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bloco, menor), _mm_cmpeq_epi8(bloco, maior))));
        // Delimiters are handed over in text order, and abre lives outside the loop, so a tag may
        // begin in one block and end in another.
        while (mascara != 0) {
            delimitador(i + static_cast<std::size_t>(__builtin_ctz(mascara)));
            mascara &= mascara - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (texto[i] == '<' || texto[i] == '>')
            delimitador(i);
    }
    // Each hash to its first mark, open addressing in a table at most half full.
    std::size_t tamanho = 16;
    // The size stays a power of two so that a mask can replace the remainder: 20 marks need 40
    // places and get 64. The free half guarantees that each probe ends at an empty slot.
    while (tamanho < 2 * m_marcas.size())
        tamanho *= 2;
    m_tabela.assign(tamanho, -1);
    for (std::size_t k = 0; k < m_marcas.size(); ++k) {
        for (std::size_t l = m_marcas[k].hash & (tamanho - 1);; l = (l + 1) & (tamanho - 1)) {
            if (m_tabela[l] < 0) {
                m_tabela[l] = static_cast<int>(k);
                break;
            }
            // Marks are entered in text order, so the slot already holds the first one with this
            // hash; later ones are reached by walking m_marcas from there.
            if (m_marcas[static_cast<std::size_t>(m_tabela[l])].hash == m_marcas[k].hash)
                break;
        }
    }
}

const std::string &TLeitor::grupoMaiusculo() const
{
    // Built only when a search as text needs it and kept until the group changes. Its length
    // equals the group's, so positions found in it hold for Grupo too.
    if (!m_temMaiusculo) {
        m_grupoMaiusculo = m_grupoDoCache;
        for (char &c : m_grupoMaiusculo)
            c = static_cast<char>(maiuscula(c));
        m_temMaiusculo = true;
    }
    return m_grupoMaiusculo;
}

void TLeitor::marcas(std::string_view nome, int &abre, int *fecha) const
{
    // nome must already be in capitals, as both ways of searching raise only the group's side.
    // Positions count from 1, with 0 for none, and a null fecha skips the search for the end tag.
    bool simples = m_comMarcas;
    for (const char c : nome)
        simples = simples && c != '<' && c != '>';
    // A name with '<' or '>' is no single mark: searched as text.
    if (!simples) {
        std::string marcaTexto = "<";
        marcaTexto.append(nome).push_back('>');
        abre = posicao(marcaTexto, grupoMaiusculo());
        if (fecha)
            *fecha = posicao(marcaTexto.insert(1, 1, '/'), grupoMaiusculo());
        return;
    }
    // The start tag's text and the end tag's ("/" and the name) side by side.
    char fechaTexto[80];
    std::string fechaLongo;
    std::string_view barraNome;
    // The slash takes one of the 80 places, so a name of up to 79 characters fits.
    if (nome.size() < sizeof fechaTexto) {
        fechaTexto[0] = '/';
        std::memcpy(fechaTexto + 1, nome.data(), nome.size());
        barraNome = std::string_view(fechaTexto, nome.size() + 1);
    } else {
        fechaLongo = "/" + std::string(nome);
        barraNome = fechaLongo;
    }
    const std::uint32_t hashAbre = hashDaMarca(nome.data(), nome.size());
    const std::uint32_t hashFecha = fecha ? hashDaMarca(barraNome.data(), barraNome.size()) : 0;
    const auto igual = [this](const Marca &m, std::string_view barra, std::string_view n) {
        // Equal lengths are required first, which keeps the comparison below inside the mark.
        if (m.tamanho != barra.size() + n.size())
            return false;
        const char *t = m_grupoDoCache.data() + m.inicio;
        if (!barra.empty() && *t++ != '/')
            return false;
        for (const char c : n) {
            if (maiuscula(*t++) != static_cast<unsigned char>(c))
                return false;
        }
        return true;
    };
    // The first mark of the text's hash, then the first of those with the text itself.
    const auto primeira = [this, &igual](std::uint32_t hash, std::string_view barra,
                                         std::string_view n) {
        const std::size_t tamanho = m_tabela.size();
        for (std::size_t l = hash & (tamanho - 1); m_tabela[l] >= 0; l = (l + 1) & (tamanho - 1)) {
            auto k = static_cast<std::size_t>(m_tabela[l]);
            // Another hash occupies the slot, so the probe moves on; an empty slot ends it.
            if (m_marcas[k].hash != hash)
                continue;
            // The first mark with this hash may be a different name that shares it, so the walk
            // goes on through the marks in text order until one has the text itself. A hash owns a
            // single slot, so when the walk fails there is nothing more to probe.
            for (; k < m_marcas.size(); ++k) {
                if (m_marcas[k].hash == hash && igual(m_marcas[k], barra, n))
                    return m_marcas[k].posicao;
            }
            return 0;
        }
        return 0;
    };
    abre = primeira(hashAbre, {}, nome);
    if (fecha)
        *fecha = primeira(hashFecha, "/", nome);
}

std::string TLeitor::rCampoCNPJCPF(const std::string &TAGparada) const
{
    // CPF is tried only when CNPJ is absent or blank, and both searches honour the same stop tag.
    std::string resultado = rCampo(TnfeTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
    if (trim(resultado).empty())
        resultado = rCampo(TnfeTipoCampo::tcStr, "CPF", TAGparada).AsString();
    return resultado;
}

std::string TLeitor::rAtributo(const std::string &Atributo, const std::string &Tag) const
{
    const std::string nome = trim(Atributo);
    if (nome.empty())
        return {};
    const std::string tag = trim(Tag);
    // The search in Grupo minds the case of letters, unlike that of rCampo. An empty or unknown
    // tag gives 0 and the first such attribute of the group is taken.
    const int posTag = tag.empty() ? 0 : posicao(tag, Grupo);

    const bool comIgual = nome.back() == '=';
    // Looks for the name followed by '=' and then for the name followed by a space, which covers
    // 'Id = "x"'. tamanho tells how much to skip; an '=' still ahead does no harm, since the value
    // starts at a quote.
    auto procurar = [&](int de, std::size_t &tamanho) {
        if (comIgual) {
            tamanho = nome.size();
            return posicao(nome, Grupo, de);
        }
        tamanho = nome.size() + 1;
        const int p = posicao(nome + "=", Grupo, de);
        if (p > 0)
            return p;
        tamanho = nome.size();
        return posicao(nome + " ", Grupo, de);
    };
    std::size_t tamanho = 0;
    int posAtributo = procurar(1, tamanho);
    // The attribute was found before the tag, so it belongs to another element and is searched
    // again from the tag on.
    if (posTag > 0 && posTag > posAtributo)
        posAtributo = procurar(posTag, tamanho);
    if (posAtributo == 0)
        return {};

    const std::string resto = trim(
        std::string_view(Grupo).substr(static_cast<std::size_t>(posAtributo - 1) + tamanho));
    // The quote that comes first encloses the value, so the other kind may appear inside it.
    const auto duplas = resto.find('"');
    const auto simples = resto.find('\'');
    char aspa = '"';
    if (simples != std::string::npos && (duplas == std::string::npos || simples < duplas))
        aspa = '\'';
    const auto abre = resto.find(aspa);
    if (abre == std::string::npos)
        return {};
    // Blanks after the opening quote are dropped. An empty value and one without a closing quote
    // both return empty text.
    const std::string depois = trim(std::string_view(resto).substr(abre + 1));
    const auto fecha = depois.find(aspa);
    if (fecha == std::string::npos || fecha == 0)
        return {};
    return DecodificarTextoXML(depois.substr(0, fecha));
}

int TLeitor::PosLast(const std::string &SubStr, const std::string &S)
{
    int ultimo = 0;
    int p = posicao(SubStr, S);
    while (p > 0) {
        ultimo = p;
        // Moves on by one character, so overlapping matches count: "aa" in "aaa" gives 2.
        p = posicao(SubStr, S, p + 1);
    }
    return ultimo;
}

void TLeitor::GroupStore()
{
    // Only Grupo is put on the stack, not FNivel: after a restore, fields come from the stored
    // group while rExtrai still cuts from the levels as they are.
    FGroup.push_back(Grupo);
}

void TLeitor::GroupRestore(bool ARemoveLast)
{
    // With nothing stored, the whole file becomes the group.
    if (FGroup.empty()) {
        Grupo = Arquivo;
        return;
    }
    Grupo = FGroup.back();
    // Leaving the entry on the stack allows the same group to be restored again, for instance
    // after each of several cuts.
    if (ARemoveLast)
        FGroup.pop_back();
}

} // namespace kd::nfe::xml
