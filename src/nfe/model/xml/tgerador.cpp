/*
 * Builds the XML text of a document tag by tag and, when LayoutArquivoTXT holds template lines,
 * fills copies of those lines with the same values. wGrupo opens and closes groups, keeping
 * TagNivel (the path quoted in alerts), IDNivel (the template lines now being filled) and the
 * indentation level; wCampo formats one value by its type, checks its size and appends it.
 * TGeradorValor and the helpers below turn the caller's value into text without going through
 * locale settings. A group has to be opened before its fields, since the alerts and the TXT depend
 * on that state. gtAjustarRegistros runs once after the last field, and SalvarArquivo writes the
 * result.
 */
#include "nfe/model/xml/tgerador.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "nfe/model/xml/fisnfeutil.h"

namespace kd::nfe::xml {

using namespace detail;

namespace {

// wCampo compares its alert with this text to decide whether to quote the value, so it must stay
// different from the other messages.
const std::string nenhumValor = "Nenhum valor informado";
const std::string conteudoInvalido = "Conteúdo inválido";
const std::string menorQueMinimo = "Tamanho menor que o mínimo permitido";
const std::string maiorQueMaximo = "Tamanho maior que o máximo permitido";
const std::string trema = "\xC2\xA8"; // "¨", the placeholder mark of the TXT templates

// The remainder keeps the result to two digits whatever comes in: 7 gives "07", 2024 gives "24".
std::string doisDigitos(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::string quatroDigitos(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04d", v % 10000);
    return b;
}

// Shortest text that reads back as the same double, in fixed notation so that no exponent reaches
// the digit handling of arredondarTexto. Infinity and NaN become "0".
std::string textoDouble(double v)
{
    if (!std::isfinite(v))
        return "0";
    // The longest finite double in fixed notation, a tiny one with over 300 zeros after the point,
    // stays under 400 characters.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

// "123.4567" rounded half away from zero to the decimals, the sign kept apart.
std::string arredondarTexto(const std::string &texto, int decimais, char separador)
{
    // The sign comes off first so that rounding works on the magnitude, which is what makes halves
    // go away from zero on both sides. decimais must not be negative.
    bool negativo = !texto.empty() && texto[0] == '-';
    std::string corpo = negativo ? texto.substr(1) : texto;
    const size_t ponto = corpo.find('.');
    std::string inteiro = ponto == std::string::npos ? corpo : corpo.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : corpo.substr(ponto + 1);
    if (inteiro.empty())
        inteiro = "0";
    // Decided before the resize below cuts off the digit it looks at. For "2.675" with 2 decimals
    // the third digit is '5', so the kept digits "267" go up to "268" and give "2.68".
    const bool sobe = int(fracao.size()) > decimais && fracao[size_t(decimais)] >= '5';
    fracao.resize(size_t(decimais), '0');
    std::string digitos = inteiro + fracao;
    // Adds one to the last kept digit and carries leftwards through nines. "9.995" with 2 decimals
    // keeps "999", which turns to "000" and gains a leading 1: "1000", read as "10.00".
    if (sobe) {
        size_t i = digitos.size();
        for (;;) {
            if (i == 0) {
                digitos.insert(digitos.begin(), '1');
                break;
            }
            --i;
            if (digitos[i] == '9') {
                digitos[i] = '0';
            } else {
                ++digitos[i];
                break;
            }
        }
    }
    // Counted from the right, because a carry may have added a digit to the integer part.
    const size_t nInteiro = digitos.size() - size_t(decimais);
    std::string out = digitos.substr(0, nInteiro);
    if (decimais > 0)
        out += separador + digitos.substr(nInteiro);
    // The sign returns only if some digit is not zero, so "-0.004" with 2 decimals gives "0.00"
    // and not "-0.00".
    if (negativo && digitos.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

// Formats from the stored units, four decimals each, with no floating point. With fewer than 4
// decimals it rounds half away from zero; with more it appends zeros.
std::string textoDecimal4(Decimal4 valor, int decimais, char separador)
{
    const std::int64_t units = valor.units();
    const bool negativo = units < 0;
    // Negating the smallest 64-bit integer would overflow, so one is added before the negation and
    // given back in unsigned arithmetic.
    const std::uint64_t abs = negativo ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    std::uint64_t inteiro = 0;
    std::string fracao;
    if (decimais < 4) {
        std::uint64_t divisor = 1;
        for (int i = decimais; i < 4; ++i)
            divisor *= 10;
        std::uint64_t escala = 1;
        for (int i = 0; i < decimais; ++i)
            escala *= 10;
        // Adding half the divisor before dividing rounds the magnitude. 2.6750 is 26750 units;
        // with 2 decimals the divisor is 100, (26750 + 50) / 100 is 268, and the scale of 100
        // splits it into 2 and 68.
        const std::uint64_t q = (abs + divisor / 2) / divisor;
        inteiro = q / escala;
        if (decimais > 0) {
            fracao = std::to_string(q % escala);
            // The remainder loses its leading zeros as a number: 1.05 leaves 5, which must become
            // "05".
            fracao.insert(0, size_t(decimais) - fracao.size(), '0');
        }
    } else {
        inteiro = abs / std::uint64_t(Decimal4::Scale);
        fracao = std::to_string(abs % std::uint64_t(Decimal4::Scale));
        fracao.insert(0, 4 - fracao.size(), '0');
        fracao.append(size_t(decimais - 4), '0');
    }
    std::string out = std::to_string(inteiro);
    if (decimais > 0)
        out += separador + fracao;
    if (negativo && out.find_first_not_of(std::string("0") + separador) != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

// Accepts a comma or a point as decimal mark, but no thousands separator: "1.234,56" becomes
// "1.234.56" and is refused, since the whole text has to be consumed. When it returns false, valor
// may already hold the part that was read, so callers must not use it.
bool lerDouble(const std::string &texto, double &valor)
{
    std::string t = trim(texto);
    for (char &c : t)
        if (c == ',')
            c = '.';
    // std::from_chars takes a minus sign but no plus sign.
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    // from_chars also reads words such as "inf" and "nan", which the final isfinite check turns
    // away.
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), valor);
    return ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(valor);
}

// Zero-filled on the left to the width, after a minus sign.
std::string preencherZeros(std::string texto, int largura)
{
    const int tamanho = tamanhoUtf8(texto);
    if (tamanho >= largura)
        return texto;
    // The sign counts towards the width, so "-5" filled to 4 gives "-005". A text already at or
    // over the width is never cut.
    const size_t onde = (!texto.empty() && texto[0] == '-') ? 1 : 0;
    texto.insert(onde, size_t(largura - tamanho), '0');
    return texto;
}

// Whether the value, read as a number, is zero and whether it is integral.
struct LeituraNumero
{
    bool zero = true;
    bool integral = true;
    bool numero = false;
};

// Tells wCampo whether a numeric field is empty (zero) and whether its decimals can be dropped. An
// integer and a bool keep the default integral = true; a value with no numeric reading, such as a
// date, counts as an integral zero with numero false.
LeituraNumero lerNumero(const TGeradorValor &valor)
{
    LeituraNumero r;
    const auto &v = valor.valor();
    if (const auto *d = std::get_if<Decimal4>(&v)) {
        r.numero = true;
        r.zero = d->isZero();
        r.integral = d->units() % Decimal4::Scale == 0;
    } else if (const auto *i = std::get_if<std::int64_t>(&v)) {
        r.numero = true;
        r.zero = *i == 0;
    } else if (const auto *b = std::get_if<bool>(&v)) {
        r.numero = true;
        r.zero = !*b;
    } else {
        double x = 0;
        if (const auto *f = std::get_if<double>(&v)) {
            x = *f;
            r.numero = std::isfinite(x);
        } else if (const auto *s = std::get_if<std::string>(&v)) {
            r.numero = lerDouble(*s, x);
        }
        // Discards whatever a failed lerDouble left in x.
        if (!r.numero)
            x = 0;
        r.zero = x == 0;
        r.integral = std::trunc(x) == x;
    }
    return r;
}

} // namespace

std::string TGeradorValor::texto() const
{
    struct Visitor
    {
        std::string operator()(std::monostate) const { return std::string(); }
        std::string operator()(const std::string &s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(Decimal4 d) const
        {
            std::string t = d.toString(4);
            // Stripping stops at the point, which protects the zeros of the integer part:
            // "100.0000" becomes "100." and then "100".
            while (t.back() == '0')
                t.pop_back();
            if (t.back() == '.')
                t.pop_back();
            return t;
        }
        std::string operator()(double d) const
        {
            std::string t = textoDouble(d);
            return t;
        }
        std::string operator()(DateTime d) const
        {
            if (d.isNull())
                return std::string();
            return doisDigitos(d.day()) + "/" + doisDigitos(d.month()) + "/"
                   + quatroDigitos(d.year()) + " " + doisDigitos(d.hour()) + ":"
                   + doisDigitos(d.minute()) + ":" + doisDigitos(d.second());
        }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Visitor{}, m_valor);
}

// Whole-number reading of the value; Decimal4 and double are rounded half away from zero, while a
// date or an unset value gives false. On false, valor may have been changed.
bool TGeradorValor::paraInteiro(std::int64_t &valor) const
{
    if (const auto *i = std::get_if<std::int64_t>(&m_valor)) {
        valor = *i;
        return true;
    }
    if (const auto *b = std::get_if<bool>(&m_valor)) {
        valor = *b ? 1 : 0;
        return true;
    }
    if (const auto *d = std::get_if<Decimal4>(&m_valor)) {
        const std::int64_t u = d->units();
        // Integer division truncates towards zero, so half a unit is added on the side of the
        // sign: 2.5 is 25000 units, plus 5000 gives 3, and -2.5 gives -3.
        valor = (u >= 0 ? u + Decimal4::Scale / 2 : u - Decimal4::Scale / 2) / Decimal4::Scale;
        return true;
    }
    if (const auto *f = std::get_if<double>(&m_valor)) {
        // A 64-bit integer ends near 9.22e18, and the result of llround beyond that is
        // unspecified.
        if (!std::isfinite(*f) || std::fabs(*f) > 9.2e18)
            return false;
        valor = std::llround(*f);
        return true;
    }
    if (const auto *s = std::get_if<std::string>(&m_valor)) {
        std::string t = trim(*s);
        if (!t.empty() && t[0] == '+')
            t.erase(0, 1);
        // The text must be an integer from end to end: "12,5" and "12.0" are both refused, not
        // rounded.
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), valor);
        return !t.empty() && ec == std::errc() && ptr == t.data() + t.size();
    }
    return false;
}

// Text is not parsed as a date: a value that was not built from a DateTime gives the default one.
DateTime TGeradorValor::paraDataHora() const
{
    if (const auto *d = std::get_if<DateTime>(&m_valor))
        return *d;
    return DateTime();
}

bool TGeradorValor::paraBooleano() const
{
    if (const auto *b = std::get_if<bool>(&m_valor))
        return *b;
    if (const auto *i = std::get_if<std::int64_t>(&m_valor))
        return *i != 0;
    // Text counts as true only for TRUE, T, S or 1, in either case and with blanks around it;
    // other text is false, and so are Decimal4, double and date values.
    if (const auto *s = std::get_if<std::string>(&m_valor)) {
        const std::string t = upper(trim(*s));
        return t == "TRUE" || t == "1" || t == "T" || t == "S";
    }
    return false;
}

std::string FormatarDecimal(const TGeradorValor &valor, int decimais, char separador)
{
    const auto &v = valor.valor();
    if (const auto *d = std::get_if<Decimal4>(&v))
        return textoDecimal4(*d, decimais, separador);
    // Goes through text rather than double, which would lose digits of integers above 2^53.
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return arredondarTexto(std::to_string(*i), decimais, separador);
    double x = 0;
    bool ok = false;
    if (const auto *f = std::get_if<double>(&v)) {
        x = *f;
        ok = std::isfinite(x);
    } else if (const auto *s = std::get_if<std::string>(&v)) {
        ok = lerDouble(*s, x);
    } else if (const auto *b = std::get_if<bool>(&v)) {
        x = *b ? 1 : 0;
        ok = true;
    }
    return arredondarTexto(ok ? textoDouble(x) : std::string("0"), decimais, separador);
}

// The level can drop below zero through IgnorarTagIdentacao in wGrupo; without the test, the
// conversion to size_t would ask for an enormous run of blanks.
void TGerador::identar()
{
    if (Opcoes.IdentarXML && Opcoes.NivelIdentacao > 0)
        ArquivoFormatoXML.append(size_t(Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), ' ');
}

void TGerador::wGrupo(const std::string &TAG, const std::string &ID, bool Identar)
{
    // The prefix belongs after the slash of an end tag: with the prefix "ns:", "/ide" becomes
    // "/ns:ide".
    const bool fechamento = !TAG.empty() && TAG[0] == '/';
    const std::string tag = fechamento ? "/" + Prefixo + TAG.substr(1) : Prefixo + TAG;

    // Must come before the gtCampo call below, which works on the lines of the current IDNivel. An
    // end tag clears IDNivel, so fields written after it reach no record until a group with an ID
    // opens.
    gtNivel(fechamento ? std::string() : ID);

    // Mirrors the first attribute of the tag into the TXT as if it were a field: infNFe Id="X1"
    // versao="4.00" sends the name Id with the value X1. Later attributes go to the XML only.
    if (tag.find("=\"") != std::string::npos || tag.find("= \"") != std::string::npos) {
        const size_t branco = tag.find(' ');
        const size_t igual = branco == std::string::npos ? branco : tag.find('=', branco);
        const size_t aspas1 = tag.find('"');
        const size_t aspas2 = aspas1 == std::string::npos ? aspas1 : tag.find('"', aspas1 + 1);
        if (igual != std::string::npos && aspas2 != std::string::npos)
            gtCampo(trim(tag.substr(branco + 1, igual - branco - 1)),
                    tag.substr(aspas1 + 1, aspas2 - aspas1 - 1));
    }

    if (!TagNaLista(tag, IgnorarTagNivel)) {
        if (!fechamento) {
            // An empty element has no end tag that would take it off the path again.
            if (tag.empty() || tag.back() != '/')
                TagNivel += "<" + tag + ">";
        } else {
            const std::string nome = tag.substr(1);
            // det is searched without the closing bracket, so that a start tag with attributes, as
            // in det nItem="1", is still found. Everything from it to the end of the path goes
            // with it.
            if (nome == Prefixo + "det") {
                const size_t pos = TagNivel.find("<" + Prefixo + "det");
                if (pos != std::string::npos)
                    TagNivel.erase(pos);
            } else {
                const std::string aberta = "<" + nome + ">";
                const size_t pos = TagNivel.find(aberta);
                if (pos != std::string::npos)
                    TagNivel.erase(pos, aberta.size());
            }
        }
    }

    // An end tag steps back before it is written and a start tag steps forward after it, which
    // lines the two up. Identar must therefore have the same value in both calls, or the level
    // drifts.
    if (Identar && fechamento)
        --Opcoes.NivelIdentacao;
    // For a listed start tag this cancels the increment made after writing, so its children are
    // not pushed further in.
    if (TagNaLista(tag, IgnorarTagIdentacao))
        --Opcoes.NivelIdentacao;

    if (Opcoes.IdentarXML) {
        identar();
        ArquivoFormatoXML += "<" + tag + ">\r\n";
    } else {
        ArquivoFormatoXML += "<" + tag + ">";
    }

    if (Identar && !fechamento)
        ++Opcoes.NivelIdentacao;
}

// Runs in a fixed order: format the value by type, decide whether it is empty, check sizes, then
// write. Emptiness (vazio) is kept apart from the text, because zero filling and date formats give
// an empty value a non-empty text.
void TGerador::wCampo(TnfeTipoCampo Tipo, const std::string &ID, const std::string &TAG, int min,
                      int max, int ocorrencias, const TGeradorValor &valor,
                      const std::string &Descricao, bool ParseTextoXML,
                      const std::string &Atributo)
{
    if (ocorrencias < 0)
        return;
    const std::string id = trim(ID);
    const std::string atributo = trim(Atributo);
    const std::string tag = Prefixo + trim(TAG);

    std::string texto;
    bool vazio = false;
    const DateTime data = valor.paraDataHora();
    const bool semData = data.date().isNull();

    // A value with no integer reading, or outside 32 bits when that is asked for, is written as 0.
    auto inteiro = [&](bool de32bits) {
        std::int64_t n = 0;
        if (!valor.paraInteiro(n)
            || (de32bits
                && (n < std::numeric_limits<std::int32_t>::min()
                    || n > std::numeric_limits<std::int32_t>::max())))
            n = 0;
        texto = std::to_string(n);
        // Compared before the zero filling: with min 3 an optional 0 is empty and left out, while
        // a required 0 is written as "000".
        vazio = texto == "0" && ocorrencias == 0;
        texto = preencherZeros(texto, min);
    };

    switch (Tipo) {
    case TnfeTipoCampo::tcStr:
    case TnfeTipoCampo::tcEsp:
        texto = trim(valor.texto());
        vazio = texto.empty();
        break;
    case TnfeTipoCampo::tcStrOrig:
        texto = valor.texto();
        vazio = texto.empty();
        break;
    case TnfeTipoCampo::tcNumStr:
        texto = trim(valor.texto());
        vazio = texto.empty();
        texto = preencherZeros(texto, min);
        break;
    case TnfeTipoCampo::tcInt:
        inteiro(true);
        break;
    case TnfeTipoCampo::tcInt64:
        inteiro(false);
        break;
    case TnfeTipoCampo::tcDat:
        texto = quatroDigitos(data.year()) + "-" + doisDigitos(data.month()) + "-"
                + doisDigitos(data.day());
        vazio = semData;
        break;
    case TnfeTipoCampo::tcDatCFe:
        texto = quatroDigitos(data.year()) + doisDigitos(data.month()) + doisDigitos(data.day());
        vazio = semData;
        break;
    case TnfeTipoCampo::tcDatVcto:
        texto = doisDigitos(data.day()) + "/" + doisDigitos(data.month()) + "/"
                + quatroDigitos(data.year());
        vazio = semData;
        break;
    case TnfeTipoCampo::tcDatHor:
        texto = DataHoraParaXML(data);
        vazio = semData;
        break;
    case TnfeTipoCampo::tcDatHorCFe:
        texto = quatroDigitos(data.year()) + doisDigitos(data.month()) + doisDigitos(data.day())
                + doisDigitos(data.hour()) + doisDigitos(data.minute())
                + doisDigitos(data.second());
        vazio = semData;
        break;
    case TnfeTipoCampo::tcHor:
        texto = doisDigitos(data.hour()) + ":" + doisDigitos(data.minute()) + ":"
                + doisDigitos(data.second());
        // Midnight counts as no time here, whatever the date part says.
        vazio = data.hour() == 0 && data.minute() == 0 && data.second() == 0;
        break;
    case TnfeTipoCampo::tcHorCFe:
        texto = doisDigitos(data.hour()) + doisDigitos(data.minute()) + doisDigitos(data.second());
        vazio = data.hour() == 0 && data.minute() == 0 && data.second() == 0;
        break;
    case TnfeTipoCampo::tcBoolStr:
        // vazio stays false, so a false value is written even when the field is optional.
        texto = valor.paraBooleano() ? "true" : "false";
        break;
    default: {
        const int decimais = detail::decimaisDoTipo(Tipo);
        const LeituraNumero numero = lerNumero(valor);
        if (Opcoes.SuprimirDecimais && numero.integral)
            texto = FormatarDecimal(valor, 0, Opcoes.DecimalChar);
        else
            texto = numero.numero
                        ? FormatarDecimal(valor, decimais, Opcoes.DecimalChar)
                        : FormatarDecimal(TGeradorValor(0), decimais, Opcoes.DecimalChar);
        // Zero is judged on the value before rounding: an optional 0.001 with 2 decimals is not
        // empty and is written as "0.00".
        vazio = numero.zero && ocorrencias == 0;
        // min and max count digits, and the separator takes one more place. With min 4 and 2
        // decimals, 1.5 is formatted as "1.50", min becomes 5 and the field is written as "01.50".
        // SemLimite is left alone so that it stays unlimited.
        if (!Opcoes.SuprimirDecimais) {
            min += 1;
            if (max < SemLimite)
                max += 1;
        }
        texto = preencherZeros(texto, min);
        break;
    }
    }

    if (Tipo == TnfeTipoCampo::tcEsp && !TextoNumerico(texto))
        wAlerta(id, tag, Descricao, conteudoInvalido);

    // At most one alert comes out of the size checks, and exceeding the maximum replaces the
    // earlier finding. A required empty field with min 0 raises none, which the CNPJ and CPF
    // methods rely on.
    std::string alerta;
    const int tamanho = tamanhoUtf8(texto);
    if (ocorrencias == 1 && vazio && min > 0)
        alerta = nenhumValor;
    else if (!vazio && tamanho < min)
        alerta = menorQueMinimo;
    if (tamanho > max)
        alerta = maiorQueMaximo;
    // Quotes the value as the caller gave it, not the formatted text.
    if (!alerta.empty() && alerta != nenhumValor && !vazio)
        alerta += " [" + valor.texto() + "]";
    wAlerta(id, tag, Descricao, alerta);

    if (Opcoes.SomenteValidar)
        return;

    // Called for empty values too, to clear the placeholder. If it stayed, the next repetition of
    // the same group would fill it in the earlier record as well. The TXT gets the text before the
    // XML filtering below.
    gtCampo(tag, vazio ? std::string() : texto);

    // An optional empty field leaves no trace in the XML; a required one is still written, as an
    // empty element.
    const bool vazioObrigatorio = ocorrencias == 1 && vazio;
    if (vazio && !vazioObrigatorio)
        return;
    identar();
    std::string &xml = ArquivoFormatoXML;
    xml += '<';
    xml += tag;
    if (!atributo.empty()) {
        xml += ' ';
        xml += atributo;
    }
    if (vazioObrigatorio && Opcoes.TagVaziaNoFormatoResumido) {
        xml += "/>";
    } else {
        xml += '>';
        if (!vazio)
            xml += ParseTextoXML ? FiltrarTextoXML(Opcoes.RetirarEspacos, texto,
                                                   Opcoes.RetirarAcentos, true, Opcoes.QuebraLinha)
                                 : texto;
        xml += "</";
        xml += tag;
        xml += '>';
    }
    if (Opcoes.IdentarXML)
        xml += "\r\n";
}

void TGerador::wCampoCNPJCPF(const std::string &ID1, const std::string &ID2,
                             const std::string &CNPJCPF, bool obrigatorio, bool PreencheZeros)
{
    // The digit count picks the tag: 1 to 11 digits are written as CPF, none or 12 and more as
    // CNPJ.
    std::string digitos = somenteNumeros(trim(CNPJCPF));
    const size_t n = digitos.size();
    const int ocorrencias = obrigatorio ? 1 : 0;
    if (n >= 1 && n <= 11) {
        if (PreencheZeros && n != 11)
            digitos.insert(0, 11 - n, '0');
        // Passed with min 0 so that wCampo raises no alert for a short or empty number; validity
        // is checked here instead.
        wCampo(TnfeTipoCampo::tcStr, ID2, "CPF", 0, 11, ocorrencias, digitos, "");
        if (!CPFValido(digitos))
            wAlerta(ID2, "CPF", "CPF", conteudoInvalido);
    } else {
        // With PreencheZeros, 13 digits gain a leading zero and more than 14 are cut to the first
        // 14. An absent number becomes fourteen zeros when required and stays empty, hence
        // unwritten, when optional.
        if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
            if (n < 14)
                digitos.insert(0, 14 - n, '0');
            else
                digitos.resize(14);
        }
        wCampo(TnfeTipoCampo::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, digitos, "");
        if (!digitos.empty() && !CNPJValido(digitos))
            wAlerta(ID1, "CNPJ", "CNPJ", conteudoInvalido);
    }
    // Another length is possible only with PreencheZeros false, as the filling above ends at 11,
    // 14 or no digits. This alert adds to that of the validity check.
    const size_t final = digitos.size();
    if (final != 0 && final != 11 && final != 14)
        wAlerta(ID1 + "-" + ID2, "CNPJ-CPF", "CNPJ/CPF", conteudoInvalido);
}

void TGerador::wCampoCNPJ(const std::string &ID, const std::string &CNPJ, int cPais,
                          bool obrigatorio)
{
    // For other country codes an empty element is always written, whatever obrigatorio says; min 0
    // keeps it free of alerts.
    if (cPais != 1058) {
        wCampo(TnfeTipoCampo::tcStr, ID, "CNPJ", 0, 0, 1, "");
        return;
    }
    const std::string digitos = somenteNumeros(CNPJ);
    // tcEsp adds the numeric check of wCampo, and equal minimum and maximum fix the length at 14.
    wCampo(TnfeTipoCampo::tcEsp, ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, digitos, "CNPJ(MF)");
    if (!CNPJValido(digitos))
        wAlerta(ID, "CNPJ", "CNPJ(MF)", conteudoInvalido);
}

void TGerador::wCampoCPF(const std::string &ID, const std::string &CPF, int cPais,
                         bool obrigatorio)
{
    // Same rule as in wCampoCNPJ: another country code gives an empty CPF element without an
    // alert.
    if (cPais != 1058) {
        wCampo(TnfeTipoCampo::tcStr, ID, "CPF", 0, 0, 1, "");
        return;
    }
    const std::string digitos = somenteNumeros(CPF);
    wCampo(TnfeTipoCampo::tcEsp, ID, "CPF", 11, 11, obrigatorio ? 1 : 0, digitos, "CPF");
    if (!CPFValido(digitos))
        wAlerta(ID, "CPF", "CPF", conteudoInvalido);
}

void TGerador::wAlerta(const std::string &ID, const std::string &TAG, const std::string &Descricao,
                       const std::string &Alerta)
{
    if (trim(Alerta).empty())
        return;
    // TagNivel is read at the moment of the call, so the alert shows the groups open then. With
    // the default format, ID B02, tag cUF and description UF inside ide give "TAG:<ide>
    // ID:B02/cUF(UF) - Nenhum valor informado."
    std::string linha = Opcoes.FormatoAlerta;
    substituirTodos(linha, "%TAGNIVEL%", TagNivel);
    substituirTodos(linha, "%TAG%", TAG);
    substituirTodos(linha, "%ID%", ID);
    substituirTodos(linha, "%MSG%", Alerta);
    substituirTodos(linha, "%DESCRICAO%", trim(Descricao));
    ListaDeAlertas.push_back(linha);
}

namespace {

// A separator at the end yields no extra empty piece, so "a\rb\r" gives two lines and joining them
// with "\r" after each restores the text. Empty lines in the middle are kept.
std::vector<std::string> linhas(const std::string &texto, char separador)
{
    std::vector<std::string> out;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find(separador, inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        out.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return out;
}

} // namespace

void TGerador::gtNivel(const std::string &ID)
{
    // Set even when there is no template or no ID, so a group without an ID detaches the fields
    // that follow from the previous record.
    IDNivel = upper(ID);
    if (LayoutArquivoTXT.empty() || ID.empty())
        return;
    const std::string nivel = "<" + IDNivel + ">";
    // Each call appends fresh copies of the matching templates, which is how a repeated group gets
    // one record per repetition.
    for (const std::string &modelo : LayoutArquivoTXT)
        if (upper(modelo).find(nivel) != std::string::npos)
            ArquivoFormatoTXT += modelo + "\r";
}

// Replaces the placeholder of the tag (bar, name, mark) by the bar and the content. Since the mark
// disappears, a later field of the same name no longer touches this record.
void TGerador::gtCampo(const std::string &Tag, const std::string &ConteudoProcessado)
{
    if (LayoutArquivoTXT.empty())
        return;
    const std::string nivel = "<" + IDNivel + ">";
    const std::string marca = "|" + upper(Tag) + trema;
    std::vector<std::string> ls = linhas(ArquivoFormatoTXT, '\r');
    bool mudou = false;
    for (std::string &linha : ls) {
        if (linha.find(nivel) == std::string::npos)
            continue;
        // The position found in the upper-cased copy is used on the original line, which holds
        // only while upper keeps the byte length of the text.
        const size_t pos = upper(linha).find(marca);
        if (pos == std::string::npos)
            continue;
        linha.replace(pos, marca.size(), "|" + ConteudoProcessado);
        mudou = true;
    }
    if (!mudou)
        return;
    ArquivoFormatoTXT.clear();
    for (const std::string &linha : ls)
        ArquivoFormatoTXT += linha + "\r";
}

// Final pass over the records. It strips the level marks that gtCampo searches for and changes the
// line ends from "\r" to "\r\n", so it has to come after the last field.
void TGerador::gtAjustarRegistros(const std::string &ID)
{
    std::vector<std::string> saida;
    for (std::string linha : linhas(ArquivoFormatoTXT, '\r')) {
        if (linha.empty())
            continue;
        bool intocada = false;
        for (const std::string &modelo : LayoutArquivoTXT)
            if (linha == modelo && linha.find(trema) != std::string::npos)
                intocada = true;
        if (intocada)
            continue;
        const size_t marcaId = linha.find("^ID^", 1);
        if (marcaId != std::string::npos)
            linha.replace(marcaId, 4, ID);
        // Fields never written become empty.
        for (size_t pos = linha.find(trema + "|"); pos != std::string::npos;
             pos = linha.find(trema + "|")) {
            // Cuts from the bar before the placeholder's name through the bar after its mark and
            // puts one bar back: "|A|XFANT¨|B|" becomes "|A||B|". Each pass removes one mark, so
            // the loop ends.
            const size_t barra = linha.rfind('|', pos);
            const size_t inicio = barra == std::string::npos ? 0 : barra + 1;
            linha.replace(inicio, pos + trema.size() + 1 - inicio, "|");
        }
        // Takes off the level mark in front and the blanks after it, leaving the record code at
        // the start of the line.
        if (!linha.empty() && linha[0] == '<') {
            const size_t fim = linha.find('>');
            if (fim != std::string::npos) {
                size_t resto = fim + 1;
                while (resto < linha.size() && linha[resto] == ' ')
                    ++resto;
                linha.erase(0, resto);
            }
        }
        const size_t barra = linha.find('|');
        const std::string registro = linha.substr(0, barra);
        // A record code of three or more characters ending in a capital gets that letter in lower
        // case: "C02A" becomes "C02a". Codes ending in a digit and the heading NOTA FISCAL stay as
        // they are.
        if (registro.size() > 2 && !(registro.back() >= '0' && registro.back() <= '9')
            && registro != "NOTA FISCAL" && registro.back() >= 'A' && registro.back() <= 'Z')
            linha[registro.size() - 1] = char(registro.back() - 'A' + 'a');
        saida.push_back(linha);
    }
    ArquivoFormatoTXT.clear();
    // No line break after the last record, because SalvarArquivo adds one.
    for (size_t i = 0; i < saida.size(); ++i) {
        if (i > 0)
            ArquivoFormatoTXT += "\r\n";
        ArquivoFormatoTXT += saida[i];
    }
}

bool TGerador::SalvarArquivo(const std::string &CaminhoArquivo,
                             TnfeFormatoGravacao FormatoGravacao) const
{
    const std::string conteudo = FormatoGravacao == TnfeFormatoGravacao::fgTXT
                                     ? paraWindows1252(ArquivoFormatoTXT)
                                     : ArquivoFormatoXML;
    // Binary mode keeps the "\r\n" already in the text from being translated again on Windows. A
    // file already at the path is replaced.
    std::ofstream arquivo(CaminhoArquivo, std::ios::binary | std::ios::trunc);
    if (!arquivo)
        return false;
    arquivo << conteudo << "\r\n";
    // Closed before the result is read, so that a failure while flushing the last bytes also
    // returns false.
    arquivo.close();
    return bool(arquivo);
}

} // namespace kd::nfe::xml
