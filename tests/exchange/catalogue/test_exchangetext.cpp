/*
 * Checks the text side of the catalogue exchange in both directions, without a database. Going
 * out, generalNumber or columnText gives a value its text, justify pads or cuts it to the width,
 * and buildLine joins the fields at the positions the layout holds. Coming in, splitLines cuts the
 * bytes into lines, isOlderWriter chooses how decodeLine reads the accent bytes, and readField
 * converts one field by its Kind. The tests share no state, so their order does not matter.
 */
#include "exchange/catalogue/exchangelayout.h"
#include "exchange/catalogue/exchangetext.h"

#include "platform/text/codepage.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace kd::exchange::catalogue;

TEST(ExchangeText, NumbersTakeTheirGeneralFormAndTheirFieldAsTheFilesCarryThem)
{
    struct Row
    {
        double value;
        const char *field; // 18, right, zeros
    };
    // Fifteen significant digits are kept, so 0.1 + 0.2 gives "0,3". The fill goes in front of the
    // sign: -3 becomes sixteen zeros and then "-3". The last number would be 1,23456789012346E17,
    // 19 characters, and loses its 7.
    const Row rows[] = {
        {12.5, "0000000000000012,5"},
        {-3, "0000000000000000-3"},
        {0, "000000000000000000"},
        {1234567.125, "00000001234567,125"},
        {0.1 + 0.2, "0000000000000000,3"},
        {123456789012345678.0, "1,23456789012346E1"}, // too long: keeps its first characters
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(justify(generalNumber(r.value), 18, Align::RightZeros),
                  QString::fromLatin1(r.field).left(18));
    }
    // The Align name tells where the text stands, not the fill: LeftZeros gives abc00.
    EXPECT_EQ(justify(QStringLiteral("abc"), 5, Align::LeftZeros), QStringLiteral("abc00"));
    EXPECT_EQ(justify(QStringLiteral("abc"), 5, Align::RightSpaces), QStringLiteral("  abc"));
    EXPECT_EQ(justify(QStringLiteral("7891234567890123"), 13, Align::LeftSpaces),
              QStringLiteral("7891234567890"));
}

TEST(ExchangeText, FieldsReadBackOrRefuseTheLine)
{
    struct Row
    {
        const char *text;
        Kind kind;
        bool converts;
        QVariant value;
    };
    // An empty optional refuses the field, while a null QVariant is an accepted field that holds
    // nothing. Zeros are 0 for Number, nothing for Date and plain text for Text, so the Kind
    // decides what "0000000000" means. 30/12/1899 also reads as no date, and 31/02/2024 is refused
    // because that day does not exist.
    const Row rows[] = {
        {"0000000000000012,5", Kind::Number, true, 12.5},
        {"0000000000000000-3", Kind::Number, true, -3.0},
        {"-3", Kind::Number, true, -3.0},
        {"000000000000000000", Kind::Number, true, 0.0},
        {"", Kind::Number, true, QVariant()},
        {"1E-5", Kind::Number, true, 0.00001},
        {"00000000000012,5x", Kind::Number, false, {}},
        {"12.5", Kind::Number, false, {}},
        {"000000000000000007", Kind::Integer, true, 7},
        {"0000-7", Kind::Integer, true, -7},
        {"7a", Kind::Integer, false, {}},
        {"0000000000", Kind::Date, true, QVariant()},
        {"30/12/1899", Kind::Date, true, QVariant()},
        {"31/01/2024", Kind::Date, true, QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"31/02/2024", Kind::Date, false, {}},
        {"2024-01-31", Kind::Date, false, {}},
        {"0000000000", Kind::Text, true, QStringLiteral("0000000000")},
        {"", Kind::Text, true, QVariant()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const std::optional<QVariant> v = readField(QString::fromLatin1(r.text), r.kind);
        // Has to end the test on a mismatch, since v is dereferenced further down.
        ASSERT_EQ(v.has_value(), r.converts);
        if (!r.converts)
            continue;
        EXPECT_EQ(v->isNull() || !v->isValid(), r.value.isNull() || !r.value.isValid());
        if (r.value.isValid() && r.kind == Kind::Number) {
            EXPECT_DOUBLE_EQ(v->toDouble(), r.value.toDouble());
        } else if (r.value.isValid()) {
            EXPECT_EQ(*v, r.value);
        }
    }
}

TEST(ExchangeText, DatesNullsAndLineBreaksBecomeTheirFields)
{
    // columnText gives an empty text for null; the fill of the field then decides whether zeros or
    // blanks reach the file.
    EXPECT_EQ(justify(columnText(QVariant(), Kind::Date), 10, Align::RightZeros),
              QStringLiteral("0000000000"));
    EXPECT_EQ(justify(columnText(QVariant(), Kind::Date), 10, Align::LeftSpaces),
              QStringLiteral("          "));
    // Written like any other day, although readField takes 30/12/1899 back as no date.
    EXPECT_EQ(columnText(QDateTime(QDate(1899, 12, 30), QTime(0, 0)), Kind::Date),
              QStringLiteral("30/12/1899"));
    // The time is dropped, not rounded: 23:30 stays on its own day.
    EXPECT_EQ(columnText(QDateTime(QDate(2024, 3, 5), QTime(23, 30)), Kind::Date),
              QStringLiteral("05/03/2024"));
    // CR, LF and tab become one blank each, hence two blanks for the CRLF. A break left inside a
    // value would split its line on reading.
    EXPECT_EQ(columnText(QStringLiteral("Paga em dia\r\nFiado\t"), Kind::Text),
              QStringLiteral("Paga em dia  Fiado "));
}

TEST(ExchangeText, LinesSplitAtEveryKindOfEnd)
{
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (QList<QByteArray>{"a", "b", "c", "d"}));
    // An empty line in the middle stays, but the last line end opens no further line.
    EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), (QList<QByteArray>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").isEmpty());
}

TEST(ExchangeText, TheOlderWritersAccentBytesReadAsTheirLetters)
{
    // The literal is split because a hex escape takes in all hex digits after it, and the c and a
    // of "car" are such digits. Bytes 86 and 8F, å and Å in code page 437, stand for ã and Â here.
    const QByteArray older = "P\x86o de a\x87\xA3"
                             "car \x80\x90\x8F\xA6\xA7";
    ASSERT_TRUE(isOlderWriter(older));
    EXPECT_EQ(decodeLine(older, true), QStringLiteral("Pão de açúcar ÇÉÂªº"));

    const QByteArray ours = "P\xE3o de a\xE7\xFA"
                            "car";
    ASSERT_FALSE(isOlderWriter(ours));
    EXPECT_EQ(decodeLine(ours, false), QStringLiteral("Pão de açúcar"));
}

// A Windows-1252 file without accented letters keeps its signs: "€" and "£" share their bytes
// with the older writer's "Ç" and "ú", but stand by digits and blanks, not inside words.
TEST(ExchangeText, EuroAndPoundOfAWindows1252FileAreKept)
{
    const struct
    {
        QByteArray bytes;
        bool older;
        QString text;
    } cases[] = {
        {"VINHO \x80 12,50 \xA3"
         "3",
         false, QStringLiteral("VINHO € 12,50 £3")},
        {"PRATO 1\xAA LINHA", false, QStringLiteral("PRATO 1ª LINHA")},
        {"A\x87\xA3"
         "CAR",
         true, QStringLiteral("AçúCAR")},
        {"\x90XTRA", true, QStringLiteral("ÉXTRA")},
        {"CAFE", false, QStringLiteral("CAFE")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(isOlderWriter(c.bytes), c.older);
        EXPECT_EQ(decodeLine(c.bytes, isOlderWriter(c.bytes)), c.text);
    }
}

TEST(ExchangeText, EveryLayoutHasItsLength)
{
    const std::pair<ExchangeFile, int> lengths[] = {
        {ExchangeFile::Produto, 601},     {ExchangeFile::Cliente, 950},
        {ExchangeFile::Mensagem, 486},    {ExchangeFile::Serial, 240},
        {ExchangeFile::ProdGrade, 64},    {ExchangeFile::Grupo, 37},
        {ExchangeFile::Subgrupo, 43},     {ExchangeFile::GradesGrupo, 47},
        {ExchangeFile::CodBarra, 25},     {ExchangeFile::Marca, 542},
        {ExchangeFile::Fornecedor, 1089},
    };
    for (const auto &[file, length] : lengths)
        EXPECT_EQ(layout(file).length(), length) << layout(file).fileName().toStdString();
    const ExchangeLayout &p = layout(ExchangeFile::Produto);
    // Offsets count from 0, so 149 is column 150 of the line.
    EXPECT_EQ(p.offset(p.indexOf(QStringLiteral("PRECOVENDA"))), 149);
    EXPECT_EQ(p.offset(p.indexOf(QStringLiteral("PRECO_PROMOCAO"))), 563);
    const ExchangeLayout &f = layout(ExchangeFile::Fornecedor);
    EXPECT_EQ(f.offset(f.indexOf(QStringLiteral("ASSISTENCIA_TECNICA"))), 1048);
}

TEST(ExchangeText, EveryAccentedLetterIsWrittenAsOtherInstallationsReadIt)
{
    struct Letter
    {
        char16_t letter;
        const char *bytes;
    };
    // Plain letters, then the DOS positions, then letters that keep their Windows-1252 byte.
    const Letter letters[] = {
        {u'À', "A"},    {u'Á', "A"},    {u'Ã', "A"},    {u'Ä', "A"},    {u'È', "E"},
        {u'Ê', "E"},    {u'Ë', "E"},    {u'Ì', "I"},    {u'Í', "I"},    {u'Î', "I"},
        {u'Ï', "I"},    {u'Ò', "O"},    {u'Ó', "O"},    {u'Ô', "O"},    {u'Õ', "O"},
        {u'Ö', "O"},    {u'Ù', "U"},    {u'Ú', "U"},    {u'Û', "U"},    {u'è', "e"},
        {u'ì', "i"},    {u'î', "i"},    {u'õ', "o"},    {u'ù', "u"},    {u'û', "u"},
        {u'ª', "\xA6"}, {u'º', "\xA7"}, {u'Â', "\x8F"}, {u'Ç', "\x80"}, {u'É', "\x90"},
        {u'Ñ', "\xA5"}, {u'Ü', "\x9A"}, {u'à', "\x85"}, {u'á', "\xA0"}, {u'â', "\x83"},
        {u'ã', "\x86"}, {u'ä', "\x84"}, {u'ç', "\x87"}, {u'é', "\x82"}, {u'ê', "\x88"},
        {u'ë', "\x89"}, {u'í', "\xA1"}, {u'ï', "\x8B"}, {u'ñ', "\xA4"}, {u'ò', "\x95"},
        {u'ó', "\xA2"}, {u'ô', "\x93"}, {u'ö', "\x94"}, {u'ú', "\xA3"}, {u'ü', "\x81"},
        {u'ß', "\xDF"}, {u'€', "\x80"}, {u'Ł', "?"},
    };
    const ExchangeLayout &products = layout(ExchangeFile::Produto);
    const int name = products.indexOf(QStringLiteral("PRODUTO"));
    ASSERT_GE(name, 0);
    int start = 0;
    // Adds up the widths in front of PRODUTO to find its first byte, which works because a
    // character takes one byte in the line.
    for (int i = 0; i < name; ++i)
        start += products.fields().at(i).width;
    // Ç and € share byte 80 and the plain letters lose their accent, so reading a line back cannot
    // restore every letter. Ł has no place in Windows-1252 and becomes "?".
    for (const Letter &l : letters) {
        SCOPED_TRACE(QString(QChar(l.letter)).toStdString());
        QVariantList values;
        for (int i = 0; i < int(products.fields().size()); ++i)
            values << QVariant();
        // The x behind the letter shows that the letter took exactly one byte.
        values[name] = QString(QChar(l.letter)) + QStringLiteral("x");
        const QByteArray line = kd::text::toWindows1252(buildLine(products, values));
        EXPECT_EQ(line.mid(start, 2), QByteArray(l.bytes) + 'x');
    }
}

} // namespace
