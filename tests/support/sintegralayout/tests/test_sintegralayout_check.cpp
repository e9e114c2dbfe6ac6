// The layout check itself: it passes a hand-built file and finds the fault of each broken copy.
#include "support/sintegralayout/sintegralayout.h"

#include <QByteArray>

#include <functional>

#include <gtest/gtest.h>

namespace {

using kd::testsupport::sintegralayout::isSintegraFile;
using kd::testsupport::sintegralayout::SintegraLayout;

// Pads with blanks on the right up to width and cuts a longer value, so the result has exactly
// width characters and the columns after it stay in place. An empty value gives a run of blanks,
// which is how the fillers are made.
QByteArray text(const char *value, int width)
{
    return QByteArray(value).leftJustified(width, ' ', true);
}

QByteArray zeros(int width)
{
    return QByteArray(width, '0');
}

// A small December 2024 file, every line put together field by field from the printed layout.
struct HandFile
{
    // Adjacent literals are joined by the compiler before any + is applied, so a + is needed only
    // around the calls to text() and zeros(). The widths here add up to 2+14+14+35+30+2+10+8+8+3 =
    // 126. The two dates set the period, 1 to 31 December 2024, that the document dates below must
    // fall in.
    QByteArray r10 = "10"
                     "11222333000181"
                     + text("ISENTO", 14) + text("LOJA TESTE LTDA", 35) + text("SAO PAULO", 30)
                     + "SP"
                       "1133334444"
                       "20241201"
                       "20241231"
                       "331";
    QByteArray r11 = "11" + text("RUA DAS FLORES", 34) + "00123" + text("SALA 2", 22)
                     + text("CENTRO", 15) + "01234567" + text("MARIA", 28) + "001133334444";
    // Columns the broken cases rely on: date 31-38, state 39-40, model 41-42, CFOP 52-55, issuer
    // 56, total 57-69, situation 126. The amounts agree with each other: 110.00 at 18.00% is
    // 19.80, written 11000, 1800 and 1980. Changing a width here moves the positions used further
    // down.
    QByteArray r50 = "50"
                     "11222333000181"
                     + text("ISENTO", 14)
                     + "20241205"
                       "SP"
                       "55"
                     + text("1", 3)
                     + "000123"
                       "5102"
                       "P"
                       "0000000011000"
                       "0000000011000"
                     + "0000000001980" + zeros(13) + zeros(13)
                     + "1800"
                       "N";
    // Tied to the other lines: model, series, number and CFOP repeat those of r50, and the product
    // code ABC123 at 38-51 must also appear in r75.
    QByteArray r54 = "54"
                     "11222333000181"
                     "55"
                     + text("1", 3)
                     + "000123"
                       "5102"
                     + text("000", 3) + "001" + text("ABC123", 14) + "00000001000" + "000000011000"
                     + zeros(12) + "000000011000" + zeros(12) + zeros(12) + "1800";
    QByteArray r60M = "60"
                      "M"
                      "20241205"
                      + text("BE0123456789", 20)
                      + "001"
                        "2D"
                        "000100"
                      + "000200"
                        "000010"
                        "001"
                      + zeros(14) + "50" + zeros(13) + "900" + text("", 37);
    // Shares the date and the 20-character text at 12-31 with r60M, which comes just before it in
    // the file. Columns 48-126 are blank filler.
    QByteArray r60A = "60"
                      "A"
                      "20241205"
                      + text("BE0123456789", 20) + "1800" + "000000005000" + text("", 79);
    QByteArray r75 = "75"
                     "20241201"
                     "20241231"
                     + text("ABC123", 14) + text("84713012", 8) + text("CANETA AZUL", 53)
                     + text("UN", 6) + zeros(5) + "1800" + zeros(5) + zeros(13);
    // From column 31 on come ten-character slots, a two-digit type and an eight-digit count: 50 at
    // 31, 54 at 41, 60 at 51, 75 at 61, 99 at 71. Type 60 counts 2 because r60M and r60A both
    // start with 60. The 99 slot counts all lines, including 10, 11 and this one: 8. Column 126
    // holds the number of 90 lines.
    QByteArray r90 = "90"
                     "11222333000181"
                     + text("ISENTO", 14)
                     + "5000000001"
                       "5400000001"
                     + "6000000002"
                       "7500000001"
                       "9900000008"
                     + text("", 45) + "1";

    QByteArray bytes() const
    {
        // join() puts CR LF only between the lines, so the last one gets its own here; the check
        // also wants the file to end with it.
        return (QByteArrayList{r10, r11, r50, r54, r60M, r60A, r75, r90}.join("\r\n")) + "\r\n";
    }
};

TEST(SintegraLayoutCheck, TheShippedLayoutHasEveryRecordOfTheFile)
{
    const SintegraLayout &layout = SintegraLayout::shipped();
    for (const char *record : {"10", "11", "50", "51", "53", "54", "55", "60M", "60A", "60D",
                               "60I", "60R", "61", "61R", "70", "71", "74", "75", "90"}) {
        SCOPED_TRACE(record);
        ASSERT_NE(layout.fields(QString::fromLatin1(record)), nullptr);
    }
    // Safe to dereference because the loop above asserts that "50" is present, and a failed ASSERT
    // leaves the test.
    EXPECT_EQ(layout.fields(QStringLiteral("50"))->size(), 17);
}

TEST(SintegraLayoutCheck, AHandBuiltFilePasses)
{
    const HandFile file;
    // Checks the hand-made data first: a miscounted width stops the test here and prints the line,
    // instead of showing up as a fault of the layout check.
    for (const QByteArray &line :
         {file.r10, file.r11, file.r50, file.r54, file.r60M, file.r60A, file.r75, file.r90})
        ASSERT_EQ(line.size(), 126) << line.constData();
    EXPECT_TRUE(isSintegraFile(file.bytes()));
}

struct Broken
{
    const char *name;
    // Takes the HandFile by value, so a case may edit its lines freely without touching the next
    // case.
    std::function<QByteArray(HandFile)> make;
    const char *fault; // a piece of the text the check must give
};

// Positions are 1-based like the start of a LayoutField, hence the - 1. The position must lie
// inside the line.
QByteArray withChar(QByteArray line, int position, char c)
{
    line[position - 1] = c;
    return line;
}

// Overwrites as many bytes as value has, so the line keeps its length as long as value ends by
// column 126. A shorter value leaves the rest of the old field standing.
QByteArray withText(QByteArray line, int position, const QByteArray &value)
{
    line.replace(position - 1, value.size(), value);
    return line;
}

TEST(SintegraLayoutCheck, EachBrokenFileIsRejectedForItsFault)
{
    const Broken cases[] = {
        {"a 125-character line",
         [](HandFile f) {
             f.r50.chop(1);
             return f.bytes();
         },
         "125 characters"},
        {"a letter in an N field",
         [](HandFile f) {
             // Column 60 is the fourth of the 13 digits of the total at 57-69, so the fault must
             // name that field.
             f.r50 = withChar(f.r50, 60, 'A');
             return f.bytes();
         },
         "Valor total"},
        {"a wrong 99",
         [](HandFile f) {
             f.r90 = withText(f.r90, 73, "00000009");
             return f.bytes();
         },
         "total 99 says 9"},
        {"a 90 before a 75",
         [](HandFile f) {
             // The same eight lines with the last two swapped: the totals in r90 still hold, and
             // the order alone is wrong.
             return QByteArrayList{f.r10, f.r11, f.r50, f.r54, f.r60M, f.r60A, f.r90, f.r75}.join(
                        "\r\n")
                    + "\r\n";
         },
         "record 75 after"},
        {"model 1A",
         [](HandFile f) {
             f.r50 = withText(f.r50, 41, "1A");
             return f.bytes();
         },
         "Modelo"},
        {"a model outside the table",
         [](HandFile f) {
             f.r50 = withText(f.r50, 41, "99");
             return f.bytes();
         },
         "not a model"},
        {"a coupon model not of the fiscal printer table",
         [](HandFile f) {
             f.r60M = withText(f.r60M, 35, "01");
             return f.bytes();
         },
         "not a model"},
        {"LF alone ends the lines", [](HandFile f) { return f.bytes().replace("\r\n", "\n"); },
         "CR or LF"},
        {"no line end after the last line",
         [](HandFile f) {
             QByteArray b = f.bytes();
             b.chop(2);
             return b;
         },
         "CR LF"},
        {"an accented letter",
         [](HandFile f) {
             // 0xC9 is an accented E in Latin-1 and a single byte, so the line stays 126 long and
             // the length is not what fails.
             f.r75 = withChar(f.r75, 42, '\xc9');
             return f.bytes();
         },
         "ASCII"},
        {"an unknown record type",
         [](HandFile f) {
             f.r54 = withText(f.r54, 1, "52");
             return f.bytes();
         },
         "unknown record type"},
        {"31 February",
         [](HandFile f) {
             // February 2024 had 29 days, so eight digits alone do not make a date.
             f.r50 = withText(f.r50, 31, "20240231");
             return f.bytes();
         },
         "is no date"},
        {"a document date outside the period",
         [](HandFile f) {
             // The day before the period of r10 begins, a real date just past the edge.
             f.r50 = withText(f.r50, 31, "20241130");
             return f.bytes();
         },
         "outside the period"},
        {"a situation outside its table",
         [](HandFile f) {
             f.r50 = withChar(f.r50, 126, 'C');
             return f.bytes();
         },
         "not a code"},
        {"purpose 4 in record 10",
         [](HandFile f) {
             f.r10 = withChar(f.r10, 126, '4');
             return f.bytes();
         },
         "not a code"},
        {"an issuer neither P nor T",
         [](HandFile f) {
             f.r50 = withChar(f.r50, 56, 'X');
             return f.bytes();
         },
         "not a code"},
        {"filler not blank",
         [](HandFile f) {
             f.r60A = withChar(f.r60A, 100, 'X');
             return f.bytes();
         },
         "not blank"},
        {"a state outside the table",
         [](HandFile f) {
             f.r50 = withText(f.r50, 39, "XX");
             return f.bytes();
         },
         "is not a state"},
        {"a CFOP of another state for a party of the informant's",
         [](HandFile f) {
             // A CFOP starting with 5 is for a party in the informant's state, one starting with 6
             // for a party in another. Here 6102 meets SP, the state of r10; the next case keeps
             // 5102 and moves the party to RJ.
             f.r50 = withText(f.r50, 52, "6102");
             return f.bytes();
         },
         "does not fit the state SP"},
        {"a CFOP of the informant's state for a party elsewhere",
         [](HandFile f) {
             f.r50 = withText(f.r50, 39, "RJ");
             return f.bytes();
         },
         "does not fit the state RJ"},
        {"a CFOP that is none",
         [](HandFile f) {
             f.r54 = withText(f.r54, 28, "4102");
             return f.bytes();
         },
         "is not a CFOP"},
        {"a product without its 75",
         [](HandFile f) {
             // Padded to the full 14 columns so that nothing of ABC123 is left behind; r75 still
             // describes ABC123.
             f.r54 = withText(f.r54, 38, text("XYZ999", 14));
             return f.bytes();
         },
         "product \"XYZ999\" has no record 75"},
        {"a 60A without its 60M",
         [](HandFile f) {
             // One day later than r60M yet still inside the period, so the missing match is what
             // is wrong, not the date itself.
             f.r60A = withText(f.r60A, 4, "20241206");
             return f.bytes();
         },
         "without its 60M"},
        {"a type counted wrong",
         [](HandFile f) {
             f.r90 = withText(f.r90, 43, "00000002");
             return f.bytes();
         },
         "type 54 totalled 2"},
        {"a type present but not counted",
         [](HandFile f) {
             // Writes the 99 slot over the 75 slot at 61-70 and blanks 71-80. The total of 8
             // remains right, and type 75 is left without a count.
             f.r90 = withText(f.r90, 61, "9900000008" + text("", 10));
             return f.bytes();
         },
         "type 75 is in the file but not totalled"},
        {"position 126 not the number of 90 lines",
         [](HandFile f) {
             f.r90 = withChar(f.r90, 126, '2');
             return f.bytes();
         },
         "position 126"},
        {"record 90 of another informant",
         [](HandFile f) {
             f.r90 = withText(f.r90, 3, "99999999000191");
             return f.bytes();
         },
         "differ from record 10"},
        {"a second record 10",
         [](HandFile f) {
             // The repeated line also makes nine lines against a 99 of 8, so the order is not the
             // only thing off in this file.
             return QByteArrayList{f.r10, f.r11, f.r10, f.r50, f.r54, f.r60M, f.r60A, f.r75, f.r90}
                        .join("\r\n")
                    + "\r\n";
         },
         "after a record of a later type"},
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList faults = SintegraLayout::shipped().check(c.make(HandFile()));
        // ASSERT ends the whole test at a case without faults, so later cases do not run; the
        // EXPECT below lets them go on.
        ASSERT_FALSE(faults.isEmpty());
        // Looks for the expected piece anywhere in the joined faults, since one edit can break
        // several rules. Further faults do not fail the case.
        EXPECT_TRUE(faults.join('\n').contains(QLatin1String(c.fault)))
            << faults.join('\n').toStdString();
    }
}

} // namespace
