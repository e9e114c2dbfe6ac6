/*
 * Spells an amount of money in Portuguese. extenso rounds it to whole cents, lays it out as fixed
 * digits and cuts these into thousands, units and cents; extenso_centena words each group, and
 * extenso joins them with the currency names. An empty group text means zero, and the joining
 * rules depend on that. Nothing is kept between calls.
 */
#include "platform/text/extenso.h"

#include "platform/text/numberformat.h"

#include <cmath>

namespace kd::text {

namespace {

// The word tables have no entry for zero, so a digit is looked up at its value less one.
const char *const kUnidades[9] = {"Um",   "Dois", "Tres", "Quatro", "Cinco",
                                  "Seis", "Sete", "Oito", "Nove"};
const char *const kOnzeDezenove[9] = {"Onze",      "Doze",      "Treze",   "Quatorze", "Quinze",
                                      "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
const char *const kDezenas[9] = {"Dez",      "Vinte",   "Trinta",  "Quarenta", "Cinquenta",
                                 "Sessenta", "Setenta", "Oitenta", "Noventa"};
const char *const kCentenas[9] = {"Cento",        "Duzentos",   "Trezentos",
                                  "Quatrocentos", "Quinhentos", "Seiscentos",
                                  "Setecentos",   "Oitocentos", "Novecentos"};

QString extenso_escolhe(bool condicao, const QString &sim, const QString &nao)
{
    return condicao ? sim : nao;
}

} // namespace

QString extensoForaDoIntervalo()
{
    return QStringLiteral(u"O valor está fora do intervalo permitido."
                          u"O número deve ser maior ou igual a zero e menor que 999.999,99."
                          u" Se não for corrigido o número não será escrito por extenso.");
}

QString extenso_centena(const QString &grupo)
{
    if (grupo.size() != 3)
        return QString();
    const int h = grupo[0].digitValue();
    const int t = grupo[1].digitValue();
    const int u = grupo[2].digitValue();
    if (h < 0 || t < 0 || u < 0)
        return QString();

    QString dezena, unidade, centena;
    // 11 to 19 are single words and go into `unidade` with `dezena` left empty, so no " e " splits
    // them: "115" is "Cento e Quinze". 10 takes the other branch and finds "Dez" among the tens.
    if (t == 1 && u != 0) {
        unidade = QLatin1String(kOnzeDezenove[u - 1]);
    } else {
        if (t != 0)
            dezena = QLatin1String(kDezenas[t - 1]);
        if (u != 0)
            unidade = QLatin1String(kUnidades[u - 1]);
    }
    // Exactly 100 is "Cem"; with anything after it the table's "Cento" applies.
    if (h == 1 && dezena.isEmpty() && unidade.isEmpty())
        centena = QStringLiteral("Cem");
    else if (h != 0)
        centena = QLatin1String(kCentenas[h - 1]);

    const QString e = QStringLiteral(" e ");
    return centena
           + extenso_escolhe(!centena.isEmpty() && (!dezena.isEmpty() || !unidade.isEmpty()), e,
                             QString())
           + dezena + extenso_escolhe(!dezena.isEmpty() && !unidade.isEmpty(), e, QString())
           + unidade;
}

QString extenso(double valor, const std::function<void(const QString &)> &avisar)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(valor >= 0.0) || valor > 999999.99) {
        if (avisar)
            avisar(extensoForaDoIntervalo());
        return QString();
    }
    if (valor == 0.0)
        return QString();

    // "000000.00": the separator at index 6 is never read.
    const long long centavosTotal = std::llround(Arredondar(2, valor) * 100.0);
    if (centavosTotal == 0)
        return QString();
    // 1234.5 becomes "001234.50": "001" thousands, "234" units, "50" cents. The range test above
    // keeps the whole part within six digits, which the fixed positions below rely on.
    const QString s = QStringLiteral("%1.%2")
                          .arg(centavosTotal / 100, 6, 10, QLatin1Char('0'))
                          .arg(centavosTotal % 100, 2, 10, QLatin1Char('0'));
    const QString reais = s.mid(3, 3);
    const QString milhar = extenso_centena(s.mid(0, 3));
    const QString centena = extenso_centena(reais);
    // The leading zero makes the two cent digits a group of three, as extenso_centena requires.
    const QString centavos = extenso_centena(QLatin1Char('0') + s.mid(7, 2));

    QString r = milhar;
    // With no units after the thousands the currency name is added here, since the later step
    // skips "000".
    if (!milhar.isEmpty())
        r += reais == u"000" ? QStringLiteral(" Mil Reais") : QStringLiteral(" Mil, ");
    // The " e " joins units from 1 to 9, or any units when there are no cents. So 1234.50 gives
    // "Um Mil, Duzentos e Trinta e Quatro Reais, e Cinquenta Centavos."
    if (!milhar.isEmpty() && !centena.isEmpty()
        && ((reais.left(2) == u"00" && reais[2] != u'0') || centavos.isEmpty()))
        r += QStringLiteral(" e ");
    r += centena;
    // Only an amount of one real takes the singular; 1001 also has "001" here but takes "Reais".
    if (milhar.isEmpty() && reais == u"001")
        r += QStringLiteral(" Real");
    else if (reais != u"000")
        r += QStringLiteral(" Reais");

    if (centavos.isEmpty())
        return r + QLatin1Char('.');
    // With cents alone nothing precedes them, so the ", e " is left out: 0.01 is "Um Centavo."
    if (milhar.isEmpty() && centena.isEmpty())
        r = centavos;
    else
        r += QStringLiteral(", e ") + centavos;
    r += s.mid(7, 2) == u"01" ? QStringLiteral(" Centavo.") : QStringLiteral(" Centavos.");
    return r;
}

} // namespace kd::text
