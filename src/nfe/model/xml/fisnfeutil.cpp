#include "nfe/model/xml/fisnfeutil.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "platform/text/codepage.h"
#include "validators/tfisvalidador.h"

namespace kd::nfe::xml {

namespace detail {

std::string somenteNumeros(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    for (char c : texto)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

static bool espacoOuControle(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view aparado(std::string_view texto)
{
    size_t b = 0;
    size_t e = texto.size();
    while (b < e && espacoOuControle(texto[b]))
        ++b;
    while (e > b && espacoOuControle(texto[e - 1]))
        --e;
    return texto.substr(b, e - b);
}

std::string trim(std::string_view texto)
{
    return std::string(aparado(texto));
}

std::string upper(std::string_view texto)
{
    std::string out(texto);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int tamanhoUtf8(std::string_view texto)
{
    int n = 0;
    for (char c : texto)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

void substituirTodos(std::string &texto, std::string_view de, std::string_view para)
{
    if (de.empty())
        return;
    size_t pos = texto.find(de);
    while (pos != std::string::npos) {
        texto.replace(pos, de.size(), para);
        pos = texto.find(de, pos + para.size());
    }
}

static bool ascii(std::string_view texto)
{
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string paraWindows1252(const std::string &utf8)
{
    if (ascii(utf8))
        return utf8;
    return kd::text::toWindows1252(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))
        .toStdString();
}

std::string deWindows1252(const std::string &bytes)
{
    if (ascii(bytes))
        return bytes;
    return kd::text::fromWindows1252(QByteArray(bytes.data(), qsizetype(bytes.size())))
        .toUtf8()
        .toStdString();
}

} // namespace detail

using namespace detail;

namespace {

struct LinhaUF
{
    int codigo;
    const char *uf;
};

// In table order; the last two rows are the codes that read back as "DF".
constexpr std::array<LinhaUF, 29> tabelaUF = {{
    {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"}, {32, "ES"},
    {52, "GO"}, {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"}, {25, "PB"}, {41, "PR"},
    {26, "PE"}, {22, "PI"}, {33, "RJ"}, {24, "RN"}, {43, "RS"}, {11, "RO"}, {14, "RR"}, {42, "SC"},
    {35, "SP"}, {28, "SE"}, {17, "TO"}, {90, "DF"}, {91, "DF"},
}};

constexpr std::array<int, 240> tabelaPaises = {
    132,  175,  230,  310,  370,  400,  418,  434,  477,  531,  590,  639,  647,  655,  698,
    728,  736,  779,  809,  817,  833,  850,  876,  884,  906,  930,  973,  981,  1015, 1058,
    1082, 1112, 1155, 1198, 1279, 1376, 1414, 1457, 1490, 1504, 1508, 1511, 1538, 1546, 1589,
    1600, 1619, 1635, 1651, 1694, 1732, 1775, 1830, 1872, 1902, 1937, 1953, 1961, 1988, 1996,
    2291, 2321, 2356, 2399, 2402, 2437, 2445, 2453, 2461, 2470, 2496, 2518, 2534, 2550, 2593,
    2674, 2712, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050, 3093, 3131, 3174, 3255,
    3298, 3310, 3344, 3379, 3417, 3450, 3514, 3557, 3573, 3595, 3611, 3654, 3697, 3727, 3751,
    3794, 3832, 3867, 3913, 3964, 3999, 4030, 4111, 4200, 4235, 4260, 4278, 4316, 4340, 4383,
    4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 4723, 4740, 4766,
    4774, 4855, 4880, 4901, 4936, 4944, 4952, 4979, 4985, 4995, 5010, 5053, 5070, 5088, 5118,
    5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5452, 5487, 5517, 5568, 5665, 5738, 5754,
    5762, 5800, 5860, 5894, 5932, 5991, 6033, 6076, 6114, 6238, 6254, 6289, 6408, 6475, 6602,
    6653, 6700, 6750, 6769, 6777, 6781, 6858, 6874, 6904, 6912, 6955, 6971, 7005, 7056, 7102,
    7153, 7285, 7315, 7358, 7370, 7412, 7447, 7480, 7501, 7544, 7560, 7595, 7641, 7676, 7706,
    7722, 7765, 7803, 7820, 7838, 7889, 7919, 7951, 8001, 8052, 8109, 8150, 8206, 8230, 8249,
    8273, 8281, 8311, 8338, 8451, 8478, 8486, 8508, 8583, 8630, 8664, 8702, 8737, 8885, 8907};

// Item number times 100 plus sub-item, as ranges of the municipal service list.
constexpr std::pair<int, int> itensServico[] = {
    {101, 108},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 605},
    {701, 713},   {716, 722},   {801, 802},   {901, 903},   {1001, 1010}, {1101, 1104},
    {1201, 1217}, {1302, 1305}, {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706},
    {1708, 1724}, {1801, 1801}, {1901, 1901}, {2001, 2003}, {2101, 2101}, {2201, 2201},
    {2301, 2301}, {2401, 2401}, {2501, 2504}, {2601, 2601}, {2701, 2701}, {2801, 2801},
    {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201}, {3301, 3301}, {3401, 3401},
    {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001},
};

// Valid whatever their check digit; a code sharing their first six digits must be one of them.
constexpr std::array<int, 9> municipiosExcecao = {2201919, 2202251, 2201988, 2611533, 3117836,
                                                  3152131, 4305871, 5203939, 5203962};

constexpr std::array<long long, 20> codigosProibidos = {
    0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
    77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
    56789012, 67890123, 78901234, 89012345, 90123456, 1234567};

// The 44 digits of a key, or "" when there are not 44.
std::string digitosChave(const std::string &chave)
{
    std::string d = somenteNumeros(chave);
    return d.size() == 44 ? d : std::string();
}

int parteNumerica(const std::string &chave, size_t inicio, size_t tamanho)
{
    const std::string d = somenteNumeros(chave);
    if (inicio + tamanho > d.size())
        return 0;
    int valor = 0;
    const char *first = d.data() + inicio;
    auto [ptr, ec] = std::from_chars(first, first + tamanho, valor);
    return ec == std::errc() && ptr == first + tamanho ? valor : 0;
}

} // namespace

std::string CodigoParaUF(int codigo)
{
    for (const LinhaUF &linha : tabelaUF)
        if (linha.codigo == codigo)
            return linha.uf;
    return std::string();
}

int UFParaCodigo(const std::string &uf)
{
    if (uf == "EX" || !ValidarUF(uf))
        return 0;
    for (size_t i = 0; i < 27; ++i)
        if (uf == tabelaUF[i].uf)
            return tabelaUF[i].codigo;
    return 0;
}

bool ValidarCodigoUF(int codigo)
{
    return std::any_of(tabelaUF.begin(), tabelaUF.end(),
                       [codigo](const LinhaUF &l) { return l.codigo == codigo; });
}

bool ValidarUF(const std::string &uf)
{
    if (uf == "EX")
        return true;
    return std::any_of(tabelaUF.begin(), tabelaUF.begin() + 27,
                       [&uf](const LinhaUF &l) { return uf == l.uf; });
}

bool ValidarCodigoMunicipio(int codigo)
{
    if (codigo == 9999999)
        return true;
    for (int excecao : municipiosExcecao)
        if (codigo / 10 == excecao / 10)
            return std::find(municipiosExcecao.begin(), municipiosExcecao.end(), codigo)
                   != municipiosExcecao.end();
    if (codigo < 1000000 || codigo > 9999999)
        return false;
    const std::string d = std::to_string(codigo);
    if (!ValidarCodigoUF(std::stoi(d.substr(0, 2))) || d.substr(2, 4) == "0000")
        return false;
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        const int produto = (d[size_t(i)] - '0') * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int s = soma % 10;
    const int digito = s == 0 ? 0 : 10 - s;
    return digito == d[6] - '0';
}

int ValidarCodigoPais(int codigo)
{
    const int quatro = std::abs(codigo) % 10000;
    if (std::find(tabelaPaises.begin(), tabelaPaises.end(), quatro) != tabelaPaises.end())
        return 1;
    const int d1 = quatro / 1000, d2 = quatro / 100 % 10, d3 = quatro / 10 % 10;
    const int r = (d1 * 4 + d2 * 3 + d3 * 2) % 11;
    const int digito = r <= 1 ? 0 : 11 - r;
    return digito == quatro % 10 ? 0 : -1;
}

bool ValidarItemListaServico(int codigo)
{
    return std::any_of(
        std::begin(itensServico), std::end(itensServico),
        [codigo](const auto &faixa) { return codigo >= faixa.first && codigo <= faixa.second; });
}

bool ValidarModeloReferenciado(int modelo, double versao)
{
    if (versao >= 4.00 - 1e-9)
        return modelo == 1 || modelo == 2;
    return modelo == 1;
}

bool ValidarAnoMes(const std::string &texto)
{
    if (texto.size() != 4 || !TextoNumerico(texto))
        return false;
    const int mes = (texto[2] - '0') * 10 + (texto[3] - '0');
    return mes >= 1 && mes <= 12;
}

bool TextoNumerico(std::string_view texto)
{
    return !texto.empty()
           && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool InscricaoSUFRAMAValida(const std::string &texto)
{
    const std::string d = somenteNumeros(texto);
    if (d.size() < 9)
        return false;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (d[size_t(i)] - '0') * (9 - i);
    int digito = 11 - soma % 11;
    if (digito > 9)
        digito = 0;
    return digito == d[8] - '0';
}

bool CNPJValido(const std::string &texto)
{
    return validators::ValidarCNPJ(texto).empty();
}

bool CPFValido(const std::string &texto)
{
    return validators::ValidarCPF(texto).empty();
}

bool CNPJouCPFValido(const std::string &texto)
{
    return validators::ValidarCNPJouCPF(texto).empty();
}

bool GTINValido(const std::string &texto)
{
    return validators::ValidarGTIN(texto).empty();
}

bool PrefixoGTINValido(const std::string &texto)
{
    return validators::ValidarPrefixoGTIN(texto).empty();
}

bool InscricaoEstadualValida(const std::string &ie, const std::string &uf)
{
    return validators::ValidarIE(ie, uf).empty();
}

DigitoChave CalcularDigitoChave(const std::string &chave)
{
    const std::string d = somenteNumeros(chave);
    DigitoChave result;
    int soma = 0;
    int peso = 2;
    const size_t n = std::min<size_t>(d.size(), 43);
    for (size_t i = n; i-- > 0;) {
        soma += (d[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    result.digito = r <= 1 ? 0 : 11 - r;
    result.ok = d.size() == 43;
    return result;
}

bool ValidarChaveAcesso(const std::string &chave)
{
    const std::string d = digitosChave(chave);
    if (d.empty())
        return false;
    const DigitoChave dv = CalcularDigitoChave(d.substr(0, 43));
    if (!dv.ok || dv.digito != d[43] - '0')
        return false;
    if (!ValidarCodigoUF(std::stoi(d.substr(0, 2))) || !ValidarAnoMes(d.substr(2, 4)))
        return false;
    const std::string doc = CNPJCPFDaChave(d);
    return doc.size() == 11 ? CPFValido(doc) : CNPJValido(doc);
}

std::string ModeloDaChave(const std::string &chave)
{
    const std::string d = digitosChave(chave);
    return d.empty() ? std::string() : d.substr(20, 2);
}

int UFDaChave(const std::string &chave)
{
    return parteNumerica(chave, 0, 2);
}

int SerieDaChave(const std::string &chave)
{
    if (ModeloDaChave(chave) == "59")
        return parteNumerica(chave, 22, 9);
    return parteNumerica(chave, 22, 3);
}

int CodigoNumericoDaChave(const std::string &chave)
{
    if (ModeloDaChave(chave) == "59")
        return parteNumerica(chave, 37, 6);
    return parteNumerica(chave, 35, 8);
}

int TipoEmissaoDaChave(const std::string &chave)
{
    if (ModeloDaChave(chave) == "59")
        return 0;
    return parteNumerica(chave, 34, 1);
}

int DigitoDaChave(const std::string &chave)
{
    const std::string d = somenteNumeros(chave);
    return d.empty() ? 0 : d.back() - '0';
}

std::string CNPJCPFDaChave(const std::string &chave)
{
    const std::string d = digitosChave(chave);
    if (d.empty())
        return std::string();
    const std::string modelo = d.substr(20, 2);
    const int serie = std::stoi(d.substr(22, 3));
    const bool cpf = ((modelo == "55" || modelo == "65") && serie >= 910 && serie <= 969)
                     || (modelo == "58" && serie >= 920 && serie <= 969);
    return cpf ? d.substr(9, 11) : d.substr(6, 14);
}

bool CodigoNumericoPermitido(long long codigo, long long numero)
{
    return codigo != numero
           && std::find(codigosProibidos.begin(), codigosProibidos.end(), codigo)
                  == codigosProibidos.end();
}

std::string ZerosAEsquerda(long long valor, int largura)
{
    std::string texto = std::to_string(valor);
    if (largura <= 0)
        return std::string();
    if (int(texto.size()) > largura)
        return texto.substr(texto.size() - size_t(largura));
    return std::string(size_t(largura) - texto.size(), '0') + texto;
}

std::string DataHoraParaXML(DateTime momento)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", momento.year(),
                  momento.month(), momento.day(), momento.hour(), momento.minute(),
                  momento.second());
    return buffer;
}

namespace {

// The plain letter of each Windows-1252 letter from 192 to 255.
constexpr std::string_view semAcento
    = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

void retirarAcentos(std::string &bytes)
{
    for (char &c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 192)
            c = semAcento[b - 192];
        else if ((b < 32 || b > 126) && b != 8 && b != '\n' && b != '\r')
            c = ' ';
    }
}

std::string escapar(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string substituirQuebras(const std::string &texto, const std::string &separador)
{
    std::string out;
    out.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r') {
            if (i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
            out += separador;
        } else if (c == '\n') {
            out += separador;
        } else {
            out += c;
        }
    }
    return out;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// "&#x...;" references: a valid one is one Unicode character; one whose digits are not
// hexadecimal (or name no character) leaves its digits.
std::string decodificarHexa(const std::string &texto)
{
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t inicio = texto.find("&#x", pos);
        if (inicio == std::string::npos)
            break;
        const size_t fim = texto.find(';', inicio + 3);
        if (fim == std::string::npos)
            break;
        out.append(texto, pos, inicio - pos);
        const std::string digitos = texto.substr(inicio + 3, fim - inicio - 3);
        unsigned long cp = 0;
        const char *first = digitos.data();
        const char *last = first + digitos.size();
        auto [ptr, ec] = std::from_chars(first, last, cp, 16);
        const bool valido = !digitos.empty() && ec == std::errc() && ptr == last && cp > 0
                            && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valido)
            appendUtf8(out, char32_t(cp));
        else
            out += digitos;
        pos = fim + 1;
    }
    out.append(texto, pos, std::string::npos);
    return out;
}

// Most fields are plain printable ASCII with nothing to escape, collapse or trim: they pass
// unchanged, and the writer skips the copies of the full filter.
bool textoLimpo(const std::string &texto, bool retirarEspacos)
{
    if (texto.empty())
        return true;
    const char *p = texto.data();
    const char *fim = p + texto.size();
    if (*p == ' ' || fim[-1] == ' ')
        return false;
    for (char anterior = 0; p != fim; anterior = *p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 126 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\''
            || (retirarEspacos && c == ' ' && anterior == ' '))
            return false;
    }
    return true;
}

} // namespace

std::string FiltrarTextoXML(bool retirarEspacos, const std::string &texto, bool retirarAcentosOn,
                            bool substituirQuebrasLinha, const std::string &quebraDeLinha)
{
    if (textoLimpo(texto, retirarEspacos))
        return texto;
    std::string bytes = paraWindows1252(texto);
    if (retirarAcentosOn)
        retirarAcentos(bytes);
    std::string out = escapar(bytes);
    if (retirarEspacos) {
        std::string colapsado;
        colapsado.reserve(out.size());
        for (char c : out)
            if (!(c == ' ' && !colapsado.empty() && colapsado.back() == ' '))
                colapsado += c;
        out.swap(colapsado);
    }
    if (substituirQuebrasLinha && !trim(out).empty()) {
        const bool separadorLF = quebraDeLinha == "\n";
        out = substituirQuebras(out, separadorLF ? std::string("\n") : quebraDeLinha);
    }
    return deWindows1252(trim(out));
}

std::string DecodificarTextoXML(const std::string &texto)
{
    // Most fields hold neither an entity nor a CDATA section: nothing to replace.
    if (texto.find_first_of("&<") == std::string::npos)
        return trim(texto);
    std::string out = texto;
    const size_t cdata = out.find("<![CDATA[");
    if (cdata != std::string::npos) {
        out.erase(cdata, 9);
        const size_t fim = out.find("]]>");
        if (fim != std::string::npos)
            out.erase(fim, 3);
        return trim(out);
    }
    substituirTodos(out, "&lt;", "<");
    substituirTodos(out, "&gt;", ">");
    substituirTodos(out, "&quot;", "\"");
    substituirTodos(out, "&#39;", "'");
    substituirTodos(out, "&apos;", "'");
    out = decodificarHexa(out);
    substituirTodos(out, "&amp;", "&");
    return trim(out);
}

bool TagNaLista(std::string_view tag, std::string_view lista)
{
    size_t inicio = lista.find('|');
    while (inicio != std::string_view::npos) {
        const size_t fim = lista.find('|', inicio + 1);
        if (fim == std::string_view::npos)
            return false;
        const std::string_view item = lista.substr(inicio + 1, fim - inicio - 1);
        if (!item.empty() && tag.substr(0, item.size()) == item)
            return true;
        inicio = fim;
    }
    return false;
}

int PosicaoAPartirDe(std::string_view procurado, std::string_view texto, int inicio)
{
    if (procurado.empty())
        return 0;
    const size_t pos = texto.find(procurado, size_t(std::max(inicio, 1) - 1));
    return pos == std::string_view::npos ? 0 : int(pos) + 1;
}

int detail::decimaisDoTipo(codes::TnfeTipoCampo tipo)
{
    using codes::TnfeTipoCampo;
    switch (tipo) {
    case TnfeTipoCampo::tcDe2:
        return 2;
    case TnfeTipoCampo::tcDe3:
        return 3;
    case TnfeTipoCampo::tcDe4:
        return 4;
    case TnfeTipoCampo::tcDe5:
        return 5;
    case TnfeTipoCampo::tcDe6:
        return 6;
    case TnfeTipoCampo::tcDe7:
        return 7;
    case TnfeTipoCampo::tcDe8:
        return 8;
    case TnfeTipoCampo::tcDe10:
        return 10;
    default:
        return -1;
    }
}

} // namespace kd::nfe::xml
