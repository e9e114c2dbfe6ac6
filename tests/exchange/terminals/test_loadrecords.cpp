/*
 * Checks the functions that turn a database row into one fixed-width line of a checkout load file.
 * Rows are built in memory by row() and product(), so no database is needed. Fields are then cut
 * out with mid() by zero-based offset and width, which ties them to their place in the line: a
 * changed width shifts the offsets behind it.
 */
#include "exchange/terminals/loadrecords.h"

#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace kd::exchange::terminals;

namespace {

// A default QVariant gives a field without a value, which is how product() describes a promotion
// without dates.
QSqlRecord row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QSqlRecord r;
    for (const auto &[name, value] : values) {
        QSqlField f(QString::fromLatin1(name), value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// Code and CST are shorter than their places in the record and the name is longer: 27 characters
// plus 60 times x make 87, so padding and cutting are both exercised.
QSqlRecord product(const QVariant &promotion = 0.0, const QVariant &from = QVariant(),
                   const QVariant &until = QVariant())
{
    return row({{"CODIGO", QStringLiteral("12")},
                {"PRODUTO", QStringLiteral("Feijão preto tipo 1 Açúcar ") + QString(60, u'x')},
                {"UNIDADE", QStringLiteral("KG")},
                {"PRECOVENDA", 12.5},
                {"CST", QStringLiteral("0")},
                {"ALIQUOTA", 7.0},
                {"CODBARRA", QStringLiteral("7891234567895")},
                {"PRECO_PROMOCAO", promotion},
                {"DATA_PROMOCAO", from},
                {"FIM_PROMOCAO", until}});
}

TEST(LoadRecords, NumbersDatesAndNamesAreWrittenInTheBrazilianForm)
{
    struct Case
    {
        QString got;
        QString expected;
    };
    // File names carry month, day and time without leading zeros: 5 March 2024 at 09:07:03 gives
    // 2024, 3, 5, then 9, 7, 3, hence CG202435_973. Rates get two whole digits and two decimals,
    // so 4.5 becomes 04,50, and an invalid date becomes ten blanks to keep its width.
    const Case cases[] = {
        {loadAmount(12.5), QStringLiteral("12,5000")},
        {loadAmount(0), QStringLiteral("0,0000")},
        {loadAmount(-150), QStringLiteral("-150,0000")},
        {loadAmount(0.00005), QStringLiteral("0,0001")}, // halves away from zero
        {loadRate(7), QStringLiteral("07,00")},
        {loadRate(18), QStringLiteral("18,00")},
        {loadRate(4.5), QStringLiteral("04,50")},
        {loadDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024")},
        {loadDate(QDate()), QString(10, u' ')},
        {loadFileName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))),
         QStringLiteral("CG202435_973")},
        {loadFileName(QDateTime(QDate(2024, 12, 25), QTime(23, 0, 59))),
         QStringLiteral("CG20241225_23059")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got.toStdString(), c.expected.toStdString());
}

TEST(LoadRecords, ProductRecordHoldsEachFieldInItsPositions)
{
    const QString r = productRecord(product(), 1);
    // The widths add up to the record: 10+1+6+60+5+12+3+5+13+12 is 127, and two dates of ten
    // characters bring it to 147.
    ASSERT_EQ(r.size(), 147);
    EXPECT_EQ(r.mid(0, 10), QStringLiteral("PRODUTOS  "));
    EXPECT_EQ(r.mid(10, 1), QStringLiteral("1"));
    EXPECT_EQ(r.mid(11, 6), QStringLiteral("000012"));
    // Cut to its first 60 characters, accented letters as plain ones.
    EXPECT_EQ(r.mid(17, 60),
              (QStringLiteral("Feijao preto tipo 1 Acucar ") + QString(60, u'x')).left(60));
    EXPECT_EQ(r.mid(77, 5), QStringLiteral("KG   "));
    EXPECT_EQ(r.mid(82, 12), QStringLiteral("     12,5000"));
    EXPECT_EQ(r.mid(94, 3), QStringLiteral("000"));
    EXPECT_EQ(r.mid(97, 5), QStringLiteral("07,00"));
    EXPECT_EQ(r.mid(102, 13), QStringLiteral("7891234567895"));
    EXPECT_EQ(r.mid(115, 12), QStringLiteral("      0,0000"));
    EXPECT_EQ(r.mid(127, 20), QString(20, u' '));
    // The zero date of the older programs is no date either.
    EXPECT_EQ(productRecord(product(0.0, QDate(1899, 12, 30)), 2).mid(127, 10), QString(10, u' '));
}

TEST(LoadRecords, FullLoadCarriesThePromotionalPriceOnlyWhileThePromotionRuns)
{
    const QDate from(2024, 3, 5);
    const QDate until(2024, 3, 10);
    const QSqlRecord p = product(9.9, from, until);
    struct Case
    {
        QDate day;
        const char *price;
    };
    // Both ends belong to the promotion: 5 and 10 March carry 9,9000, while 4 and 11 March carry
    // the sale price 12,5000.
    const Case cases[] = {
        {from.addDays(-1), "     12,5000"},
        {from, "      9,9000"},
        {until, "      9,9000"},
        {until.addDays(1), "     12,5000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString());
        const QString r = productRecord(p, 2, c.day);
        EXPECT_EQ(r.mid(82, 12).toStdString(), c.price);
        // The promotional price and its dates are written whatever the day is; the day decides
        // just the price at offset 82.
        EXPECT_EQ(r.mid(115, 12), QStringLiteral("      9,9000"));
        EXPECT_EQ(r.mid(127, 20), QStringLiteral("05/03/202410/03/2024"));
    }
    // The change-driven file always carries the sale price.
    EXPECT_EQ(productRecord(p, 2).mid(82, 12), QStringLiteral("     12,5000"));
}

TEST(LoadRecords, DeletedProductCustomerAndOperatorRecords)
{
    // A deletion stops after the code: ten characters of record name, the action 3 and six digits,
    // 17 in all.
    EXPECT_EQ(deletedProductRecord(QStringLiteral("77"), 3), QStringLiteral("PRODUTOS  3000077"));

    const QSqlRecord c = row({{"CODIGO", QStringLiteral("000005")},
                              {"NOME", QStringLiteral("José da Conceição")},
                              {"SITUACAO", 1},
                              {"LIMITE", 500.0},
                              {"CPF", QStringLiteral("123.456.789-09")},
                              {"RG", QStringLiteral("MG-12.345")},
                              {"ENDERECO", QStringLiteral("Rua Ó")},
                              {"BAIRRO", QStringLiteral("Centro")},
                              {"CIDADE", QStringLiteral("Uberlândia")},
                              {"UF", QStringLiteral("MG")},
                              {"CODCONVENIO", QStringLiteral("3")}});
    const QString r = customerRecord(c, 2, 650);
    ASSERT_EQ(r.size(), 275);
    EXPECT_EQ(r.left(17), QStringLiteral("CLIENTES  2000005"));
    EXPECT_EQ(r.mid(17, 60).trimmed(), QStringLiteral("Jose da Conceicao"));
    EXPECT_EQ(r.mid(77, 1), QStringLiteral("1"));
    // The credit left is the limit less the amount passed as third argument: 500 - 650 = -150. The
    // unreduced limit stands at offset 263.
    EXPECT_EQ(r.mid(78, 12), QStringLiteral("   -150,0000"));
    EXPECT_EQ(r.mid(225, 30).trimmed(), QStringLiteral("Uberlandia"));
    EXPECT_EQ(r.mid(257, 6), QStringLiteral("000003"));
    EXPECT_EQ(r.mid(263, 12), QStringLiteral("    500,0000"));

    const QSqlRecord u = row({{"CODIGO", QStringLiteral("000002")},
                              {"USUARIO", QStringLiteral("CAIXA")},
                              {"SENHA", QStringLiteral("A1B2C3D4")},
                              {"NIVEL", 10},
                              {"CODVENDEDOR", QStringLiteral("0012A")}});
    const QString o = operatorRecord(u);
    ASSERT_EQ(o.size(), 58);
    // NIVEL 10 takes one character and appears as 1. CODVENDEDOR 0012A loses its letter and is set
    // to the right of six characters, which makes the two blanks before 0012.
    EXPECT_EQ(o, QStringLiteral("OPERADOR  000002CAIXA          A1B2C3D4            1  0012"));
}

} // namespace
