/*
 * Checks on both engines that the database itself logs changes of products, barcodes and customers
 * in C000058, whoever makes them. The fixture starts from an updated database; the tests make
 * their changes in plain SQL and read the log back, partly through rows(), which also collects the
 * codes. Tests that look at the whole log empty it first, because preparing the database may have
 * left rows in it. The generator test instead builds an older database of its own and updates it.
 */
#include "enginedatabase.h"
#include "support/missing.h"

#include "frame/schema/changelog.h"
#include "frame/schema/schemaupdate.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

class ChangeLogTest : public ::testing::TestWithParam<Dialect>
{
protected:
    void SetUp() override
    {
        QString reason;
        m_db = EngineDatabase::create(GetParam(), &reason, true);
        if (!m_db)
            KARDOMIR_MISSING(reason);
    }

    QSqlDatabase db() { return m_db->sql(); }

    // Each log row as "kind/movement/code/state", in the order of the codes, with a check
    // that every terminal column is 0 and the moment is set.
    QStringList rows()
    {
        // Builds " AND C01 = 0" to " AND C30 = 0" for the CASE below. A terminal column left NULL
        // makes the condition unknown, which falls to ELSE 0 just as a wrong value does.
        QString columns;
        for (int c = 1; c <= 30; ++c)
            columns += QStringLiteral(" AND C%1 = 0").arg(c, 2, 10, QLatin1Char('0'));
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT TIPOREGISTRO, MOVIMENTO, CODREGISTRO, SITUACAO,"
                                          " CASE WHEN DATA IS NOT NULL%1 THEN 1 ELSE 0 END,"
                                          " CODIGO FROM C000058 ORDER BY CODIGO")
                               .arg(columns)));
        QStringList out;
        while (q.next()) {
            QString row = QStringLiteral("%1/%2/%3/%4")
                              .arg(q.value(0).toInt())
                              .arg(q.value(1).toInt())
                              .arg(q.value(2).toString().trimmed())
                              .arg(q.value(3).toInt());
            // The mark becomes part of the row's text, so a comparison with the expected list
            // fails and shows which row is incomplete.
            if (q.value(4).toInt() != 1)
                row += QStringLiteral(" (terminal column or moment empty)");
            out << row;
            codes << q.value(5).toString();
        }
        return out;
    }

    std::unique_ptr<EngineDatabase> m_db;
    // Filled as a side effect of rows() and not cleared there: read it after one call of rows(),
    // since a second call would append the same codes again.
    QStringList codes;
};

TEST_P(ChangeLogTest, ChangesOfProductsBarcodesAndCustomersAreLoggedByTheDatabase)
{
    run(db(), "DELETE FROM C000058");
    run(db(),
        "INSERT INTO C000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) VALUES ('000010', 'ARROZ', 0)");
    run(db(), "UPDATE C000025 SET PRECOVENDA = 12.5 WHERE CODIGO = '000010'");
    run(db(), "INSERT INTO C000055 (CODIGO, CODPRODUTO, CODBARRA) VALUES ('000003', '000010',"
              " '7890000000017')");
    run(db(), "UPDATE C000055 SET CODBARRA = '7890000000024' WHERE CODIGO = '000003'");
    run(db(), "DELETE FROM C000055 WHERE CODIGO = '000003'");
    run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000020', 'MARIA')");
    run(db(), "UPDATE C000007 SET LIMITE = 500 WHERE CODIGO = '000020'");
    run(db(), "DELETE FROM C000007 WHERE CODIGO = '000020'");
    run(db(), "DELETE FROM C000025 WHERE CODIGO = '000010'");

    // Kind 1 is a row of C000025, 2 of C000055 and 4 of C000007; movement 1 is an insert, 2 an
    // update and 3 a delete. So the barcode's update reads 2/2/000003/0, and the product's delete,
    // made last, closes the list as 1/3/000010/0.
    EXPECT_EQ(rows().join(QLatin1Char(' ')).toStdString(),
              "1/1/000010/0 1/2/000010/0 2/1/000003/0 2/2/000003/0 2/3/000003/0 4/1/000020/0"
              " 4/2/000020/0 4/3/000020/0 1/3/000010/0");
    // Zero-filled, so that the text codes ascend as the numbers do.
    for (const QString &code : codes)
        EXPECT_EQ(code.size(), kChangeLogCodeWidth) << code.toStdString();
}

// Changes a few milliseconds apart come in the order they were made, as the log's readers
// take them by their moment.
TEST_P(ChangeLogTest, EachChangeKeepsTheMillisecondItWasMadeIn)
{
    run(db(), "DELETE FROM C000058");
    for (int n = 1; n <= 4; ++n) {
        run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES (?, 'ANA')",
            {QStringLiteral("00003%1").arg(n)});
        // Far less than a second, so a column that kept whole seconds would give neighbours equal
        // moments and fail the strict comparison below.
        QThread::msleep(5);
    }
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATA FROM C000058 ORDER BY CODIGO")));
    QList<QDateTime> moments;
    while (q.next())
        moments << q.value(0).toDateTime();
    ASSERT_EQ(moments.size(), 4);
    for (qsizetype i = 1; i < moments.size(); ++i)
        EXPECT_LT(moments[i - 1], moments[i]) << i;
}

TEST_P(ChangeLogTest, RowsWrittenWithoutCodeOrTerminalColumnsGetThemFromTheLog)
{
    run(db(), "DELETE FROM C000058");
    run(db(), "INSERT INTO C000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO) VALUES (18, 1, '')");
    run(db(), "INSERT INTO C000058 (CODIGO, TIPOREGISTRO, MOVIMENTO, C05) VALUES ('77', 2, 1, 1)");
    // The generated code begins with zeros and so sorts before '77' as text, which makes the row
    // without a code the first. The other row is read column by column, because its C05 of 1 would
    // earn it the mark in rows().
    EXPECT_EQ(rows().first().toStdString(), "18/1//0");
    EXPECT_EQ(scalar(db(), "SELECT C05 FROM C000058 WHERE CODIGO = '77'").toInt(), 1);
    // C05 keeps the 1 that was given, while C06, left out of the insert, is filled with 0.
    EXPECT_EQ(scalar(db(), "SELECT C06 FROM C000058 WHERE CODIGO = '77'").toInt(), 0);
}

TEST_P(ChangeLogTest, GeneratorOfAnOlderLogStartsAboveItsHighestCode)
{
    QString reason;
    // The fixture's own database already has its triggers and generator, so this test needs a
    // second one that no update has touched.
    auto fresh = EngineDatabase::create(GetParam(), &reason, false);
    if (!fresh)
        KARDOMIR_MISSING(reason);
    // An older database: the tables with rows, no triggers yet.
    run(fresh->sql(), "CREATE TABLE C000058 (CODIGO VARCHAR(255) NOT NULL, TIPOREGISTRO INTEGER)");
    run(fresh->sql(), "INSERT INTO C000058 (CODIGO, TIPOREGISTRO) VALUES ('41', 1)");
    // As text '9' is above '41', and a generator started from the text maximum would go on with
    // 10. Taken as numbers the highest is 41, so the next code is 42, zero-filled to ten digits.
    run(fresh->sql(), "INSERT INTO C000058 (CODIGO, TIPOREGISTRO) VALUES ('9', 1)");
    SchemaUpdate(fresh->sql(), GetParam()).run();
    SchemaUpdate(fresh->sql(), GetParam()).run(); // twice changes nothing
    // The log row is not written here but by the trigger on C000055, which the update has just
    // added.
    run(fresh->sql(), "INSERT INTO C000055 (CODIGO, CODPRODUTO) VALUES ('000001', '000002')");
    EXPECT_EQ(
        scalar(fresh->sql(), "SELECT CODIGO FROM C000058 WHERE CODREGISTRO = '000001'").toString(),
        QStringLiteral("0000000042"))
        << "the next code follows 41, the highest as a number";
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeLogTest,
                         ::testing::Values(Dialect::Firebird, Dialect::MariaDb),
                         [](const auto &info) { return std::string(engineName(info.param)); });

} // namespace
