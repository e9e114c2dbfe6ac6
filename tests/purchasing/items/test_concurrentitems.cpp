// Item side stocks on the test Firebird server, by workstations run as processes: a save
// killed (SIGKILL) at each step, the item part's included, changes no product, lot or cell;
// two workstations saving notes of one lot at once leave the sum of both.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ItemSaver : public kd::testing::ChildWorkstation
{
public:
    ItemSaver(const kd::db::ConnectionParams &params, const QString &stopAt, const QString &numero)
        : ChildWorkstation(QStringLiteral(ITEMS_WORKSTATION), params, {stopAt, numero})
    {
    }
};

class ConcurrentItemSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        for (const char *sql :
             {"insert into c000009 (CODIGO, NOME, UF) values ('000012', 'DISTRIBUIDORA', 'MG')",
              "insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD, PRECOCUSTO) values "
              "('000031', 'CADERNO', 2, 7)",
              "insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000900', "
              "'000031', 'L1', 2.4)",
              "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000101', "
              "'000031', 'P', 1)"})
            kd::db::exec(db(), QString::fromUtf8(sql));
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Notes, the lot's stock, the cell's stock, the product's cost, grid rows.
    QString rows()
    {
        QStringList values;
        for (const char *sql : {"select count(*) from c000087", "select sum(ESTOQUE) from c000131",
                                "select ESTOQUE from c000021", "select PRECOCUSTO from c000025",
                                "select count(*) from c000033"})
            values << QString::number(kd::db::scalar(db(), QString::fromLatin1(sql)).toDouble());
        return values.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(ConcurrentItemSave, AKilledSaveChangesNoSideStock)
{
    for (const char *step : {"Items", "Movements", "Payables", "Parts"}) {
        SCOPED_TRACE(step);
        ItemSaver saver(m_database->params(), QString::fromLatin1(step), "001234");
        ASSERT_EQ(saver.says(), QStringLiteral("step"));
        saver.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 2.4 1 7 0"));
    }
    ItemSaver saver(m_database->params(), QStringLiteral("none"), "001234");
    ASSERT_EQ(saver.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 5.4 4 10 1"));
}

TEST_F(ConcurrentItemSave, TwoWorkstationsOnOneLotLeaveTheSumOfBoth)
{
    // The first holds its unit of work open with the lot moved while the second saves.
    ItemSaver first(m_database->params(), QStringLiteral("Parts"), "001234");
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    ItemSaver second(m_database->params(), QStringLiteral("none"), "001235");
    first.letGo();
    EXPECT_EQ(first.says(), QStringLiteral("done"));
    EXPECT_EQ(second.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("2 8.4 7 10 2"));
}

} // namespace
