/*
 * Compares rows read by the native reader with those Qt's own driver gives for the same Firebird
 * query. The fixture fills a table with awkward values and thousands of repeating rows; a test
 * runs a query, hands it to the reader with a callback that takes the rows, and checks values,
 * order and count. A true answer means the rows were taken and the query is finished. A false one
 * means that no row was taken and the query can still be read through Qt, and an engine error
 * during the read is thrown.
 */
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/nativerows.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include "support/testdatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace db = kd::db;
namespace kt = kd::testing;

namespace {

// Every type the reports read, with the values where a decoder goes wrong: nulls of each
// type, negative and large scaled numbers, CHAR padding, accents, an empty text beside a null,
// fractions of a second.
class NativeRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::Connection &c = m_db.connection();
        // Firebird keeps NUMERIC(4), NUMERIC(9) and NUMERIC(18) as whole numbers of 2, 4 and 8
        // bytes with a scale, so -12.34 is held as -1234. The different precisions make a reader
        // go through each width.
        db::exec(c, "CREATE TABLE T (ID INTEGER NOT NULL, S SMALLINT, I INTEGER, B BIGINT, "
                    "N4 NUMERIC(4,2), N9 NUMERIC(9,2), N15 NUMERIC(15,2), N18 NUMERIC(18,4), "
                    "F FLOAT, D DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP, C CHAR(5), "
                    "V VARCHAR(40), BO BOOLEAN, BL BLOB SUB_TYPE TEXT, BB BLOB)");
        db::exec(c,
                 "INSERT INTO T VALUES (1, -3, 7, 9000000000, -12.34, 1234567.89, "
                 "-9999999999999.99, 12345678901234.5678, 1.5, 2.25, '2026-03-01', "
                 "'13:45:12.3456', '2026-03-01 23:30:00.1234', 'ab', 'ção é', TRUE, 'observação', "
                 "x'00FF10')");
        // Row 2 holds empty texts and row 3 nothing but its ID, so an empty text and a null can be
        // told apart in the same column.
        db::exec(c, "INSERT INTO T (ID, V, C, BL) VALUES (2, '', '', '')");
        db::exec(c, "INSERT INTO T (ID) VALUES (3)");
        // Enough rows for several chunks, their values repeating in runs as the items of a
        // sale repeat its codes and date, the runs crossing the chunks' edges.
        db::exec(c, "EXECUTE BLOCK AS DECLARE K INTEGER = 4; BEGIN WHILE (K < 9000) DO BEGIN "
                    "INSERT INTO T (ID, I, N15, TS, V, C, BL) VALUES (:K, :K / 3, :K / 7 * 0.01, "
                    "DATEADD(:K / 5 MINUTE TO TIMESTAMP '2026-01-01 08:00:00'), "
                    "'CODE ' || (:K / 3), IIF(MOD(:K, 11) = 0, NULL, 'X'), "
                    "IIF(MOD(:K, 13) = 0, 'NOTA ' || :K, NULL)); K = K + 1; END END");
    }

    // The rows as Qt's driver gives them.
    QList<QVariantList> throughQt(const QString &sql)
    {
        QSqlQuery q = db::exec(m_db.connection(), sql);
        QList<QVariantList> rows;
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            rows.append(row);
        }
        return rows;
    }

    kt::TestDatabase m_db;
};

// Same type, same nullness, same value; numbers to the bit.
void expectSame(const QVariant &native, const QVariant &qt, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    // Checked apart from the value, because QVariant may convert numbers to compare them, and an
    // int would then pass for an equal double.
    EXPECT_EQ(native.metaType(), qt.metaType()) << native.typeName() << " / " << qt.typeName();
    EXPECT_EQ(native.isNull(), qt.isNull());
    // Compared as bytes: the equals sign would let 0.0 pass for -0.0.
    if (qt.metaType() == QMetaType::fromType<double>()) {
        const double a = native.toDouble(), b = qt.toDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " / " << b;
    } else {
        EXPECT_EQ(native, qt);
    }
}

} // namespace

TEST_F(NativeRowsTest, GivesTheDriversValuesInOrderAcrossChunks)
{
    const QString sql = "SELECT * FROM T ORDER BY ID";
    const QList<QVariantList> expected = throughQt(sql);
    // Guards the comparison itself: with too few rows the read might not cross from one chunk to
    // the next.
    ASSERT_EQ(expected.size(), 8999);

    QSqlQuery q = db::exec(m_db.connection(), sql);
    const int columns = q.record().count();
    QList<QVariantList> got;
    ASSERT_TRUE(db::readRowsNatively(q, [&](QVariantList &&row) { got.append(row); }));
    EXPECT_FALSE(q.isActive()) << "the query is finished";
    // A fatal check, since the loop below indexes both lists by the same row number.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), columns);
        for (int c = 0; c < columns; ++c)
            expectSame(got[r][c], expected[r][c], QString("row %1 column %2").arg(r).arg(c));
        // Stops at the first row that differs; a decoding mistake would otherwise be reported
        // thousands of times.
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(NativeRowsTest, WidensEachRowAndCompletesItBeforeTakingIt)
{
    QSqlQuery q = db::exec(m_db.connection(), "SELECT ID, V FROM T WHERE ID > 3 ORDER BY ID");
    QList<QVariantList> got;
    // The 3 is the width each row is given, one more than the query's two columns. The second
    // function fills the added column before the first takes the row, which is why the rows in got
    // already carry the finished text.
    ASSERT_TRUE(db::readRowsNatively(
        q, [&](QVariantList &&row) { got.append(row); }, 3,
        [](QVariantList &row) {
            EXPECT_TRUE(row[2].isNull()) << "the added column starts empty";
            row[2] = row[1].toString() + "!";
        }));
    ASSERT_EQ(got.size(), 8996);
    EXPECT_EQ(got.first(), (QVariantList{4, "CODE 1", "CODE 1!"}));
    // 8999 / 3 is 2999 in whole numbers, and IDs 4 to 8999 make 8996 rows.
    EXPECT_EQ(got.last(), (QVariantList{8999, "CODE 2999", "CODE 2999!"}));
}

TEST_F(NativeRowsTest, LeavesToQtWhatItDoesNotRead)
{
    db::exec(m_db.connection(), "CREATE TABLE WITH_ARRAY (ID INTEGER, X INTEGER[3])");
    db::exec(m_db.connection(), "INSERT INTO WITH_ARRAY (ID) VALUES (1)");
    // Passed wherever the reader must refuse: a row handed over before the refusal would be lost
    // to the caller who then reads through Qt.
    const auto none = [](QVariantList &&) { ADD_FAILURE() << "no row may be taken"; };

    QSqlQuery array = db::exec(m_db.connection(), "SELECT * FROM WITH_ARRAY");
    EXPECT_FALSE(db::readRowsNatively(array, none));
    ASSERT_TRUE(array.next()) << "the query is as it was";
    EXPECT_EQ(array.value(0).toInt(), 1);

    // Blobs an expression makes live in the query's own transaction alone.
    for (const char *sql : {"SELECT LIST(V) FROM T WHERE ID < 5",
                            "SELECT ID, CAST(V AS BLOB SUB_TYPE TEXT) FROM T WHERE ID < 5",
                            "SELECT BL FROM T WHERE ID = 1 UNION ALL "
                            "SELECT CAST('x' AS BLOB SUB_TYPE TEXT) FROM RDB$DATABASE"}) {
        SCOPED_TRACE(sql);
        QSqlQuery made = db::exec(m_db.connection(), sql);
        EXPECT_FALSE(db::readRowsNatively(made, none));
        EXPECT_TRUE(made.next());
    }

    // Made directly and not through db::exec, so it keeps Qt's default of being scrollable. After
    // the refusal it must stand where it stood: row 1 was read, so the next is 2.
    QSqlQuery scrollable(m_db.connection().sql());
    ASSERT_TRUE(scrollable.exec("SELECT ID FROM T ORDER BY ID"));
    ASSERT_TRUE(scrollable.next());
    EXPECT_FALSE(db::readRowsNatively(scrollable, none));
    ASSERT_TRUE(scrollable.next());
    EXPECT_EQ(scrollable.value(0).toInt(), 2);
}

TEST_F(NativeRowsTest, ReadsTheBlobsTheOpenUnitOfWorkHasJustWritten)
{
    // The rows stay uncommitted, and another transaction would not see them. The reader therefore
    // has to fetch the blobs within the transaction that wrote them.
    db::Transaction work(m_db.connection());
    db::exec(m_db.connection(),
             "INSERT INTO T (ID, BL) SELECT 20000 + ID, 'novo ' || ID FROM T WHERE ID < 100");
    QSqlQuery q = db::exec(m_db.connection(), "SELECT ID, BL FROM T WHERE ID > 20000 ORDER BY ID");
    QList<QByteArray> texts;
    ASSERT_TRUE(
        db::readRowsNatively(q, [&](QVariantList &&row) { texts.append(row[1].toByteArray()); }));
    // IDs 1 to 99 are copied to 20001 to 20099, each with a new blob.
    ASSERT_EQ(texts.size(), 99);
    EXPECT_EQ(texts.first(), "novo 1");
    EXPECT_EQ(texts.last(), "novo 99");
}

TEST_F(NativeRowsTest, GoesOnAfterTheRowsAForwardOnlyQueryHasGiven)
{
    QSqlQuery q = db::exec(m_db.connection(), "SELECT ID FROM T ORDER BY ID");
    // Two rows are taken through Qt first. The reader goes on from there, so it gives 3 to 8999,
    // which is 8997 rows, with none repeated or skipped.
    ASSERT_TRUE(q.next());
    ASSERT_TRUE(q.next());
    QList<int> ids;
    ASSERT_TRUE(db::readRowsNatively(q, [&](QVariantList &&row) { ids.append(row[0].toInt()); }));
    ASSERT_EQ(ids.size(), 8997);
    EXPECT_EQ(ids.first(), 3);
    EXPECT_EQ(ids.last(), 8999);
}

TEST_F(NativeRowsTest, AFailureDuringTheReadThrowsInsteadOfEndingEarly)
{
    // The division fails at the row with ID 5000, long after the first rows were given.
    QSqlQuery q = db::exec(m_db.connection(), "SELECT ID, 1 / (ID - 5000) FROM T ORDER BY ID");
    int taken = 0;
    EXPECT_THROW(db::readRowsNatively(q, [&](QVariantList &&) { ++taken; }), db::Error);
    // 4999 rows come before the failing one, yet fewer are handed over: a caller cannot count on
    // getting every row ahead of the error.
    EXPECT_LT(taken, 4999);
}

TEST_F(NativeRowsTest, RawRowsGiveWhatTheDriversValuesConvertTo)
{
    // The two blob columns are left out because raw rows do not cover blobs, as the end of this
    // test shows.
    const QString sql = "SELECT ID, S, I, B, N4, N9, N15, N18, F, D, DT, TM, TS, C, V, BO FROM T "
                        "ORDER BY ID";
    const QList<QVariantList> expected = throughQt(sql);
    QSqlQuery q = db::exec(m_db.connection(), sql);
    qsizetype r = 0;
    ASSERT_TRUE(db::readRawRowsNatively(q, [&](const db::RawRow &row) {
        // Inside the lambda a failed ASSERT leaves only this call, not the test; it still keeps
        // expected[r] within its bounds.
        ASSERT_LT(r, expected.size());
        ASSERT_EQ(row.size(), expected[r].size());
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &qt = expected[r][c];
            SCOPED_TRACE(QString("row %1 column %2").arg(r).arg(c).toStdString());
            // Each cell is asked for every form, whatever its column's type, so conversions that
            // make little sense, such as a date read as a number, must also agree with QVariant.
            EXPECT_EQ(row.isNull(c), qt.isNull());
            EXPECT_EQ(row.text(c), qt.toString());
            // A null QString equals an empty one, so the line above cannot tell them apart and
            // nullness is checked separately.
            EXPECT_EQ(row.text(c).isNull(), qt.toString().isNull());
            EXPECT_EQ(row.timestamp(c), qt.toDateTime());
            const double a = row.number(c), b = qt.toDouble();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " / " << b;
            EXPECT_EQ(row.integer(c), qt.toLongLong());
        }
        ++r;
    }));
    EXPECT_EQ(r, expected.size());
    EXPECT_FALSE(q.isActive()) << "the query is finished";

    QSqlQuery blobs = db::exec(m_db.connection(), "SELECT ID, BL FROM T");
    EXPECT_FALSE(db::readRawRowsNatively(
        blobs, [](const db::RawRow &) { ADD_FAILURE() << "no row may be taken"; }));
    EXPECT_TRUE(blobs.next()) << "the query is as it was";
}

TEST_F(NativeRowsTest, RawCentsAreExactAndRoundHalvesAwayFromZero)
{
    struct Case
    {
        const char *value;
        // Empty where the column's type gives no exact cents, as for a double or a text. A null in
        // an exact column counts as 0 instead.
        std::optional<qint64> cents;
    };
    // The expected cents come from the scaled whole number. 1.005 with three decimals is held as
    // 1005, which is 100.5 cents and rounds to 101; through a double it would be slightly less and
    // give 100. With four decimals, 5650 at the end rounds up and 5649 down. With one decimal, 15
    // is multiplied to 150.
    const Case cases[] = {
        {"CAST(1.005 AS NUMERIC(15,3))", 101},
        {"CAST(-1.005 AS NUMERIC(15,3))", -101},
        {"CAST(2.675 AS NUMERIC(15,3))", 268},
        {"CAST(1.004 AS NUMERIC(15,3))", 100},
        {"CAST(-0.004 AS NUMERIC(15,3))", 0},
        {"CAST(999999999999.995 AS NUMERIC(15,3))", 100000000000000},
        {"CAST(-9999999999999.99 AS NUMERIC(15,2))", -999999999999999},
        {"CAST(12345678901234.5650 AS NUMERIC(18,4))", 1234567890123457},
        {"CAST(12345678901234.5649 AS NUMERIC(18,4))", 1234567890123456},
        {"CAST(1.5 AS NUMERIC(4,1))", 150},
        {"CAST(-3 AS SMALLINT)", -300},
        {"CAST(9000000000 AS BIGINT)", 900000000000},
        {"CAST(NULL AS NUMERIC(15,3))", 0},
        {"CAST(2.25 AS DOUBLE PRECISION)", std::nullopt},
        {"CAST('1.00' AS VARCHAR(10))", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        QSqlQuery q = db::exec(m_db.connection(),
                               QString("SELECT %1 FROM RDB$DATABASE").arg(c.value));
        // Starts at -1, which no case expects, so a callback that is never called shows up as a
        // failure.
        std::optional<qint64> got = -1;
        ASSERT_TRUE(
            db::readRawRowsNatively(q, [&](const db::RawRow &row) { got = row.cents(0); }));
        EXPECT_EQ(got, c.cents);
    }
}
