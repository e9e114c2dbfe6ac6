/*
 * Text bound for a matrix printer has to become single bytes of the right code page, and most of
 * these tests compare those bytes. tiraacento gives a string whose characters stand for printer
 * bytes, and toWindows1252 turns it into the real ones, so texto_justifica can pad and cut it like
 * ordinary text. toPrinterCodePage instead takes the page as an argument and encodes directly. The
 * remaining tests cover small helpers for digits, amounts, postcodes, state codes and EAN-13 check
 * digits.
 */
#include "platform/text/codepage.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace kd::text;

namespace {

// A converted string carries one character for each printer byte, so encoding it as Windows-1252
// yields the bytes the printer would receive.
QByteArray bytesOf(const QString &printed)
{
    return toWindows1252(printed);
}

} // namespace

TEST(TiraAcento, EveryLetterOfTheTableGivesItsPrinterByteOrPlainLetter)
{
    struct Row
    {
        const char16_t *in;
        const char *out; // one byte per input letter
    };
    // Letters without a printer byte of their own fall back to the plain letter: À gives A, while
    // Â gives 8F. The last row shows characters outside the table going through as their
    // Windows-1252 bytes.
    const Row rows[] = {
        {u"ªº", "\xA6\xA7"},
        {u"ÀÁÃÄ", "AAAA"},
        {u"ÂÇ", "\x8F\x80"},
        {u"ÈÊË", "EEE"},
        {u"É", "\x90"},
        {u"ÌÍÎÏ", "IIII"},
        {u"Ñ", "\xA5"},
        {u"ÒÓÔÕÖ", "OOOOO"},
        {u"ÙÚÛ", "UUU"},
        {u"Ü", "\x9A"},
        {u"àáâãäç", "\x85\xA0\x83\x86\x84\x87"},
        {u"èéêë", "e\x82\x88\x89"},
        {u"ìíîï", "i\xA1i\x8B"},
        {u"ñ", "\xA4"},
        {u"òóôõö", "\x95\xA2\x93o\x94"},
        {u"ùúûü", "u\xA3u\x81"},
        {u"abc XYZ 019 ¿ÿ€", "abc XYZ 019 \xBF\xFF\x80"}, // others unchanged
    };
    for (const Row &row : rows) {
        // No length is passed, so fromUtf16 reads up to the terminating zero of the literal.
        const QString in = QString::fromUtf16(row.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(bytesOf(tiraacento(in)), QByteArray(row.out));
    }
}

TEST(TiraAcento, UndefinedWindowsBytesSurviveTheRoundTrip)
{
    // 81, 8F and 90 have no Windows-1252 letter; they must still reach the printer.
    const QString printed = tiraacento(QStringLiteral(u"üÂÉ"));
    // Both directions are needed: encoding gives the three bytes, and decoding them must give back
    // the same string, although the code page assigns them no letter.
    EXPECT_EQ(toWindows1252(printed), QByteArray("\x81\x8F\x90"));
    EXPECT_EQ(fromWindows1252(QByteArray("\x81\x8F\x90")), printed);
}

TEST(TextoJustifica, PadsCutsAndCentres)
{
    struct Row
    {
        const char16_t *text;
        int width;
        const char *tipo;
        char fill;
        const char *expected;
    };
    // When centring leaves an odd number of fill characters, the extra one goes on the left: ABC
    // in 6 has three to place, two before and one after. A width of 5 is first lowered to 4, which
    // leaves a single one, on the left.
    const Row rows[] = {
        {u"ABC", 6, "E", '0', "000ABC"},
        {u"ABC", 6, "D", ' ', "ABC   "},
        {u"ABC", 6, "C", '*', "**ABC*"},
        {u"ABC", 5, "C", '*', "*ABC"},       // odd width lowered by one
        {u"ABCDEFGH", 5, "E", ' ', "ABCDE"}, // longer text keeps its first characters
        {u"ABCDEFGH", 5, "D", ' ', "ABCDE"},
        {u"ABCDEFGH", 4, "C", ' ', "ABCD"},
        {u"ABC", 3, "E", '0', "ABC"},
        {u"ABC", 0, "D", ' ', ""},
        {u"ABC", 6, "X", '0', "ABC"}, // unknown kind: text unchanged, not padded
        {u"ABC", 6, "e", '0', "ABC"}, // the kind is compared exactly
        {u"", 3, "E", '0', "000"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.tipo) + " " + std::to_string(row.width));
        EXPECT_EQ(texto_justifica(QString::fromUtf16(row.text), row.width,
                                  QString::fromLatin1(row.tipo), QChar(row.fill)),
                  QString::fromLatin1(row.expected));
    }
}

TEST(TextoJustifica, ConvertsAccentsToPrinterBytesBeforePadding)
{
    // Each accented letter becomes exactly one byte, so AÇÃO already fills its 4 columns and no
    // fill is added.
    EXPECT_EQ(bytesOf(texto_justifica(QStringLiteral(u"AÇÃO"), 4, QStringLiteral("E"), u' ')),
              QByteArray("\x41\x80\x41\x4F"));
    EXPECT_EQ(bytesOf(texto_justifica(QStringLiteral(u"Çé"), 4, QStringLiteral("D"), u'.')),
              QByteArray("\x80\x82.."));
}

TEST(TextHelpers, SmallOperationsOfTheTable)
{
    EXPECT_EQ(RemoveAcentos(QStringLiteral(u"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")),
              QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU"));
    // Letters with a grave accent other than à, and ñ, are not in this table and stay as they are;
    // the ã of São is replaced.
    EXPECT_EQ(RemoveAcentos(QStringLiteral(u"èìòùñ São")), QStringLiteral(u"èìòùñ Sao"));
    // The last character is an Arabic-Indic digit. Unicode classes it as a digit, but the result
    // must hold 0 to 9 alone.
    EXPECT_EQ(somenteNumero(QStringLiteral(u"(11) 98765-4321 ٣")), QStringLiteral("11987654321"));
    // The decimal comma goes as well as the dot, so 1.234,56 turns into its digits in cents.
    EXPECT_EQ(tira_ponto(QStringLiteral("1.234,56")), QStringLiteral("123456"));
    EXPECT_EQ(tira_aspa(QStringLiteral("D'Ávila's")), QStringLiteral(u"DÁvilas"));
    EXPECT_EQ(Space(3), QStringLiteral("   "));
    EXPECT_EQ(Space(-1), QString());
    EXPECT_EQ(tbReplChar(u'-', 4), QStringLiteral("----"));
}

TEST(TextHelpers, FormataValorProsoft)
{
    // The width counts the decimal point: 0000123.46 has ten characters.
    EXPECT_EQ(FormataValorProsoft(10, 123.456), QStringLiteral("0000123.46"));
    EXPECT_EQ(FormataValorProsoft(10, -5.005), QStringLiteral("0000005.01")); // no sign
    EXPECT_EQ(FormataValorProsoft(6, 0), QStringLiteral("000.00"));
    EXPECT_EQ(FormataValorProsoft(4, 12345.6), QStringLiteral("12345.60")); // never cut
}

TEST(TextHelpers, IsFloatReadsTheDecimalComma)
{
    EXPECT_DOUBLE_EQ(isFloat(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(isFloat(QStringLiteral(" -12,25 ")), -12.25);
    EXPECT_DOUBLE_EQ(isFloat(QStringLiteral("7")), 7);
    EXPECT_DOUBLE_EQ(isFloat(QStringLiteral("12a")), 0);
    // A point is not accepted here, unlike in parseFloat, which reads "10.25" as 10.25. Unreadable
    // text gives 0, so the result cannot tell it from a typed zero.
    EXPECT_DOUBLE_EQ(isFloat(QStringLiteral("1.5")), 0);
    EXPECT_DOUBLE_EQ(isFloat(QString()), 0);
}

TEST(TextHelpers, FormataCEP)
{
    EXPECT_EQ(FormataCEP(QStringLiteral("01310100")), QStringLiteral("01310-100"));
    // Other characters are dropped before the dash is placed, which makes formatting twice
    // harmless. The dash follows the digits even when too few were given, but without a digit the
    // result is empty.
    EXPECT_EQ(FormataCEP(QStringLiteral("01310-100")), QStringLiteral("01310-100"));
    EXPECT_EQ(FormataCEP(QStringLiteral("1234")), QStringLiteral("1234-"));
    EXPECT_EQ(FormataCEP(QStringLiteral("abc")), QString());
}

TEST(TextHelpers, ChecaEstado)
{
    struct Row
    {
        const char *text;
        bool valid;
    };
    // What passes is empty text or one whole two-letter code in either case; half a code or two
    // codes joined are refused.
    const Row rows[] = {
        {"SP", true},  {"sp", true}, {"EX", true},    {"FN", true},
        {"RR", true},  {"", true},   {"SS", false}, // occurs first at an even position
        {"XX", false}, {"S", false}, {"SPMG", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ChecaEstado(QString::fromLatin1(row.text)), row.valid);
    }
}

TEST(TextHelpers, CalculaDigEAN13)
{
    // Digits are weighted 1 and 3 in turn: 7 + 24 + 9 + 3 + 3 is 46, and 4 more reach the next
    // multiple of ten.
    EXPECT_EQ(CalculaDigEAN13(QStringLiteral("789100000001")), QStringLiteral("4"));
    // With thirteen digits the last one is left out of the sum, so a complete code gives its own
    // check digit again.
    EXPECT_EQ(CalculaDigEAN13(QStringLiteral("7891000000014")), QStringLiteral("4"));
    // A sum that is already a multiple of ten must give 0, not 10.
    EXPECT_EQ(CalculaDigEAN13(QStringLiteral("000000000000")), QStringLiteral("0"));
    EXPECT_EQ(CalculaDigEAN13(QStringLiteral("78910000")), QString());
}

TEST(CodePage, Cp437AndWindows1252RoundTrip)
{
    // All 256 values are tried, so bytes that Windows-1252 leaves undefined have to survive
    // decoding and encoding too.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(toCp437(fromCp437(all)), all);
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
    // CP437 has no Ã and toCp437 writes '?' for it; the plain-letter fallback belongs to
    // toPrinterCodePage.
    EXPECT_EQ(toCp437(QStringLiteral(u"ÇÃ│")), QByteArray("\x80?\xB3"));
    EXPECT_EQ(toWindows1252(QStringLiteral(u"€ção✓")), QByteArray("\x80\xE7\xE3o?"));
    EXPECT_EQ(fromWindows1252(QByteArray("\x93ok\x94")), QStringLiteral(u"“ok”"));
}

TEST(CodePage, PrinterPagesGiveEachPortugueseLetterItsOwnByte)
{
    const QString letters = QStringLiteral(u"áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇªº");
    for (const int page : {850, 860}) {
        SCOPED_TRACE(page);
        const QByteArray bytes = toPrinterCodePage(letters, page);
        // One byte for each letter is what makes index i mean the same letter in both, so the loop
        // runs only if the sizes agree.
        ASSERT_EQ(bytes.size(), letters.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // A byte below 0x80 would be the plain-letter fallback. Together with the count of 1,
            // this shows that no accent is lost and no two letters print alike.
            EXPECT_GE(uchar(bytes.at(i)), 0x80) << i;
            EXPECT_EQ(bytes.count(bytes.at(i)), 1) << "byte of " << i << " shared";
        }
    }
    struct Row
    {
        int page;
        QString text;
        QByteArray bytes;
    };
    // In the first row the literal is broken after \x87 because a hex escape takes every hex digit
    // that follows, and the next letter is an a. Page 437 has ç but no ã, hence the plain a there.
    const Row rows[] = {
        {437, QStringLiteral(u"coração Ângelo"),
         QByteArray("cora\x87"
                    "ao Angelo")},
        {850, QStringLiteral(u"coração Ângelo"), QByteArray("cora\x87\xC6o \xB6ngelo")},
        {860, QStringLiteral(u"coração Ângelo"), QByteArray("cora\x87\x84o \x8Fngelo")},
        // Letters the page lacks print plain; what has no plain letter is '?'.
        {437, QStringLiteral(u"ÕÁ €✓"), QByteArray("OA ??")},
        {860, QStringLiteral(u"äÿ"), QByteArray("ay")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(toPrinterCodePage(r.text, r.page), r.bytes) << r.page << r.text.toStdString();
    EXPECT_EQ(printerCodePage(QStringLiteral("850")), 850);
    EXPECT_EQ(printerCodePage(QStringLiteral(" 860")), 860);
    // A setting that names no supported page falls back to 437 instead of failing, and so does
    // 1252, which exists as a code page but not as a choice here.
    for (const char *other : {"", "437", "1252", "abc"})
        EXPECT_EQ(printerCodePage(QString::fromLatin1(other)), 437) << other;
}
