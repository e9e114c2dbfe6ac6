// A workstation killed (SIGKILL) inside the legacy invoice writer on the database server, at
// each of its steps, leaves every table as it was; the same save run to its end afterwards
// stores the whole invoice.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test works on its own server database, since SetUp asks for one and fills it by hand. The
// seeded numbers are the base of the figures checked at the end: branch counter 123, balances of
// 10, grid cells of 10 and 5, and one serial in SITUACAO 1.
class KilledLegacySaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        // A null result means no database could be had, and the reason goes into the message.
        // Everything below reaches the database through db(), which dereferences this pointer.
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        using kd::testing::Row;
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA SP"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("NOTAFISCAL"), QStringLiteral("123"))
            .set(QStringLiteral("CRT"), QStringLiteral("3"))
            .insert(db());
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSE DA SILVA"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(db());
        for (const char *code : {"000040", "000050"}) {
            kd::testing::product(QString::fromLatin1(code), QStringLiteral("PRODUTO"))
                .insert(db());
            kd::testing::setBalance(db(), QString::fromLatin1(code), 10);
        }
        // The first product has a grid cell only, the second has both a cell and a serial, so one
        // save has to move both kinds of stock.
        exec("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000401', "
             "'000040', 'P', 10)");
        exec("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000501', "
             "'000050', 'U', 5)");
        exec("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000001', "
             "'000050', 'SN-A', 1)");
    }
    void exec(const char *sql) { kd::db::exec(db(), QString::fromLatin1(sql)); }
    QString value(const char *sql)
    {
        return kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
    }
    kd::db::Connection &db() { return m_database->connection(); }

    QStringList everyRow() { return kd::testing::everyRow(db()); }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(KilledLegacySaveTest, AKilledSaveChangesNoTableAndTheNextSaveStoresItAll)
{
    const QStringList before = everyRow();
    // Two empty snapshots would compare equal and prove nothing, so the seeded rows must be there
    // first.
    ASSERT_GT(before.size(), 0);
    for (const char *step : {"movements", "receivables", "header"}) {
        SCOPED_TRACE(step);
        // The workstation is a separate process with its own connection, built from the same
        // parameters, so killing it leaves this test's connection alive to read the tables.
        kd::testing::ChildWorkstation workstation(QStringLiteral(LEGACY_SAVE_WORKSTATION),
                                                  m_database->params(),
                                                  {QString::fromLatin1(step)});
        // The kill must wait for this word: sent earlier, it could hit the process before the
        // writer reached the step under test.
        ASSERT_EQ(workstation.says(), QStringLiteral("step"));
        workstation.kill();
        const QStringList after = everyRow();
        EXPECT_EQ(after, before);
    }

    // The same database is used again, so a number, lock or row left behind by the three killed
    // runs would show in the results below.
    kd::testing::ChildWorkstation whole(QStringLiteral(LEGACY_SAVE_WORKSTATION),
                                        m_database->params(), {QStringLiteral("none")});
    ASSERT_EQ(whole.says(), QStringLiteral("done 000123"));
    EXPECT_EQ(value("select count(*) || ' ' || max(NUMERO) || ' ' || max(TOTAL_NOTA) from "
                    "c000061"),
              QStringLiteral("1 000123 90.00"));
    // The branch counter moves from 123 to 124 once, although four saves were started.
    EXPECT_EQ(value("select trim(NOTAFISCAL) from c000004"), QStringLiteral("124"));
    EXPECT_EQ(value("select count(*) from c000062"), QStringLiteral("2"));
    EXPECT_EQ(value("select count(*) from c000032 where MOVIMENTO = 2"), QStringLiteral("2"));
    // Cells come in CODIGO order: 000401 goes from 10 to 8 and 000501 from 5 to 4. The cast keeps
    // decimals out of the compared text.
    EXPECT_EQ(kd::testing::joined(db(),
                                  QStringLiteral("select cast(ESTOQUE as integer) from c000021 "
                                                 "order by CODIGO"),
                                  QStringLiteral(" ")),
              QStringLiteral("8 4"));
    // The single seeded serial has left SITUACAO 1.
    EXPECT_EQ(value("select SITUACAO from c000022"), QStringLiteral("2"));
    EXPECT_EQ(value("select count(*) from c000117"), QStringLiteral("3"));
    // Three instalments and the down payment of the split.
    EXPECT_EQ(value("select count(*) from c000049 where CODVENDA like 'NF%'"),
              QStringLiteral("4"));
    EXPECT_EQ(value("select count(*) from c000061_1"), QStringLiteral("1"));
}

} // namespace
