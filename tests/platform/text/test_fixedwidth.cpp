// Fixed-width lines, the amounts that go into them and the files that hold them.
#include "platform/text/decimal4.h"
#include "platform/text/fixedwidth.h"
#include "platform/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kd::text::Decimal4;
using kd::text::FieldKind;
using kd::text::FixedWidthError;
using kd::text::FixedWidthLayout;
using kd::text::LineFileError;
using kd::text::LineFileWriter;
using kd::text::Rounding;

// A value is rounded twice, first to four decimals and then to the picture, and each step has its
// own rule. 2.345 is exact at four decimals, so the picture's rule alone decides between 2,35 and
// 2,34.
TEST(Decimal4Staging, FourDecimalsThenAPictureRoundEachAsAsked)
{
    struct Row
    {
        double value;
        Rounding atFour;
        const char *picture;
        Rounding atPicture;
        const char *written;
    };
    // Half-even shows in pairs: 2.00005 is 20000.5 units and goes down to 20000, while 2.00015 is
    // 20001.5 and goes up to 20002. Likewise 700.5 gives 0700 and 701.5 gives 0702. The zeros
    // before the point are a minimum, so 7 is padded to 07,00 and a longer number is not cut.
    const Row rows[] = {
        {2.00005, Rounding::HalfEven, "0.000", Rounding::HalfEven, "2,000"},
        {2.00015, Rounding::HalfEven, "0.0000", Rounding::HalfEven, "2,0002"},
        {2.00005, Rounding::HalfAwayFromZero, "0.0000", Rounding::HalfEven, "2,0001"},
        {2.345, Rounding::HalfEven, "0.00", Rounding::HalfAwayFromZero, "2,35"},
        {2.345, Rounding::HalfEven, "0.00", Rounding::HalfEven, "2,34"},
        {2.355, Rounding::HalfEven, "0.00", Rounding::HalfEven, "2,36"},
        {-2.345, Rounding::HalfEven, "0.00", Rounding::HalfAwayFromZero, "-2,35"},
        {0.4, Rounding::HalfEven, "0.00", Rounding::HalfEven, "0,40"},
        {1234567.5, Rounding::HalfEven, "0.00", Rounding::HalfEven, "1234567,50"},
        {17, Rounding::HalfEven, "00.00", Rounding::HalfAwayFromZero, "17,00"},
        {7, Rounding::HalfEven, "00.00", Rounding::HalfAwayFromZero, "07,00"},
        {1700, Rounding::HalfEven, "0000", Rounding::HalfEven, "1700"},
        {700.5, Rounding::HalfEven, "0000", Rounding::HalfEven, "0700"},
        {701.5, Rounding::HalfEven, "0000", Rounding::HalfEven, "0702"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + " " + r.picture);
        EXPECT_EQ(Decimal4::fromDouble(r.value, r.atFour).picture(r.picture, r.atPicture),
                  r.written);
    }
    // The separator is a comma unless another is passed. A picture with "#" is refused rather than
    // read in some other way.
    EXPECT_EQ(Decimal4(2.5).picture("0.00", Rounding::HalfEven, '.'), "2.50");
    EXPECT_THROW(Decimal4(1).picture("#.##", Rounding::HalfEven), std::invalid_argument);
}

TEST(Decimal4Staging, AmountsReadWithEitherSeparatorAndNeverThroughADouble)
{
    // units is compared only when reads is true.
    struct Row
    {
        const char *text;
        bool reads;
        std::int64_t units;
    };
    // With both separators present, the last one marks the decimals. One that repeats, as in
    // 1.234.567, separates thousands, but one that stands alone marks decimals, so 1.234 is 12340
    // units and not 1234 whole. Groups must have three digits, which is why 1.23.456 is refused.
    const Row rows[] = {
        {"17,0", true, 170000},
        {"7,00", true, 70000},
        {"1234,5", true, 12345000},
        {"110.00", true, 1100000},
        {"1.500,50", true, 15005000},
        {"1,500.50", true, 15005000},
        {"1.234.567", true, 12345670000},
        {"1.234", true, 12340},
        {"-1,00", true, -10000},
        {"123456789012,00", true, 1234567890120000},
        {"0,00005", true, 1},
        {"12", true, 120000},
        {"", false, 0},
        {"1,2.3,4", false, 0},
        {"1.23.456", false, 0},
        {"1e5", false, 0},
        {"12,5x", false, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const auto read = kd::text::readDecimal(r.text);
        // Fatal, so the first row that differs ends the test and the value is not touched when
        // there is none.
        ASSERT_EQ(read.has_value(), r.reads);
        if (read) {
            EXPECT_EQ(read->units(), r.units);
        }
    }
}

const FixedWidthLayout &sampleLayout()
{
    // Built on the first call and shared by the tests. The widths 2 + 8 + 6 + 6 must add up to the
    // 22 given last, or the constructor throws. The extra true lets Nome be cut when it is too
    // long; Codigo has no such leave and refuses.
    static const FixedWidthLayout layout({{"Tipo", 2, FieldKind::Numeric},
                                          {"Nome", 8, FieldKind::Text, true},
                                          {"Codigo", 6, FieldKind::Text},
                                          {"Valor", 6, FieldKind::Numeric}},
                                         22);
    return layout;
}

TEST(FixedWidthLayout, WritesPaddedFieldsAndReadsThemBack)
{
    const QString line = sampleLayout().write({"7", "ABC", "X1", "1500"});
    // Numbers are filled with zeros on the left and texts with blanks on the right, so Nome starts
    // at position 2 and Codigo at 10.
    EXPECT_EQ(line, QStringLiteral("07ABC     X1    001500"));
    // read() gives the fields with their padding, while value() takes it off. A number made only
    // of zeros must still come back as "0", not as empty text.
    EXPECT_EQ(sampleLayout().read(line), (QStringList{"07", "ABC     ", "X1    ", "001500"}));
    EXPECT_EQ(sampleLayout().value(line, 1), QStringLiteral("ABC"));
    EXPECT_EQ(sampleLayout().value(line, 3), QStringLiteral("1500"));
    EXPECT_EQ(sampleLayout().value(sampleLayout().write({"0", "", "", "0"}), 3),
              QStringLiteral("0"));
    // A cutting text field keeps its first characters.
    EXPECT_EQ(sampleLayout().write({"7", "ABCDEFGHIJ", "", "0"}).mid(2, 8),
              QStringLiteral("ABCDEFGH"));
}

TEST(FixedWidthLayout, RefusesWhatItCannotHoldAndLeavesTheLineAsItWas)
{
    const QStringList refused[] = {
        {"7", "A", "B", "1234567"}, // number wider than its field
        {"7", "A", "B", "-15"},     // a sign
        {"7", "A", "B", "12,5"},    // a separator
        {"7", "A", "TOOLONG", "1"}, // a text field that does not cut
        {"7", "A", "B"},            // a value missing
    };
    for (const QStringList &values : refused) {
        SCOPED_TRACE(values.join('|').toStdString());
        // The line already has content, so this also shows that a refused field leaves none of the
        // earlier ones behind: the values are checked before the line is touched.
        QString line = QStringLiteral("prefix");
        EXPECT_THROW(sampleLayout().appendTo(line, values), FixedWidthError);
        EXPECT_EQ(line, QStringLiteral("prefix"));
    }
    // Five characters cannot hold the 22 of the layout, and a line of the wrong length is refused
    // instead of being read in part.
    EXPECT_THROW(sampleLayout().read(QStringLiteral("07ABC")), FixedWidthError);
    EXPECT_THROW(FixedWidthLayout({{"A", 3, FieldKind::Text}}, 4), std::invalid_argument);
}

TEST(FixedWidthText, AccentsBecomePlainLettersNotPrinterPositions)
{
    // Here one character always gives one character, even for the ordinal signs, so the columns of
    // a line do not shift. What has no plain form becomes a question mark, and a tab becomes a
    // blank.
    EXPECT_EQ(kd::text::plainAscii(QStringLiteral(u"AÇÚCAR São João nº 5ª")),
              QStringLiteral("ACUCAR Sao Joao no 5a"));
    EXPECT_EQ(kd::text::plainAscii(QStringLiteral(u"a\tb€")), QStringLiteral("a b?"));
}

// Reads the raw bytes, without text mode, so the line ends can be compared. The marker keeps a
// missing file from looking like an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Copies a result into a folder named after the running test, so it outlives the temporary folder.
// It must be called from inside a test, where there is a current test to ask for its name.
void keepArtifact(const QString &path)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                        + QString::fromLatin1(info->name());
    QDir().mkpath(dir);
    const QString copy = dir + QLatin1Char('/') + QFileInfo(path).fileName();
    // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(copy);
    QFile::copy(path, copy);
}

TEST(LineFileWriter, AWholeFileReplacesTheOldOneOnlyAtCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saida.txt"));
    {
        // The inner block closes the file before a writer opens the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    {
        // Destroyed without commit(), so its line is lost and the old file stays untouched.
        LineFileWriter dropped(path, LineFileWriter::Mode::Whole);
        dropped.writeLine(QStringLiteral("never"));
    }
    EXPECT_EQ(contents(path), QByteArray("old\r\n"));

    LineFileWriter writer(path, LineFileWriter::Mode::Whole);
    writer.writeLine(QStringLiteral("Açúcar"));
    writer.writeLine(QStringLiteral("€ 10"));
    EXPECT_EQ(contents(path), QByteArray("old\r\n"));
    writer.commit();
    // The bytes are Windows-1252, where the euro sign is 0x80. The literal is split because a hex
    // escape takes in any hex digits that follow, and the "c" of "car" would be one.
    EXPECT_EQ(contents(path), QByteArray("A\xe7\xfa"
                                         "car\r\n\x80 10\r\n"));
    // Nothing the writer used along the way may be left beside the finished file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saida.txt")});
    keepArtifact(path);
}

TEST(LineFileWriter, AppendedLinesAreInTheFileAsSoonAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saida.part"));
    LineFileWriter writer(path, LineFileWriter::Mode::Append);
    writer.writeLine(QStringLiteral("10"));
    // In this mode the line can be read by others before commit(), which later adds nothing to the
    // file.
    EXPECT_EQ(contents(path), QByteArray("10\r\n"));
    writer.writeLine(QStringLiteral("90"));
    EXPECT_EQ(contents(path), QByteArray("10\r\n90\r\n"));
    // A line break inside a value would make two lines out of one. The refused line is neither
    // written nor counted, so lines() is still 2 at the end.
    EXPECT_THROW(writer.writeLine(QStringLiteral("a\nb")), LineFileError);
    writer.commit();
    EXPECT_EQ(contents(path), QByteArray("10\r\n90\r\n"));
    EXPECT_EQ(writer.lines(), 2);
    // The writer does not create missing folders, and it says so at construction, before any line
    // is lost.
    EXPECT_THROW(LineFileWriter(dir.filePath(QStringLiteral("no/such/folder/x.txt")),
                                LineFileWriter::Mode::Whole),
                 LineFileError);
}

} // namespace
