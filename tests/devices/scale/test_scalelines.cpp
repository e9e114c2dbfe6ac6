/*
 * Pins the fixed-width text records sent to Filizola and Toledo scales, character by character,
 * without a database or a window. Most tests take the bread roll from pao(), change one field,
 * build the line and look at the columns that field occupies. The position of a column is the sum
 * of the widths before it, so a change to one width moves each later offset used here. The helpers
 * under the lines (price of the day, cents, tenths, fills) are checked on their own, as are the
 * tests that decide whether a product fits a record.
 */
#include "devices/scale/scalelines.h"

#include <gtest/gtest.h>

namespace kd::devices {
namespace {

// The values are shorter than their fields, so each expected line shows its padding: code 123
// becomes 000123 and validity 3 becomes 003. There is no recipe and no nutrition, which tests add
// when they need them.
ScaleProduct pao()
{
    ScaleProduct p;
    p.codigo = QStringLiteral("000001");
    p.codbarra = QStringLiteral("123");
    p.produto = QStringLiteral("PAO FRANCES");
    p.unidade = QStringLiteral("KG");
    p.preco = 12.5;
    p.validade = QStringLiteral("3");
    return p;
}

TEST(ScaleLinesTest, FilizolaAndToledoRecordsOfABreadRoll)
{
    const ScaleProduct p = pao();
    // The widths are code 6, P or U 1, name 22, price in cents 7 and validity 3, which add up to
    // 39.
    EXPECT_EQ(filizolaProductLine(p, true),
              QStringLiteral("000123PPAO FRANCES           0001250003"));
    EXPECT_EQ(filizolaProductLine(p, true).size(), 39);
    EXPECT_EQ(filizolaSectorLine(p), QStringLiteral("GERAL       0001230000000"));
    EXPECT_EQ(filizolaSectorLine(p).size(), 25);
    const QString mgv6 = toledoItemLine(p, true, false);
    // The fixed part is 4 + 1 + 6 + 6 + 3 + 50 = 70 characters, followed by the recipe field. That
    // field is 174 wide here (244 in all) and 250 wide when the last argument is true (320 in
    // all).
    EXPECT_EQ(mgv6, QStringLiteral("0100") + QStringLiteral("0") + QStringLiteral("000123")
                        + QStringLiteral("001250") + QStringLiteral("003")
                        + QStringLiteral("PAO FRANCES").leftJustified(50) + QString(174, u' '));
    EXPECT_EQ(mgv6.size(), 244);
    EXPECT_EQ(toledoItemLine(p, true, true).size(), 320);
    // No nutrition facts: no nutrition line.
    EXPECT_TRUE(filizolaNutritionLine(p).isEmpty());
}

TEST(ScaleLinesTest, RecipesAreBlankFilledAndCutToTheirField)
{
    ScaleProduct p = pao();
    p.codreceita = QStringLiteral("7");
    p.receita = QString(300, u'R');
    const QString filizola = filizolaRecipeLine(p);
    // 12 for the sector name, 6 for the product code, 6 for the recipe code, 200 of text and the
    // closing @ make 225. The 300 letters given are therefore cut, and recipe code 7 is filled to
    // 000007.
    EXPECT_EQ(filizola.size(), 225);
    EXPECT_EQ(filizola.left(24), QStringLiteral("GERAL       000123000007"));
    EXPECT_EQ(filizola.mid(24, 200), QString(200, u'R'));
    EXPECT_TRUE(filizola.endsWith(QLatin1Char('@')));
    EXPECT_EQ(toledoItemLine(p, false, true).mid(70), QString(250, u'R'));
    EXPECT_EQ(toledoItemLine(p, false, false).mid(70), QString(174, u'R'));
    // A recipe text without a recipe code is not written.
    p.codreceita.clear();
    EXPECT_EQ(toledoItemLine(p, false, true).mid(70), QString(250, u' '));
    // A line break inside a text would split the record.
    p.codreceita = QStringLiteral("000007");
    p.receita = QStringLiteral("FARINHA\r\nSAL");
    // The carriage return and the line feed each turn into one blank, so the text keeps its length
    // and the columns after it stay in place.
    EXPECT_EQ(filizolaRecipeLine(p).mid(24, 12), QStringLiteral("FARINHA  SAL"));
}

TEST(ScaleLinesTest, NamesAreCutOrFilledToTheirField)
{
    ScaleProduct p = pao();
    p.produto = QStringLiteral("BOLO DE CENOURA COM COBERTURA DE CHOCOLATE E GRANULADO ESPECIAL");
    // The Filizola name starts after code and unit letter (6 + 1 = 7); the Toledo name starts
    // after 4 + 1 + 6 + 6 + 3 = 20 characters.
    EXPECT_EQ(filizolaProductLine(p, false).mid(7, 22), p.produto.left(22));
    EXPECT_EQ(toledoItemLine(p, false, false).mid(20, 50), p.produto.left(50));
}

// Both ends of a promotion count as whole days. An end stamped at midnight of today still gives
// 9.9 today, although that moment has passed for nearly the whole day. A promotional price of 0 or
// a period without dates falls back to the normal 12.5.
TEST(ScaleLinesTest, PriceOfTheDay)
{
    const QDate today(2026, 3, 10);
    const QDateTime yesterday(QDate(2026, 3, 9), QTime(0, 0));
    const QDateTime morning(today, QTime(0, 0));
    const QDateTime tomorrow(QDate(2026, 3, 11), QTime(0, 0));
    struct Case
    {
        const char *what;
        double promocao;
        QDateTime inicio, fim;
        double expected;
    } cases[] = {
        {"ending today", 9.9, yesterday, morning, 9.9},
        {"starting today", 9.9, morning, tomorrow, 9.9},
        {"starting tomorrow", 9.9, tomorrow, tomorrow.addDays(3), 12.5},
        {"ended yesterday", 9.9, yesterday.addDays(-3), yesterday, 12.5},
        {"price 0", 0, yesterday, tomorrow, 12.5},
        {"no period", 9.9, QDateTime(), QDateTime(), 12.5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(precoDoDia(12.5, c.promocao, c.inicio, c.fim, today), c.expected)
            << c.what;
}

// Cents have at least three digits before the record's own zero fill, so 0 gives 000. Halves round
// up: 0.005 is half a cent and gives 001. Tenths have at least two digits and round as well:
// 1234.56 is 12345.6 tenths and gives 12346.
TEST(ScaleLinesTest, PricesAreCentsInPlainDigits)
{
    struct Case
    {
        double preco;
        const char *cents, *filizola, *toledo;
    } cases[] = {
        {12.5, "1250", "0001250", "001250"},
        {1234.56, "123456", "0123456", "123456"},
        {0.005, "001", "0000001", "000001"},
        {0, "000", "0000000", "000000"},
    };
    for (const Case &c : cases) {
        ScaleProduct p = pao();
        p.preco = c.preco;
        EXPECT_EQ(precoEmCentavos(c.preco), QLatin1String(c.cents)) << c.preco;
        // The price starts at 6 + 1 + 22 = 29 in the Filizola line and at 4 + 1 + 6 = 11 in the
        // Toledo line.
        EXPECT_EQ(filizolaProductLine(p, false).mid(29, 7), QLatin1String(c.filizola));
        EXPECT_EQ(toledoItemLine(p, false, false).mid(11, 6), QLatin1String(c.toledo));
    }
    EXPECT_EQ(decimalEmDecimos(2.5), QStringLiteral("25"));
    EXPECT_EQ(decimalEmDecimos(0), QStringLiteral("00"));
    EXPECT_EQ(decimalEmDecimos(1234.56), QStringLiteral("12346"));
}

// UN, un and Un count as sold by the unit, but uN does not, so the comparison is not simply
// case-blind. With the distinction turned off, even UN is written as weighed.
TEST(ScaleLinesTest, UnitDistinction)
{
    struct Case
    {
        const char *unidade;
        bool distinguir;
        char filizola, toledo;
    } cases[] = {
        {"UN", true, 'U', '1'},  {"un", true, 'U', '1'},  {"Un", true, 'U', '1'},
        {"uN", true, 'P', '0'},  {"KG", true, 'P', '0'},  {"LT", true, 'P', '0'},
        {"UN", false, 'P', '0'}, {"KG", false, 'P', '0'},
    };
    for (const Case &c : cases) {
        ScaleProduct p = pao();
        p.unidade = QLatin1String(c.unidade);
        EXPECT_EQ(filizolaProductLine(p, c.distinguir).at(6), QLatin1Char(c.filizola))
            << c.unidade << c.distinguir;
        EXPECT_EQ(toledoItemLine(p, c.distinguir, false).at(4), QLatin1Char(c.toledo))
            << c.unidade << c.distinguir;
    }
}

// Taking and fitting are separate questions. In these cases filizolaTakes accepts codes of one to
// five characters whatever the price, while the fit checks compare code and price with the field
// widths. For example, 99999.99 is 9999999 cents: seven digits fill the Filizola field but
// overflow the six of Toledo.
TEST(ScaleLinesTest, CodesAndPricesThatDoNotFitTheirField)
{
    struct Case
    {
        const char *codbarra;
        double preco;
        bool takes, filizola, toledo;
    } cases[] = {
        {"", 1, false, true, true},           {"12345", 99999.99, true, true, false},
        {"12345", 9999.99, true, true, true}, {"123456", 1, false, true, true},
        {"1234567", 1, false, false, false},  {"123", 9999.99, true, true, true},
        {"123", 10000.00, true, true, false}, {"123", 100000.00, true, false, false},
    };
    for (const Case &c : cases) {
        ScaleProduct p = pao();
        p.codbarra = QLatin1String(c.codbarra);
        p.preco = c.preco;
        EXPECT_EQ(filizolaTakes(p), c.takes) << c.codbarra << " " << c.preco;
        EXPECT_EQ(filizolaFits(p), c.filizola) << c.codbarra << " " << c.preco;
        EXPECT_EQ(toledoFits(p), c.toledo) << c.codbarra << " " << c.preco;
    }
}

// The twenty values alternate between five and four digits, so the line is 6 + 35 + 10 × (5 + 4) =
// 131 characters. The empty eleventh value is written as 00000, which keeps the values after it in
// their columns.
TEST(ScaleLinesTest, NutritionLineTakesTheFileWidths)
{
    ScaleProduct p = pao();
    ScaleNutrition n;
    n.porcao = QStringLiteral("50g (1 unidade)");
    const char *values[] = {"135", "7", "28", "9", "4",  "5", "15", "3", "3",   "1",
                            "",    "0", "1",  "4", "80", "8", "12", "9", "290", "12"};
    for (int i = 0; i < 20; ++i)
        n.valores[i] = QLatin1String(values[i]);
    p.nutricao = n;
    const QString line = filizolaNutritionLine(p);
    EXPECT_EQ(line.size(), 131);
    EXPECT_EQ(line, QStringLiteral("000123") + QStringLiteral("50g (1 unidade)").leftJustified(35)
                        + QStringLiteral("00135"
                                         "0007"
                                         "00028"
                                         "0009"
                                         "00004"
                                         "0005"
                                         "00015"
                                         "0003"
                                         "00003"
                                         "0001"
                                         "00000"
                                         "0000"
                                         "00001"
                                         "0004"
                                         "00080"
                                         "0008"
                                         "00012"
                                         "0009"
                                         "00290"
                                         "0012"));
}

// A value already wider than the field comes back whole, so a fill alone does not guarantee a
// record's width. Cutting the text or rejecting the product has to happen separately.
TEST(ScaleLinesTest, FillsNeverShorten)
{
    EXPECT_EQ(completa_esquerda(QStringLiteral("1234567"), 6, QStringLiteral("0")),
              QStringLiteral("1234567"));
    EXPECT_EQ(completa_direita(QStringLiteral("ab"), 5, QStringLiteral("-")),
              QStringLiteral("ab---"));
    EXPECT_EQ(completa_esquerda(QStringLiteral("7"), 3, QStringLiteral("0")),
              QStringLiteral("007"));
}

} // namespace
} // namespace kd::devices
