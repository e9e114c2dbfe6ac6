/*
 * Builds and checks fiscal identifiers, cuts pieces out of XML by plain text search, and looks up
 * municipalities. GerarChaveAcesso joins fixed-width parts and draws its numeric code from
 * GerarCodigoNumerico when none is given; the draws share one locked generator. The look-up
 * functions go through InstanciaIBGE, which sets the file path of a single TFisIBGE, and that
 * object loads the file lazily at the next search. Its public methods take the lock, while
 * carregar expects it to be held already.
 */
#include "nfe/model/xml/fisdfeutil.h"

#include <QString>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "platform/os/paths.h"
#include "validators/tfiscalcdigito.h"

namespace kd::nfe::xml {

using namespace detail;

namespace {

// Decimal digits of the value, zero-filled on the left to the width; a longer value keeps
// its first digits.
std::string larguraFixa(long long valor, size_t largura)
{
    std::string texto = std::to_string(valor < 0 ? -valor : valor);
    if (texto.size() >= largura)
        return texto.substr(0, largura);
    return std::string(largura - texto.size(), '0') + texto;
}

std::chrono::year_month_day hojePeloRelogio()
{
    // The day is taken from the system clock in UTC, without a time zone conversion.
    return std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

std::mt19937 &gerador()
{
    // Initialising the static is thread-safe, but drawing from the engine is not, so callers must
    // hold mutexGerador while they use it.
    static std::mt19937 instancia(static_cast<std::mt19937::result_type>(
        std::random_device{}()
        ^ static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    return instancia;
}

std::mutex &mutexGerador()
{
    static std::mutex m;
    return m;
}

std::string minusculas(std::string texto)
{
    // Only ASCII letters change, byte for byte, so the result has the same length and a position
    // found in it is valid in the original text too.
    for (char &c : texto)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return texto;
}

// The content of the first element of that name, compared without regard to case, with or
// without a namespace prefix.
bool conteudoDoElemento(const std::string &xml, const std::string &elemento, std::string &out)
{
    // Searching is done in the lowered copy and cutting in the original, which keeps the content's
    // own case.
    const std::string baixo = minusculas(xml);
    const std::string nome = minusculas(elemento);
    size_t pos = 0;
    while ((pos = baixo.find('<', pos)) != std::string::npos) {
        size_t n = pos + 1;
        // For a closing tag this stops at once on the slash, giving an empty name that does not
        // match.
        size_t fimNome = n;
        while (fimNome < baixo.size() && baixo[fimNome] != '>' && baixo[fimNome] != '/'
               && !std::isspace(static_cast<unsigned char>(baixo[fimNome])))
            ++fimNome;
        std::string qualificado = baixo.substr(n, fimNome - n);
        const size_t doisPontos = qualificado.find(':');
        // Only the part after the prefix is compared: nfe:infNFe is matched as infnfe.
        const std::string local = doisPontos == std::string::npos
                                      ? qualificado
                                      : qualificado.substr(doisPontos + 1);
        if (local == nome) {
            const size_t fimTag = baixo.find('>', fimNome);
            if (fimTag == std::string::npos)
                return false;
            // A self-closing element counts as found, with empty content.
            if (baixo[fimTag - 1] == '/') {
                out.clear();
                return true;
            }
            // The closing tag is sought with the same prefix as the opening one.
            const size_t fechamento = baixo.find("</" + qualificado + ">", fimTag);
            if (fechamento == std::string::npos)
                return false;
            out = xml.substr(fimTag + 1, fechamento - fimTag - 1);
            return true;
        }
        pos = n;
    }
    return false;
}

std::string normalizarNome(const std::string &nome)
{
    // Both the searched name and the names of the list pass through here, so they are compared in
    // the same form.
    return upper(FiltrarTextoXML(true, nome, true, false));
}

} // namespace

std::string GerarChaveAcesso(int codigoUF, DateTime emissao, const std::string &cnpjcpf, int serie,
                             int numero, int tipoEmissao, int codigoNumerico, int modelo)
{
    // A positive code is used as given. Zero cannot be requested directly, since it means "draw
    // one"; -2 or less is the way to get 00000000.
    if (codigoNumerico == 0 || codigoNumerico == -1)
        codigoNumerico = GerarCodigoNumerico(numero);
    else if (codigoNumerico <= -2)
        codigoNumerico = 0;
    std::string documento = somenteNumeros(cnpjcpf);
    // An 11-digit CPF gets three zeros in front to fill the 14 places.
    documento = documento.size() >= 14 ? documento.substr(0, 14)
                                       : std::string(14 - documento.size(), '0') + documento;
    std::string chave = larguraFixa(codigoUF, 2) + larguraFixa(emissao.year() % 100, 2)
                        + larguraFixa(emissao.month(), 2) + documento + larguraFixa(modelo, 2)
                        + larguraFixa(serie, 3) + larguraFixa(numero, 9)
                        + larguraFixa(tipoEmissao, 1) + larguraFixa(codigoNumerico, 8);
    // The parts make 2 + 2 + 2 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, and the check digit computed
    // over them is the 44th.
    return chave + validators::Modulo11(chave, 2, 9);
}

int GerarCodigoNumerico(int numero)
{
    // The upper limit keeps the code within the eight places it has in the key.
    std::uniform_int_distribution<int> faixa(0, 99'999'998);
    // Held for the whole loop, because each retry advances the shared generator.
    std::lock_guard lock(mutexGerador());
    int codigo = 0;
    do
        codigo = faixa(gerador());
    while (!CodigoNumericoPermitido(codigo, numero));
    return codigo;
}

std::string FormatarChaveAcesso(const std::string &chave)
{
    const std::string d = somenteNumeros(chave);
    std::string out;
    // A 44-digit key becomes 11 groups with 10 blanks, 54 characters. A last group shorter than
    // four digits is taken as it is.
    for (size_t i = 0; i < d.size(); i += 4) {
        if (i > 0)
            out += ' ';
        out += d.substr(i, 4);
    }
    return out;
}

std::string FormatarNumeroDocumentoFiscal(const std::string &numero)
{
    std::string t = trim(numero);
    // Padding or cutting to exactly nine characters is what makes the three fixed cuts below
    // valid. The text is only trimmed; other characters are not filtered out.
    t = t.size() >= 9 ? t.substr(0, 9) : std::string(9 - t.size(), '0') + t;
    return t.substr(0, 3) + "." + t.substr(3, 3) + "." + t.substr(6, 3);
}

bool ValidarNumeroRE(const std::string &numero)
{
    return ValidarNumeroRE(numero, hojePeloRelogio());
}

bool ValidarNumeroRE(const std::string &numero, std::chrono::year_month_day hoje)
{
    // The number is optional: blank or twelve zeros counts as valid.
    if (numero.empty() || numero == "000000000000")
        return true;
    // Length and digits are settled first, so the conversions below have digits to work on.
    if (numero.size() != 12 || !TextoNumerico(numero))
        return false;
    // The first two digits are the year and the last three a sequence. With today in 2024,
    // 240123456001 gives year 24 and sequence 1 and passes; the same number ending in 000 fails.
    const int ano = std::stoi(numero.substr(0, 2));
    const int atual = int(hoje.year()) % 100;
    const int sequencia = std::stoi(numero.substr(9, 3));
    return ano >= atual - 1 && ano <= atual + 1 && sequencia >= 1 && sequencia <= 999;
}

bool ValidarNumeroDrawback(const std::string &numero)
{
    return ValidarNumeroDrawback(numero, hojePeloRelogio());
}

bool ValidarNumeroDrawback(const std::string &numero, std::chrono::year_month_day hoje)
{
    std::string d = somenteNumeros(numero);
    // Eleven digits mean a four-digit year, whose century is dropped: 20240000123 becomes
    // 240000123.
    if (d.size() == 11)
        d.erase(0, 2);
    if (d.size() != 9)
        return false;
    const int ano = std::stoi(d.substr(0, 2));
    const int atual = int(hoje.year()) % 100;
    // The year may differ by up to two, and the ninth digit must be the check digit of the first
    // eight.
    return ano >= atual - 2 && ano <= atual + 2
           && validators::Modulo11(d.substr(0, 8), 2, 9) == d.substr(8, 1);
}

bool ValidarNumeroRECOPI(const std::string &numero)
{
    const std::string d = somenteNumeros(numero);
    if (d.size() != 20)
        return false;
    // There are two chained check digits: the 19th covers the first 18 digits, and the 20th covers
    // the first 19, including the other check digit.
    return validators::Modulo11(d.substr(0, 18), 1, 18) == d.substr(18, 1)
           && validators::Modulo11(d.substr(0, 19), 1, 19) == d.substr(19, 1);
}

bool ValidarNVE(const std::string &codigo)
{
    if (codigo.size() != 6)
        return false;
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // Two letters and four digits, as in AB1234; the length test above makes the indexing valid.
    return letra(codigo[0]) && letra(codigo[1]) && TextoNumerico(codigo.substr(2));
}

std::string ObterURIReferencia(const std::string &xml, const std::string &elemento,
                               const std::string &atributo)
{
    const std::string nomeAtributo = atributo.empty() ? std::string("Id") : atributo;
    size_t inicio = 0;
    if (!elemento.empty()) {
        // An absent element or attribute gives an empty result; only a value lacking its double
        // quotes raises.
        inicio = xml.find("<" + elemento);
        if (inicio == std::string::npos)
            return std::string();
    }
    const size_t pos = xml.find(nomeAtributo + "=", inicio);
    if (pos == std::string::npos)
        return std::string();
    // The search starts just after the equals sign, so Id="NFe35" gives NFe35.
    const size_t abre = xml.find('"', pos + nomeAtributo.size() + 1);
    if (abre == std::string::npos)
        throw EFisDFeException("Não encontrei inicio do URI: aspas inicial");
    const size_t fecha = xml.find('"', abre + 1);
    if (fecha == std::string::npos)
        throw EFisDFeException("Não encontrei inicio do URI: aspas final");
    return xml.substr(abre + 1, fecha - abre - 1);
}

std::string ExtrairGrupoXML(const std::string &xml, const std::string &elemento,
                            const std::string &nameSpace)
{
    std::string declaracao;
    std::string corpo = xml;
    const size_t decl = xml.find("<?");
    // The declaration is taken out of the body before the search and put back in front of the
    // result, so it comes first even when the group was deep inside the input.
    if (decl != std::string::npos) {
        const size_t fim = xml.find("?>", decl);
        if (fim != std::string::npos) {
            declaracao = xml.substr(decl, fim + 2 - decl);
            corpo = xml.substr(0, decl) + xml.substr(fim + 2);
        }
    }
    std::string result;
    const std::string abre = "<" + elemento + " xmlns";
    const std::string fecha = "</" + elemento + ">";
    const size_t inicio = corpo.find(abre);
    const size_t fim = inicio == std::string::npos ? std::string::npos : corpo.find(fecha, inicio);
    std::string conteudo;
    // With xmlns directly after the name, the group is copied unchanged. Otherwise the looser
    // search is used, and the opening tag is rebuilt with the name as passed and nameSpace as its
    // only attribute.
    if (fim != std::string::npos)
        result = corpo.substr(inicio, fim + fecha.size() - inicio);
    else if (conteudoDoElemento(corpo, elemento, conteudo))
        result = "<" + elemento + " xmlns=\"" + nameSpace + "\">" + conteudo + fecha;
    // A declaration is not returned on its own when the element was not found.
    return result.empty() ? result : declaracao + result;
}

std::string CalcularHashCSRT(const std::string &csrt, const std::string &chave)
{
    // The hash depends on the encoding: an accented letter must count as its one Windows-1252
    // byte, not as two UTF-8 bytes.
    const std::string bytes = paraWindows1252(csrt + chave);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &tamanho, EVP_sha1(), nullptr) != 1)
        return std::string();
    // Base64 turns every 3 bytes, or a remainder, into 4 characters, and the encoder adds a
    // terminating zero, hence the extra byte. The 20 bytes of SHA-1 give 28 characters, the length
    // returned without that zero.
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(base64, digest, int(tamanho));
    return std::string(reinterpret_cast<const char *>(base64), size_t(n));
}

std::string TFisIBGE::CacheArquivo() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheArquivo;
}

void TFisIBGE::setCacheArquivo(const std::string &caminho)
{
    std::lock_guard lock(m_mutex);
    m_cacheArquivo = caminho;
}

void TFisIBGE::carregar()
{
    // The caller must hold m_mutex. The list is reread only when the path differs from the one
    // last loaded, so changes to the file under the same path are not noticed.
    if (m_lido && m_carregado == m_cacheArquivo)
        return;
    m_municipios.clear();
    m_carregado = m_cacheArquivo;
    // Set before opening: a file that cannot be opened leaves an empty list and is not tried again
    // until the path changes.
    m_lido = true;
    std::ifstream arquivo(m_cacheArquivo, std::ios::binary);
    std::string linha;
    while (std::getline(arquivo, linha)) {
        const size_t p1 = linha.find(';');
        // In 3550308;SP;São Paulo the separators are at 7 and 10, and the name runs to the end of
        // the line. Lines with fewer than two separators are skipped.
        const size_t p2 = p1 == std::string::npos ? p1 : linha.find(';', p1 + 1);
        if (p2 == std::string::npos)
            continue;
        const std::string codigo = trim(linha.substr(0, p1));
        // Nine digits at most fit an int, so the conversion below cannot overflow.
        if (!TextoNumerico(codigo) || codigo.size() > 9)
            continue;
        m_municipios.push_back({std::stoi(codigo), trim(linha.substr(p1 + 1, p2 - p1 - 1)),
                                trim(linha.substr(p2 + 1))});
    }
}

bool TFisIBGE::BuscarPorCodigo(int codigo, Municipio &achado)
{
    std::lock_guard lock(m_mutex);
    carregar();
    for (const Municipio &m : m_municipios)
        if (m.codigo == codigo) {
            // A copy is handed out under the lock, because a later reload clears the list.
            achado = m;
            return true;
        }
    return false;
}

bool TFisIBGE::BuscarPorNome(const std::string &nome, const std::string &uf, Municipio &achado)
{
    const std::string procurado = normalizarNome(nome);
    const std::string ufProcurada = upper(trim(uf));
    // An empty name would be a prefix of every municipality, so it is refused before the search.
    if (procurado.empty())
        return false;
    std::lock_guard lock(m_mutex);
    carregar();
    // This pointer into the list stays valid because the lock is held until the copy at the end.
    const Municipio *inicioIgual = nullptr;
    for (const Municipio &m : m_municipios) {
        if (!ufProcurada.empty() && upper(m.uf) != ufProcurada)
            continue;
        const std::string nomeLista = normalizarNome(m.nome);
        if (nomeLista == procurado) {
            achado = m;
            return true;
        }
        // Only the first partial match is remembered, and the loop goes on because a whole name
        // further down takes precedence.
        if (!inicioIgual && nomeLista.compare(0, procurado.size(), procurado) == 0)
            inicioIgual = &m;
    }
    if (!inicioIgual)
        return false;
    achado = *inicioIgual;
    return true;
}

TFisIBGE &InstanciaIBGE(const std::string &pasta)
{
    static TFisIBGE instancia;
    std::string base = pasta.empty() ? kd::os::sDiretorioAplicacao().toStdString() : pasta;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // The file name already set is kept and only its folder replaced: with /a/list.txt set and
    // folder /b, the path becomes /b/list.txt. An unchanged path does not trigger a reload.
    std::string arquivo = instancia.CacheArquivo();
    const size_t barra = arquivo.find_last_of('/');
    arquivo = barra == std::string::npos ? arquivo : arquivo.substr(barra + 1);
    instancia.setCacheArquivo(base + (arquivo.empty() ? std::string("FisIBGE.txt") : arquivo));
    return instancia;
}

std::string ObterNomeMunicipio(const std::string &, int codigo, const std::string &pasta)
{
    TFisIBGE::Municipio m;
    // The state argument is ignored, since the code alone selects the municipality. An unknown
    // code gives an empty name.
    return InstanciaIBGE(pasta).BuscarPorCodigo(codigo, m) ? m.nome : std::string();
}

int ObterCodigoMunicipio(const std::string &nome, const std::string &uf, const std::string &pasta)
{
    TFisIBGE::Municipio m;
    // Zero stands for not found.
    return InstanciaIBGE(pasta).BuscarPorNome(nome, uf, m) ? m.codigo : 0;
}

} // namespace kd::nfe::xml
