/*
 * Checks amounts of money written out in Portuguese words, from zero up to 999,999.99. The amount
 * is taken to the cent and then worded in groups of three digits. A value out of range gives no
 * words, and the reason goes to a callback that the caller may leave out.
 */
#include "platform/text/extenso.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using kd::text::extenso;

TEST(Extenso, AmountsInWords)
{
    struct Row
    {
        double valor;
        const char16_t *palavras;
    };
    // The join after the thousands depends on the cents: 1234.56 puts a plain comma there, 1234.00
    // a comma and an "e". 0.004 is zero to the cent and gives no words, while 0.005 rounds up to
    // one centavo.
    const Row rows[] = {
        {0.0, u""},
        {0.004, u""},
        {0.005, u"Um Centavo."},
        {0.01, u"Um Centavo."},
        {0.15, u"Quinze Centavos."},
        {1.0, u"Um Real."},
        {1.01, u"Um Real, e Um Centavo."},
        {2.5, u"Dois Reais, e Cinquenta Centavos."},
        {100.0, u"Cem Reais."},
        {101.0, u"Cento e Um Reais."},
        {110.0, u"Cento e Dez Reais."},
        {1000.0, u"Um Mil Reais."},
        {1000.50, u"Um Mil Reais, e Cinquenta Centavos."},
        // Two blanks between the comma and the "e", as the words have always been printed.
        {1001.0, u"Um Mil,  e Um Reais."},
        {1234.56, u"Um Mil, Duzentos e Trinta e Quatro Reais, e Cinquenta e Seis Centavos."},
        {1234.0, u"Um Mil,  e Duzentos e Trinta e Quatro Reais."},
        {100100.0, u"Cem Mil,  e Cem Reais."},
        {17019.0, u"Dezessete Mil,  e Dezenove Reais."},
        {999999.99, u"Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais, e "
                    u"Noventa e Nove Centavos."},
    };
    for (const Row &row : rows) {
        // Counts the messages. Zero also gives an empty string, so only the count tells it from a
        // refused value.
        int avisos = 0;
        EXPECT_EQ(extenso(row.valor, [&avisos](const QString &) { ++avisos; }),
                  QString::fromUtf16(row.palavras))
            << row.valor;
        EXPECT_EQ(avisos, 0) << row.valor;
    }
}

TEST(Extenso, OutOfRangeGivesTheMessageAndNoWords)
{
    // 999999.996 is below a million but would round to 1000000.00, which has no words. NaN
    // compares false with everything, so a range check has to be written so that it fails.
    for (double valor : {1000000.0, 999999.996, -0.01, std::numeric_limits<double>::quiet_NaN()}) {
        QStringList avisos;
        EXPECT_EQ(extenso(valor, [&avisos](const QString &m) { avisos << m; }), QString());
        // The message is given before extenso() returns, and once per call.
        ASSERT_EQ(avisos.size(), 1) << valor;
        EXPECT_EQ(avisos[0],
                  QStringLiteral(u"O valor está fora do intervalo permitido.O número deve ser "
                                 u"maior ou igual a zero e menor que 999.999,99. Se não for "
                                 u"corrigido o número não será escrito por extenso."));
    }
    EXPECT_EQ(extenso(1000000.0), QString()); // no one to tell: still no words
}

TEST(Extenso, GroupOfThreeDigits)
{
    EXPECT_EQ(kd::text::extenso_centena(QStringLiteral("000")), QString());
    // An exact hundred is "Cem", but with anything after it the word is "Cento". Zero digits add
    // neither a word nor an "e", so "010" is just "Dez" and "909" skips its middle digit.
    EXPECT_EQ(kd::text::extenso_centena(QStringLiteral("100")), QStringLiteral("Cem"));
    EXPECT_EQ(kd::text::extenso_centena(QStringLiteral("115")), QStringLiteral("Cento e Quinze"));
    EXPECT_EQ(kd::text::extenso_centena(QStringLiteral("010")), QStringLiteral("Dez"));
    EXPECT_EQ(kd::text::extenso_centena(QStringLiteral("909")),
              QStringLiteral("Novecentos e Nove"));
}
