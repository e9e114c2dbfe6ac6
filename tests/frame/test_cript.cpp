/*
 * Checks the scrambling object: action "C" turns text into hex digits and "D" turns them back. The
 * output opens with a start value that varies between calls, so the tests mostly compare what
 * comes back, not the scrambled text. One test works out a vector by hand, and the last takes the
 * key from a settings file.
 */
#include "frame/cript.h"

#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using kd::frame::Cript;

TEST(Cript, ScramblesToHexDigitsAndBack)
{
    const Cript cript;
    const QString once = cript(QStringLiteral("C"), QStringLiteral("1234"));
    // Two digits hold the start value and two more each character: 2 + 4 * 2 = 10 here, and 2 + 9
    // * 2 = 20 for nine characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{10}$")).match(once).hasMatch());
    EXPECT_EQ(cript(QStringLiteral("D"), once), QStringLiteral("1234"));

    // Different start values, same password; the 20-character column holds 9 characters.
    QString other;
    // A start value can repeat by chance, so up to 20 calls are made before the results must
    // differ.
    for (int i = 0; i < 20 && (other.isEmpty() || other == once); ++i)
        other = cript(QStringLiteral("C"), QStringLiteral("1234"));
    EXPECT_NE(other, once);
    EXPECT_EQ(cript(QStringLiteral("D"), other), QStringLiteral("1234"));
    EXPECT_EQ(cript(QStringLiteral("C"), QStringLiteral("123456789")).size(), 20);
}

TEST(Cript, EveryCharacterCodeFromOneTo254SurvivesLongerThanTheKey)
{
    // Sums are taken mod 255, where 0 and 255 coincide, so both codes stay out. 254 characters
    // also outrun the 94-character key, which has to be reused.
    QByteArray codes;
    for (int c = 1; c <= 254; ++c)
        codes.append(char(c));
    // Codes are those of the Windows code page, as the stored values were written.
    const QString all = kd::text::fromWindows1252(codes);
    const Cript cript;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(cript(QStringLiteral("D"), cript(QStringLiteral("C"), all)), all);
    }
}

TEST(Cript, OnlyTheExactActionsAndNonEmptyTextDoAnything)
{
    const Cript cript;
    EXPECT_EQ(cript(QStringLiteral("c"), QStringLiteral("1234")), QString());
    EXPECT_EQ(cript(QStringLiteral("X"), QStringLiteral("1234")), QString());
    EXPECT_EQ(cript(QStringLiteral("C"), QString()), QString());
    EXPECT_EQ(cript(QStringLiteral("D"), QString()), QString());
    EXPECT_EQ(cript(QStringLiteral("D"), QStringLiteral("ZZ1234")), QString());
    // A lenient number parser would take "+1" as a value; here both places must be hex digits.
    EXPECT_EQ(cript(QStringLiteral("D"), QStringLiteral("00+1")), QString());
}

TEST(Cript, KnownVectorsFixTheAlgorithmAndTheDefaultKey)
{
    // Start value 00: s = ((s + code) mod 255) xor key; the default key begins "TB".
    const Cript cript;
    // % binds tighter than ^. '1' is 49, and 49 xor 84 gives 101, hex 65; then (101 + 50) xor 66
    // gives 213, hex D5, so the text is 0065D5.
    const int first = (0 + '1') % 255 ^ 'T';
    const int second = (first + '2') % 255 ^ 'B';
    const QString scrambled = QString::asprintf("00%02X%02X", first, second);
    EXPECT_EQ(cript(QStringLiteral("D"), scrambled), QStringLiteral("12"));

    const QString key = Cript::defaultKey();
    EXPECT_EQ(key.size(), 94);
    EXPECT_EQ(key.count(QRegularExpression(QStringLiteral("[A-Z]"))), 67);
    EXPECT_EQ(key.count(QRegularExpression(QStringLiteral("[0-9]"))), 26);
    EXPECT_EQ(key.count(u' '), 1);
}

TEST(Cript, KeyIsASettingWithTheFixedDefault)
{
    const QString dir = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                        + QStringLiteral("/cript");
    QDir().mkpath(dir);
    const QString ini = dir + QStringLiteral("/com.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("999-001 /x/BASE.fdb\r\n[Cript]\r\nChave=OUTRACHAVE 123\r\n");
    f.close();

    const Cript own = Cript::fromSettings(ini);
    // This test writes no nenhum.ini, so the default key applies.
    const Cript standard = Cript::fromSettings(dir + QStringLiteral("/nenhum.ini"));
    const QString scrambled = own(QStringLiteral("C"), QStringLiteral("segredo"));
    EXPECT_EQ(own(QStringLiteral("D"), scrambled), QStringLiteral("segredo"));
    EXPECT_NE(standard(QStringLiteral("D"), scrambled), QStringLiteral("segredo"));
    const QString byDefault = Cript()(QStringLiteral("C"), QStringLiteral("segredo"));
    EXPECT_EQ(standard(QStringLiteral("D"), byDefault), QStringLiteral("segredo"));
}
