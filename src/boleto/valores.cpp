/*
 * Turns doubles and four-decimal amounts into exact integers, formats amounts and dates for the
 * slips, and counts days and digits. Doubles are first written as their shortest decimal text and
 * rounded on those digits, so binary error never reaches the result; rounding ends in
 * dividirMeioPar whichever way an amount came in. The functions are free and keep no state between
 * calls.
 */
#include "boleto/valores.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kd::boleto {

std::int64_t dividirMeioPar(std::int64_t units, std::int64_t divisor)
{
    return text::divideRounded(units, divisor, text::Rounding::HalfEven);
}

namespace {

std::string textoCurto(double valor)
{
    // Fixed notation can need 309 digits for the largest double and about 326 characters for the
    // smallest ones, so 400 holds any finite value.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

} // namespace

std::int64_t centavos(Valor valor)
{
    return dividirMeioPar(valor.units(), 100);
}

std::int64_t arredondarMeioPar(double valor, int casas)
{
    // NaN and the infinities have no digits to round and count as 0.
    if (!std::isfinite(valor))
        return 0;
    const std::string texto = textoCurto(std::fabs(valor));
    const auto ponto = texto.find('.');
    const std::string inteiro = texto.substr(0, ponto);
    const std::string fracao = ponto == std::string::npos ? std::string()
                                                          : texto.substr(ponto + 1);
    // For 2.675 and two places this keeps "267" and leaves "5" in resto. Below, 2 * 2675 = 5350 is
    // divided by 20, and the exact half 267.5 goes to the even 268; 0.125 goes to 12 in the same
    // way.
    std::string digitos = inteiro + fracao.substr(0, std::min<size_t>(casas, fracao.size()));
    // Missing places are filled with zeros: 3.5 with four places becomes "35000".
    digitos.append(static_cast<size_t>(casas) - (digitos.size() - inteiro.size()), '0');
    const std::string resto = fracao.size() > size_t(casas) ? fracao.substr(casas) : std::string();
    constexpr std::int64_t limite = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t n = 0;
    for (char c : digitos) {
        // Tested before the multiplication, so n * 10 + 9 still fits 64 bits. Larger values return
        // the limit with their sign instead of wrapping.
        if (n > limite)
            return valor < 0 ? -limite : limite;
        n = n * 10 + (c - '0');
    }
    // The kept digits with the next one, doubled, plus one when anything follows: so a half
    // is exact only when nothing does, and the one half-to-even rule settles it.
    if (!resto.empty()) {
        // The doubled value below reaches 20 * n + 19 and has to fit too; above this bound the
        // remaining digits are dropped without rounding.
        if (n > limite / 20)
            return valor < 0 ? -n : n;
        const bool mais = resto.find_first_not_of('0', 1) != std::string::npos;
        n = dividirMeioPar(2 * (n * 10 + (resto[0] - '0')) + (mais ? 1 : 0), 20);
    }
    return valor < 0 ? -n : n;
}

Valor valorEmCentavos(double valor)
{
    return Valor::fromUnits(arredondarMeioPar(valor, 2) * 100);
}

Valor valorDeDouble(double valor)
{
    return Valor::fromUnits(arredondarMeioPar(valor, 4));
}

QString formatarReais(std::int64_t centavos)
{
    const bool negativo = centavos < 0;
    // Negated as unsigned, because the lowest 64-bit integer has no positive counterpart.
    const std::uint64_t n = negativo ? 0 - static_cast<std::uint64_t>(centavos)
                                     : static_cast<std::uint64_t>(centavos);
    QString inteiro = QString::number(n / 100);
    // Dots go in from the right: 1234567 becomes 1234.567, then 1.234.567. Stopping at 0 keeps a
    // dot from the front of 123.
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return QStringLiteral("R$ ") + (negativo ? QStringLiteral("-") : QString()) + inteiro + u','
           + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

QString decimalCurto(Valor valor)
{
    QString texto = QString::fromStdString(valor.toString(4));
    // The point stops the stripping, so 10.0000 ends as 10 and not as 1.
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.'))
        texto.chop(1);
    texto.replace(u'.', u',');
    return texto;
}

QString formatarData(const QDate &data, const QString &formato)
{
    if (!data.isValid())
        return QString(formato.size(), u'0');
    QString qt = formato;
    // In Qt formats "mm" means minutes and "MM" the month.
    qt.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return data.toString(qt);
}

QString dataBarra(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate somarDiasUteis(const QDate &data, int dias)
{
    QDate d = data;
    // With 0 or fewer days the date comes back as it is, even on a weekend.
    for (int i = 0; i < dias; ++i) {
        do
            d = d.addDays(1);
        while (d.dayOfWeek() > 5);
    }
    return d;
}

int diasUteisEntre(const QDate &de, const QDate &ate)
{
    if (!de.isValid() || !ate.isValid() || ate <= de)
        return 0;
    const qint64 total = de.daysTo(ate);
    // Whole weeks first, so a far date costs nothing.
    int uteis = static_cast<int>(total / 7) * 5;
    // Any seven days in a row hold five working ones, so only the remainder is walked. Friday to
    // the Wednesday 12 days later gives 5 for the week plus 3, which is 8.
    QDate d = de.addDays((total / 7) * 7);
    while (d < ate) {
        d = d.addDays(1);
        if (d.dayOfWeek() <= 5)
            ++uteis;
    }
    return uteis;
}

int diasEntre(const QDate &a, const QDate &b)
{
    return static_cast<int>(std::llabs(a.daysTo(b)));
}

QString somenteDigitos(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

std::int64_t inteiroPositivo(const QString &texto)
{
    QStringView t = QStringView(texto).trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    // Ten characters cannot overflow the 64-bit sum, and leading zeros count towards them. Zero is
    // a valid result; 2147483648 gives -1.
    if (t.isEmpty() || t.size() > 10)
        return -1;
    std::int64_t n = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n > std::numeric_limits<std::int32_t>::max() ? -1 : n;
}

QString maiusculasAscii(const QString &texto)
{
    QString out = texto;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace kd::boleto
