/*
 * Writes small Paradox tables into a temporary folder and reads them back through LegacySource,
 * comparing the values with those put in. Each FixtureTable lives in an inner block, so it is
 * destroyed before the table is opened. open() gives a table whose cursor stands before the first
 * row: next() moves it, and value() reads the current row by column name or position. The last
 * test asks for a name with no file and for a file of junk, and expects an Error from both.
 */
#include "platform/paradox/legacysource.h"

#include "platform/error/error.h"
#include "platform/paradox/fixturetable.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kd::paradox {
namespace {

using testing::alpha;
using testing::FixtureTable;

class LegacySourceTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
};

TEST_F(LegacySourceTest, ReadsEveryFieldTypeAndDecodesTheCodePage)
{
    {
        FixtureTable t(m_dir.filePath(QStringLiteral("QV0010.DB")),
                       {alpha("CODIGO", 7), alpha("NOME", 30), testing::longInt("NUMERO"),
                        testing::shortInt("CURTO"), testing::number("RENDA"),
                        testing::money("LIMITE"), testing::date("NASCIMENTO"),
                        testing::logical("ATIVO")});
        t.add({QStringLiteral("12"), QStringLiteral("José Conceição"), 123456, 7, 1500.5, 99.99,
               QDate(1980, 2, 29), true});
        // CODIGO fills its seven characters exactly, the next six columns are null, and ATIVO
        // holds a real false.
        t.add({QStringLiteral("1234567"), QVariant(), QVariant(), QVariant(), QVariant(),
               QVariant(), QVariant(), false});
    }
    const LegacySource source(m_dir.path());
    // Named as the legacy queries name it: no extension, another case.
    auto table = source.open(QStringLiteral("qv0010"));
    ASSERT_EQ(table->rowCount(), 2);
    // Positions count from 0 in the order of declaration, so the seventh column is 6. An unknown
    // name gives -1 here, while value() throws for it at the end of this test.
    EXPECT_EQ(table->column(QStringLiteral("nAsCiMeNtO")), 6);
    EXPECT_EQ(table->column(QStringLiteral("FALTA")), -1);

    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(QStringLiteral("codigo")).toString(), QStringLiteral("12"));
    EXPECT_EQ(table->value(QStringLiteral("NOME")).toString(), QStringLiteral("José Conceição"));
    EXPECT_EQ(table->value(QStringLiteral("NUMERO")).toLongLong(), 123456);
    EXPECT_EQ(table->value(QStringLiteral("CURTO")).toInt(), 7);
    EXPECT_DOUBLE_EQ(table->value(QStringLiteral("RENDA")).toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(table->value(QStringLiteral("LIMITE")).toDouble(), 99.99);
    EXPECT_EQ(table->value(QStringLiteral("NASCIMENTO")).toDate(), QDate(1980, 2, 29));
    EXPECT_TRUE(table->value(QStringLiteral("ATIVO")).toBool());

    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(QStringLiteral("CODIGO")).toString(), QStringLiteral("1234567"));
    for (const char *empty : {"NOME", "NUMERO", "CURTO", "RENDA", "LIMITE", "NASCIMENTO"})
        EXPECT_TRUE(table->value(QString::fromLatin1(empty)).isNull()) << empty;
    EXPECT_FALSE(table->value(QStringLiteral("ATIVO")).toBool());
    EXPECT_FALSE(table->next());
    EXPECT_THROW(table->value(QStringLiteral("FALTA")), Error);
}

TEST_F(LegacySourceTest, TheWindowsCodePageIsDecodedToo)
{
    {
        FixtureTable t(m_dir.filePath(QStringLiteral("Numeros.DB")), {alpha("NOME", 20)}, 1252);
        t.add({QStringLiteral("Ação ÀÉÎÕÜ ç")});
    }
    // The extension may be given too, and case still doesn't matter: Numeros.DB is found as
    // NUMEROS.db. The LegacySource is a temporary that dies with this statement, so the table must
    // go on reading without it.
    auto table = LegacySource(m_dir.path()).open(QStringLiteral("NUMEROS.db"));
    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(0).toString(), QStringLiteral("Ação ÀÉÎÕÜ ç"));
}

TEST_F(LegacySourceTest, MemosAreReadWholeFromTheRecordAndTheMemoFile)
{
    const QString longText = QStringLiteral("Observação longa: ") + QString(300, QLatin1Char('x'));
    QString hugeText;
    // 900 pieces of 7 characters plus the digits of i: 6300 + 10 + 180 + 2400 = 8890 characters.
    for (int i = 0; i < 900; ++i)
        hugeText += QStringLiteral("linha %1 ").arg(i);
    {
        FixtureTable t(m_dir.filePath(QStringLiteral("qv0060.db")),
                       {alpha("CODIGO", 6), testing::memo("OBS", 20)});
        // These 7 characters fit in the 20 given for OBS; the 318 of longText and the 8890 of
        // hugeText don't.
        t.add({QStringLiteral("1"), QStringLiteral("Curta é")});
        t.add({QStringLiteral("2"), longText});
        t.add({QStringLiteral("3"), QVariant()});
        t.add({QStringLiteral("4"), hugeText});
    }
    auto table = LegacySource(m_dir.path()).open(QStringLiteral("QV0060"));
    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(QStringLiteral("obs")).toString(), QStringLiteral("Curta é"));
    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(QStringLiteral("OBS")).toString(), longText);
    ASSERT_TRUE(table->next());
    EXPECT_TRUE(table->value(QStringLiteral("OBS")).isNull());
    // Longer than a shared block: in a block of its own.
    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->value(QStringLiteral("OBS")).toString(), hugeText);
}

TEST_F(LegacySourceTest, AMissingOrDamagedTableIsReportedByName)
{
    const LegacySource source(m_dir.path());
    try {
        source.open(QStringLiteral("qv0060"));
        FAIL() << "a missing table opened";
    } catch (const Error &e) {
        // FAIL() returns from the test instead of throwing, so this handler sees only what open()
        // threw. The message must carry the name as the caller wrote it.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("qv0060")), -1);
    }
    QFile junk(m_dir.filePath(QStringLiteral("qv0001.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table at all");
    junk.close();
    EXPECT_THROW(source.open(QStringLiteral("qv0001")), Error);
}

} // namespace
} // namespace kd::paradox
