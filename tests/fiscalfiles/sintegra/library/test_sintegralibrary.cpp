// The Sintegra record library: the exact line of each record, the values it refuses, and the
// trailer it counts. Every file put together here also passes the independent layout check.
#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "platform/text/linefile.h"
#include "support/qtprinters.h"
#include "support/sintegralayout/sintegralayout.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using kd::fiscalfiles::sintegra::SintegraLibrary;
using kd::testsupport::sintegralayout::isSintegraFile;

// Builds an alphanumeric field: blanks on the right, and the last argument makes leftJustified()
// cut a longer text to the width.
QString x(const char *text, int width)
{
    return QString::fromUtf8(text).leftJustified(width, QLatin1Char(' '), true);
}
QString z(int width)
{
    return QString(width, QLatin1Char('0'));
}
QString b(int width)
{
    return QString(width, QLatin1Char(' '));
}
// Builds a numeric field with leading zeros. Unlike x() it does not cut, so digits too many for
// the width make the whole expected line differ.
QString n(const char *digits, int width)
{
    return QString::fromLatin1(digits).rightJustified(width, QLatin1Char('0'));
}

// The form that stands in the lines. The tests pass the number with or without punctuation and
// expect this one in both cases.
const QString kCnpj = QStringLiteral("11222333000181");

// A generation for December 2024 that has written its records 10 and 11.
class SintegraLibraryTest : public ::testing::Test
{
protected:
    // The order matters: Inicia_SIntegra() opens a generation, then Registro10 sets the period
    // that later dates are held against and the CNPJ and registration that the trailer repeats. A
    // record 11 before the start is refused.
    void SetUp() override
    {
        lib.Inicia_SIntegra();
        lines << lib.Registro10("11.222.333/0001-81", "ISENTO", "Loja Ação Ltda", "São Paulo",
                                "sp", "(11) 3333-4444", "01/12/2024", "31/12/2024", "3", "3", "1");
        lines << lib.Registro11("Rua das Flores", "123", "Sala 2", "Centro", "01234-567", "Maria",
                                "(11) 1234-5678");
        // Error texts begin with '-', so a refused header ends the test here instead of showing up
        // later as a wrong count.
        for (const QString &line : lines)
            ASSERT_FALSE(line.startsWith(QLatin1Char('-'))) << line.toStdString();
    }

    // The lines as a file, written as the run writes it; a copy stays under test-artifacts.
    QByteArray file(const QStringList &all)
    {
        // The folder carries the suite and test name, so tests do not overwrite each other's file.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                            + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                            + QString::fromLatin1(info->name());
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/sintegra.txt");
        kd::text::LineFileWriter writer(path, kd::text::LineFileWriter::Mode::Whole);
        for (const QString &line : all)
            writer.writeLine(line);
        // The commit comes before the file is read back, so the bytes handed to the layout check
        // are those of the finished file.
        writer.commit();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // GoogleTest creates a new fixture for each test, so the period and the counts do not pass
    // from one test to the next.
    SintegraLibrary lib;
    QStringList lines;
};

// Input is normalised on its way into the line: accents go, "sp" becomes SP, phone and CNPJ lose
// their punctuation, and dates turn into year, month, day. The three closing codes stand side by
// side, so "3", "3", "1" gives 331.
TEST_F(SintegraLibraryTest, HeaderRecordsAreWrittenFieldByField)
{
    EXPECT_EQ(lines[0], "10" + kCnpj + x("ISENTO", 14) + x("Loja Acao Ltda", 35)
                            + x("Sao Paulo", 30)
                            + "SP"
                              "1133334444"
                              "20241201"
                              "20241231"
                              "331");
    // The house number is padded to 5 digits and the phone to 12, so (11) 1234-5678 becomes
    // 001112345678, while record 10 writes its phone in 10.
    EXPECT_EQ(lines[1], "11" + x("Rua das Flores", 34) + "00123" + x("Sala 2", 22)
                            + x("Centro", 15) + "01234567" + x("Maria", 28) + "001112345678");
    // Starts a new generation for the second record 10, whose empty phone becomes ten zeros.
    lib.Inicia_SIntegra();
    // "4- Desfazimento" of the form is the table's 5; a valid SP registration is written bare.
    EXPECT_EQ(lib.Registro10(kCnpj, "110.042.490.114", "L", "M", "SP", "", "01/12/2024",
                             "31/12/2024", "3", "3", "4"),
              "10" + kCnpj + x("110042490114", 14) + x("L", 35) + x("M", 30) + "SP" + z(10)
                  + "20241201"
                    "20241231"
                    "335");
}

// The call receives the library instead of making one, so all cases add to the counts that the
// trailer then reports.
struct RecordCase
{
    const char *name;
    std::function<QString(SintegraLibrary &)> call;
    QString expected;
};

// The cases share one library, so their number is part of the expected trailer: a new case also
// changes the pair of its type and the 99 total.
TEST_F(SintegraLibraryTest, EveryRecordGivesItsExactLineAndTheFilePassesTheLayoutCheck)
{
    const QString serial = x("BE0123456789", 20);
    const QString code = x("ABC123", 14);
    const RecordCase cases[] = {
        {"50 as the Manual's example",
         [](SintegraLibrary &l) {
             // Amounts carry two implied decimals in 13 digits, so 110,00 is 0000000011000; the
             // rate 18,0 is completed to 1800 in four.
             return l.Registro50("11.222.333/0001-81", "ISENTO", "05/12/2024", "SP", "55", "1",
                                 "123", "5102", "P", "110,00", "110,00", "19,80", "0,00", "0,00",
                                 "18,0", "N");
         },
         "50" + kCnpj + "ISENTO" + b(8)
             + "20241205"
               "SP"
               "55"
               "1"
             + b(2)
             + "000123"
               "5102"
               "P"
               "0000000011000"
               "0000000011000"
               "0000000001980"
             + "0000000000000"
               "0000000000000"
               "1800"
               "N"},
        {"50 of a CPF, model 1A, a seven-digit number, point decimals",
         [](SintegraLibrary &l) {
             // Shows what is repaired rather than refused: the CPF is padded to 14 digits, model
             // 1A is written 01, lower case is raised, a one-digit day is completed, empty amounts
             // become zeros, and 1234.5 and 1234,5 both give 123450. Of the note number 1234567
             // the last six digits are kept.
             return l.Registro50("529.982.247-25", "isento", "6/12/2024", "RJ", "1A", "",
                                 "1234567", "6.102", "t", "1234.5", "", "", "1234,5", "", "7,00",
                                 "s");
         },
         "50"
         "00052998224725"
             + x("ISENTO", 14)
             + "20241206"
               "RJ"
               "01"
             + b(3) + "234567"
             + "6102"
               "T"
             + n("123450", 13) + z(13) + z(13) + n("123450", 13) + z(13) + "0700" + "S"},
        {"51",
         [](SintegraLibrary &l) {
             // This record has no model, so the series follows the UF directly.
             return l.Registro51(kCnpj, "ISENTO", "05/12/2024", "SP", "1", "123", "5102", "100,00",
                                 "10,00", "0", "0", b(20), "N");
         },
         "51" + kCnpj + x("ISENTO", 14)
             + "20241205"
               "SP"
             + x("1", 3)
             + "000123"
               "5102"
             + n("10000", 13) + n("1000", 13) + z(13) + z(13) + b(20) + "N"},
        {"53",
         [](SintegraLibrary &l) {
             // 5,5 has one decimal and is completed to 550; the amounts of this record also have
             // two implied decimals.
             return l.Registro53(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "123", "5405",
                                 "T", "100,00", "18,00", "5,5", "N", " ", b(29));
         },
         "53" + kCnpj + x("ISENTO", 14)
             + "20241205"
               "SP"
               "55"
             + x("1", 3)
             + "000123"
               "5405"
               "T"
             + n("10000", 13) + n("1800", 13) + n("550", 13)
             + "N"
               " "
             + b(29)},
        {"54",
         [](SintegraLibrary &l) {
             // The quantity has three implied decimals, so 2,5 is 2500 in 11 digits, while the
             // amounts after it have two in 12 digits. The item number 1 is padded to 001.
             return l.Registro54("11.222.333/0001-81", "55", "1", "123", "5102", "000", "1",
                                 "ABC123", "2,5", "110,00", "0", "110,00", "0", "0", "18,0");
         },
         "54" + kCnpj + "55" + x("1", 3)
             + "000123"
               "5102"
               "000"
               "001"
             + code + n("2500", 11) + n("11000", 12) + z(12) + n("11000", 12) + z(12) + z(12)
             + "1800"},
        {"55",
         [](SintegraLibrary &l) {
             // The month is written as month and year, 122024, unlike the full dates, which begin
             // with the year.
             return l.Registro55("11.222.333/0001-81", "ISENTO", "10/12/2024", "SP", "RJ", "001",
                                 "1234", "ABC999", "50,00", "10/12/2024", "122024", "Conv 1");
         },
         "55" + kCnpj + x("ISENTO", 14)
             + "20241210"
               "SP"
               "RJ"
               "001"
               "1234"
             + x("ABC999", 20) + n("5000", 13)
             + "20241210"
               "122024"
             + x("Conv 1", 30)},
        {"60M",
         [](SintegraLibrary &l) {
             // The two amounts take 16 digits here against 13 in record 50, and the empty last
             // argument becomes 37 blanks.
             return l.Registro60M("05/12/2024", "BE0123456789", "1", "2D", "100", "200", "10", "1",
                                  "500,00", "9000,00", "");
         },
         "60M20241205" + serial
             + "001"
               "2D"
               "000100"
               "000200"
               "000010"
               "001"
             + n("50000", 16) + n("900000", 16) + b(37)},
        {"60A",
         [](SintegraLibrary &l) {
             return l.Registro60A("05/12/2024", "BE0123456789", "1800", "50,00", "");
         },
         "60A20241205" + serial + "1800" + n("5000", 12) + b(79)},
        {"60D",
         [](SintegraLibrary &l) {
             // 2,000 and 20,00 give the same digits, 2000, because the quantity has three implied
             // decimals and the amounts two.
             return l.Registro60D("05/12/2024", "BE0123456789", "ABC123", "2,000", "20,00",
                                  "20,00", "1800", "3,60", b(19));
         },
         "60D20241205" + serial + code + n("2000", 13) + n("2000", 16) + n("2000", 16) + "1800"
             + n("360", 13) + b(19)},
        {"60I with a filler of 19 blanks for 16",
         [](SintegraLibrary &l) {
             // The situation "f" is raised to F and padded to four positions. The filler is cut
             // from 19 to 16 blanks, without which the line would pass 126.
             return l.Registro60I("05/12/2024", "BE0123456789", "2D", "150", "1", "ABC123",
                                  "1,000", "10,00", "10,00", "f", "0,00", b(19));
         },
         "60I20241205" + serial
             + "2D"
               "000150"
               "001"
             + code + n("1000", 13) + n("1000", 13) + n("1000", 12) + "F   " + z(12) + b(16)},
        {"60R",
         [](SintegraLibrary &l) {
             // The filler is widened here: 19 blanks are passed and 54 written, which brings the
             // line to 126.
             return l.Registro60R("122024", "ABC123", "3,000", "30,00", "30,00", "1800", b(19));
         },
         "60R122024" + code + n("3000", 13) + n("3000", 16) + n("3000", 16) + "1800" + b(54)},
        {"61",
         [](SintegraLibrary &l) {
             // An empty CNPJ and registration become 28 blanks here, where record 50 for SP
             // refuses an empty CNPJ. Model "2" is completed to 02.
             return l.Registro61("", "", "06/12/2024", "2", "D", "", "10", "20", "100,00",
                                 "100,00", "18,00", "0", "0", "18,00", " ");
         },
         "61" + b(28)
             + "20241206"
               "02"
             + x("D", 3) + b(2)
             + "000010"
               "000020"
             + n("10000", 13) + n("10000", 13) + n("1800", 12) + z(13) + z(13)
             + "1800"
               " "},
        {"61R with situation F",
         [](SintegraLibrary &l) {
             // Situation F is written as 0000 in this record, while 60I keeps the letter. The
             // slash in 12/2024 is dropped.
             return l.Registro61R("12/2024", "ABC123", "4,000", "40,00", "40,00", "F", b(19));
         },
         "61R122024" + code + n("4000", 13) + n("4000", 16) + n("4000", 16) + "0000" + b(54)},
        {"70 with an empty freight payer",
         [](SintegraLibrary &l) {
             // An empty payer becomes 0. The first amount has 13 digits and the four after it have
             // 14, so they cannot share one width.
             return l.Registro70("11.222.333/0001-81", "ISENTO", "07/12/2024", "SP", "08", "1", "",
                                 "5678", "1352", "300,00", "300,00", "36,00", "0", "0", "", "N");
         },
         "70" + kCnpj + x("ISENTO", 14)
             + "20241207"
               "SP"
               "08"
               "1"
             + b(2)
             + "005678"
               "1352"
             + n("30000", 13) + n("30000", 14) + n("3600", 14) + z(14) + z(14)
             + "0"
               "N"},
        {"71",
         [](SintegraLibrary &l) {
             // The line holds two parties; the second is a CPF, padded on the left to 14 digits
             // like the one in record 50. Its own note gets a model of two digits, 01, and a
             // number of six, 000999.
             return l.Registro71(kCnpj, "ISENTO", "07/12/2024", "SP", "08", "1", "", "5678", "RJ",
                                 "529.982.247-25", "ISENTO", "01/12/2024", "1", "1", "999",
                                 "300,00", b(12));
         },
         "71" + kCnpj + x("ISENTO", 14)
             + "20241207"
               "SP"
               "08"
               "1"
             + b(2)
             + "005678"
               "RJ"
             + "00052998224725" + x("ISENTO", 14)
             + "20241201"
               "01"
             + x("1", 3) + "000999" + n("30000", 14) + b(12)},
        {"74 held by the informant",
         [](SintegraLibrary &l) {
             // With holder code 1 a CNPJ of zeros is accepted; the refusal test shows that code 2
             // needs a real one.
             return l.Registro74("31/12/2024", "ABC123", "10,000", "55,50", "1", "00000000000000",
                                 b(14), "SP", "");
         },
         "74"
         "20241231"
             + code + n("10000", 13) + n("5550", 13) + "1" + z(14) + b(14) + "SP" + b(45)},
        {"75 with accents",
         [](SintegraLibrary &l) {
             // Each accented letter gives one plain letter, so the description still fills 53
             // positions. The 18,00 rate takes four digits, while the percentages on either side
             // of it take five.
             return l.Registro75("01/12/2024", "31/12/2024", "ABC123", "84713012",
                                 "Caneta Azul Ç Ñ", "UN", "0,00", "18,00", "0.00", "0.00");
         },
         "75"
         "20241201"
         "20241231"
             + code + "84713012" + x("Caneta Azul C N", 53) + x("UN", 6) + z(5) + "1800" + z(5)
             + z(13)},
    };
    QStringList all = lines;
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = c.call(lib);
        EXPECT_EQ(line, c.expected);
        // The length is checked apart from the text, because an expected line put together with a
        // wrong width could agree with an equally wrong result.
        EXPECT_EQ(line.size(), 126);
        all << line;
    }
    // Eleven types and the grand total: twelve pairs, two lines.
    const QStringList trailer = lib.Registro90Lines();
    // Asserted, not expected, because both lines are indexed below.
    ASSERT_EQ(trailer.size(), 2);
    const QString head = "90" + kCnpj + x("ISENTO", 14);
    // A pair is a two-digit type and an eight-digit count. Nine fill a line: 30 characters of
    // head, 90 of pairs, 5 blanks and the closing digit make 126. Records 10 and 11 get no pair of
    // their own.
    EXPECT_EQ(trailer[0], head
                              + "5000000002"
                                "5100000001"
                                "5300000001"
                                "5400000001"
                                "5500000001"
                                "6000000005"
                                "6100000002"
                                "7000000001"
                                "7100000001"
                              + b(5) + "2");
    // The 99 pair counts all lines: 2 headers, 17 cases and the 2 trailer lines themselves, 21 in
    // all. The closing 2 is the number of type 90 lines and stands on both.
    EXPECT_EQ(trailer[1], head
                              + "7400000001"
                                "7500000001"
                                "9900000021"
                              + b(60) + b(5) + "2");
    all << trailer;
    EXPECT_TRUE(isSintegraFile(file(all)));
}

struct RefusalCase
{
    const char *name;
    std::function<QString(SintegraLibrary &)> call;
    const char *says; // a piece of the message
};

// Fills the remaining arguments with values that record 50 accepts, so the field a case varies is
// the reason for its refusal.
QString record50(SintegraLibrary &l, const QString &cnpj, const QString &ie, const QString &date,
                 const QString &uf, const QString &model, const QString &total)
{
    return l.Registro50(cnpj, ie, date, uf, model, "1", "123", "5102", "P", total, "0", "0", "0",
                        "0", "18,00", "N");
}

// The cases run on a library that already holds records 10 and 11, and the trailer at the end
// would show any refused record that had entered the counts.
TEST_F(SintegraLibraryTest, RefusedValuesGiveAnErrorTextAndAreNotCounted)
{
    const RefusalCase cases[] = {
        {"bad CNPJ check digit",
         [](SintegraLibrary &l) {
             // The valid number ends in 81. The message quotes the digits without punctuation,
             // after normalisation.
             return record50(l, "11.222.333/0001-82", "ISENTO", "05/12/2024", "SP", "55", "1");
         },
         "CNPJ/CPF \"11222333000182\" inválido"},
        {"bad CPF check digit",
         [](SintegraLibrary &l) {
             return record50(l, "529.982.247-24", "ISENTO", "05/12/2024", "SP", "55", "1");
         },
         "inválido"},
        {"IE invalid for its UF",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "110.042.490.115", "05/12/2024", "SP", "55", "1");
         },
         "inscrição estadual \"110042490115\" inválida para SP"},
        {"31/02/2024",
         [](SintegraLibrary &l) {
             // The text has the right shape but names no day of the calendar, so a check of the
             // pattern alone would let it pass.
             return record50(l, kCnpj, "ISENTO", "31/02/2024", "SP", "55", "1");
         },
         "data \"31/02/2024\" inválida"},
        {"a date outside the period",
         [](SintegraLibrary &l) {
             // One day before the period opens: the date itself is valid and is refused for the
             // period alone.
             return record50(l, kCnpj, "ISENTO", "30/11/2024", "SP", "55", "1");
         },
         "fora do período de 01/12/2024 a 31/12/2024"},
        {"a month outside the period",
         [](SintegraLibrary &l) { return l.Registro60R("112024", "A", "1", "1", "1", "F", ""); },
         "fora do período"},
        {"123456789012,00 in N13(2)",
         [](SintegraLibrary &l) {
             // Twelve integer digits and two implied decimals make 14, one more than the field
             // holds.
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "SP", "55", "123456789012,00");
         },
         "não cabe em 13 dígitos"},
        {"-1,00",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "SP", "55", "-1,00");
         },
         "negativo"},
        {"an amount that is no number",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1,2,3x");
         },
         "não é um valor"},
        {"an empty CNPJ on UF SP",
         [](SintegraLibrary &l) {
             // An empty CNPJ and one of zeros, in the next case, get different messages: not given
             // and invalid. For UF EX the empty one is accepted.
             return record50(l, "", "ISENTO", "05/12/2024", "SP", "55", "1");
         },
         "CNPJ): não informado"},
        {"zeros for a CNPJ outside UF EX",
         [](SintegraLibrary &l) {
             return record50(l, z(14), "ISENTO", "05/12/2024", "SP", "55", "1");
         },
         "inválido"},
        {"model 99",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "SP", "99", "1");
         },
         "modelo \"99\" inválido"},
        {"a missing model",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "SP", "", "1");
         },
         "Modelo): não informado"},
        {"a missing date",
         [](SintegraLibrary &l) { return record50(l, kCnpj, "ISENTO", "", "SP", "55", "1"); },
         "não informado"},
        {"an unknown UF",
         [](SintegraLibrary &l) {
             return record50(l, kCnpj, "ISENTO", "05/12/2024", "XX", "55", "1");
         },
         "UF \"XX\" inválida"},
        {"issuer neither P nor T",
         [](SintegraLibrary &l) {
             return l.Registro53(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "1", "5405", "Q",
                                 "0", "0", "0", "N", "", "");
         },
         "emitente \"Q\" inválido"},
        {"situation C",
         [](SintegraLibrary &l) {
             return l.Registro50(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "1", "5102", "P",
                                 "1", "0", "0", "0", "0", "0", "C");
         },
         "situação \"C\" inválida"},
        {"CFOP 4102",
         [](SintegraLibrary &l) {
             // CFOP groups begin with 1, 2, 3, 5, 6 or 7, so 4102 is refused although it has four
             // digits.
             return l.Registro50(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "1", "4102", "P",
                                 "1", "0", "0", "0", "0", "0", "N");
         },
         "CFOP \"4102\" inválido"},
        {"CFOP of three digits",
         [](SintegraLibrary &l) {
             // A short CFOP is refused and not padded, unlike the item number, where 1 becomes
             // 001.
             return l.Registro54(kCnpj, "55", "1", "1", "510", "000", "1", "A", "1", "1", "0", "0",
                                 "0", "0", "0");
         },
         "CFOP \"510\" inválido"},
        {"tax-situation code X",
         [](SintegraLibrary &l) { return l.Registro60A("05/12/2024", "S", "X", "1", ""); },
         "situação tributária \"X\" inválida"},
        {"a letter in a numeric code",
         [](SintegraLibrary &l) {
             // The letter is not stripped to leave 1, as punctuation is elsewhere; the value is
             // refused whole.
             return l.Registro60M("05/12/2024", "S", "1A", "2D", "1", "2", "1", "1", "1", "1", "");
         },
         "\"1A\" não é numérico"},
        {"a coupon model outside 2B, 2C, 2D",
         [](SintegraLibrary &l) {
             // Record 50 accepts model 01, so the models allowed depend on the record.
             return l.Registro60M("05/12/2024", "S", "1", "01", "1", "2", "1", "1", "1", "1", "");
         },
         "modelo \"01\" inválido"},
        {"a holder's CNPJ missing for goods held by a third party",
         [](SintegraLibrary &l) {
             // Holder code 2 needs the CNPJ of the third party, so the empty one is not replaced
             // by zeros.
             return l.Registro74("31/12/2024", "A", "1", "1", "2", "", "ISENTO", "SP", "");
         },
         "não informado"},
        {"a coupon number wider than its field",
         [](SintegraLibrary &l) {
             // Seven digits for six positions are refused here, while record 50 shortens a note
             // number of that length to its last six digits.
             return l.Registro60I("05/12/2024", "S", "2D", "1234567", "1", "A", "1", "1", "1", "F",
                                  "0", "");
         },
         "passa de 6 dígitos"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = c.call(lib);
        // An error is a minus sign, a four-digit code and then the text, so a result must be
        // longer than 5 before position 5 is read.
        ASSERT_GT(result.size(), 5);
        EXPECT_EQ(result[0], QLatin1Char('-'));
        bool digits = false;
        result.mid(1, 4).toInt(&digits);
        EXPECT_TRUE(digits) << result.toStdString();
        // The text follows the code without a space, so a caller can cut the message at position
        // 5.
        EXPECT_NE(result[5], QLatin1Char(' '));
        EXPECT_TRUE(result.mid(5).contains(QString::fromUtf8(c.says))) << result.toStdString();
    }
    // Only 10 and 11 were lines: 99 counts them and the one trailer.
    EXPECT_EQ(lib.Registro90(),
              "90" + kCnpj + x("ISENTO", 14) + "9900000003" + b(80) + b(5) + "1");
}

// UF EX turns an empty CNPJ into 14 zeros and an empty registration into 14 blanks; the same empty
// CNPJ is refused for SP.
TEST_F(SintegraLibraryTest, ForeignPartnersTakeZerosForTheirDocuments)
{
    const QString line = lib.Registro50("", "", "05/12/2024", "EX", "01", "1", "9", "7102", "P",
                                        "10,00", "0", "0", "10,00", "0", "0", "N");
    EXPECT_EQ(line.mid(0, 30), "50" + z(14) + b(14));
    EXPECT_EQ(line.size(), 126);
}

TEST_F(SintegraLibraryTest, TheTrailerCountsTheLinesReturnedSinceTheStart)
{
    QStringList all = lines;
    // The library is captured by reference and counts each accepted call, so the returned line has
    // to go into the file as well or the trailer would not match it.
    auto r50 = [&](const char *cnpj, const char *number) {
        return lib.Registro50(cnpj, "ISENTO", "05/12/2024", "SP", "55", "1", number, "5102", "P",
                              "10,00", "10,00", "1,80", "0", "0", "18,00", "N");
    };
    auto r54 = [&](const char *item) {
        return lib.Registro54(kCnpj, "55", "1", "1", "5102", "000", item, "A", "1", "10,00", "0",
                              "10,00", "0", "0", "18,00");
    };
    all << r50("11222333000181", "1") << r50("11222333000181", "2");
    all << r54("1") << r54("2") << r54("3");
    all << lib.Registro60M("05/12/2024", "S1", "1", "2D", "1", "9", "1", "1", "10,00", "10,00",
                           "");
    all << lib.Registro60A("05/12/2024", "S1", "1800", "10,00", "");
    all << lib.Registro60D("05/12/2024", "S1", "A", "1", "10,00", "10,00", "1800", "1,80", "");
    // The product of the 54 and 60D lines is described, as every code of a file must be.
    all << lib.Registro75("01/12/2024", "31/12/2024", "A", "84713012", "Caneta", "UN", "0,00",
                          "18,00", "0.00", "0.00");
    for (const QString &line : all)
        ASSERT_FALSE(line.startsWith(QLatin1Char('-'))) << line.toStdString();
    // Refused for its check digit, and so left out of the pair for type 50, which must still read
    // 2.
    ASSERT_TRUE(r50("11222333000182", "3").startsWith(QLatin1Char('-')));

    const QString trailer = lib.Registro90();
    // 12 is records 10 and 11, two of type 50, three of 54, three of 60, one of 75 and the trailer
    // itself. Five pairs fit on one line, so the closing digit is 1.
    EXPECT_EQ(trailer, "90" + kCnpj + x("ISENTO", 14)
                           + "5000000002"
                             "5400000003"
                             "6000000003"
                             "7500000001"
                             "9900000012"
                           + b(40) + b(5) + "1");
    all << trailer;
    EXPECT_TRUE(isSintegraFile(file(all)));
    lib.Finaliza_SIntegra();
}

TEST(SintegraLibrary, EachGenerationStartsAfresh)
{
    // No generation has been started on this library, so the record 11 below is refused with
    // -0002.
    SintegraLibrary lib;
    EXPECT_TRUE(lib.Registro11("R", "1", "", "", "", "", "").startsWith(QStringLiteral("-0002")));

    // A run aborted after some documents, never finished.
    lib.Inicia_SIntegra();
    // The results of these two calls are dropped; what counts is the period and the totals they
    // leave in the library.
    lib.Registro10(kCnpj, "ISENTO", "L", "M", "SP", "", "01/12/2024", "31/12/2024", "3", "3", "1");
    lib.Registro50(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "1", "5102", "P", "1", "0", "0",
                   "0", "0", "0", "N");

    lib.Inicia_SIntegra();
    // The restart has discarded the earlier record 10, and without its CNPJ and registration a
    // trailer is refused with -0003.
    EXPECT_TRUE(lib.Registro90().startsWith(QStringLiteral("-0003")));
    lib.Registro10(kCnpj, "ISENTO", "L", "M", "SP", "", "01/01/2025", "31/01/2025", "3", "3", "1");
    // The old period is gone too: December is outside January.
    EXPECT_TRUE(lib.Registro50(kCnpj, "ISENTO", "05/12/2024", "SP", "55", "1", "1", "5102", "P",
                               "1", "0", "0", "0", "0", "0", "N")
                    .startsWith(QLatin1Char('-')));
    // The total of 2 is the new record 10 and the trailer. Neither the document of the aborted run
    // nor the refused one of December is in it.
    EXPECT_EQ(lib.Registro90(), "90" + kCnpj + x("ISENTO", 14) + "9900000002" + b(85) + "1");
    // Both dates are valid, but the period ends before it begins.
    EXPECT_TRUE(lib.Registro10(kCnpj, "ISENTO", "L", "M", "SP", "", "31/01/2025", "01/01/2025",
                               "3", "3", "1")
                    .startsWith(QStringLiteral("-0022")));
}

TEST(SintegraLibrary, ChecksOfferedToTheWorkTableFills)
{
    // The object is const and no generation is started, so these checks depend on their arguments
    // and can be used before any record is written.
    const SintegraLibrary lib;
    EXPECT_TRUE(lib.Verifica_CNPJ(QStringLiteral("11.222.333/0001-81")));
    EXPECT_FALSE(lib.Verifica_CNPJ(QStringLiteral("11.222.333/0001-82")));
    // An empty number is answered with false, like a wrong one, so a caller that needs to tell the
    // two apart must test for it first.
    EXPECT_FALSE(lib.Verifica_CNPJ(QString()));
    EXPECT_TRUE(lib.Verifica_InscEst(QStringLiteral("110.042.490.114"), QStringLiteral("SP")));
    EXPECT_FALSE(lib.Verifica_InscEst(QStringLiteral("110.042.490.115"), QStringLiteral("SP")));
    // 1A is accepted as given, although record 50 writes it as 01.
    EXPECT_TRUE(lib.Verifica_Modelo(QStringLiteral("1A")));
    EXPECT_TRUE(lib.Verifica_Modelo(QStringLiteral("55")));
    EXPECT_FALSE(lib.Verifica_Modelo(QStringLiteral("99")));
}

} // namespace
