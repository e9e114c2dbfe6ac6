/*
 * Checks that saving a service order is all or nothing, and that stock and serials move once for
 * each product line. A test fills a working set, saves it through a writer on the fixture's
 * connection and counts the order's rows from a second connection. The writer's step hook lets a
 * test look at the database or throw while the save is still running. The flags of the set are
 * checked too, since they must change only when the save succeeds.
 */
#include "ordertest.h"

#include "serviceorders/order/oswriter.h"

using kd::serviceorders::OsProductLine;
using kd::serviceorders::OsService;
using kd::serviceorders::OsWorkingSet;
using kd::serviceorders::OsWriter;
using kd::serviceorders::SerialTaken;
using kd::testing::Row;

namespace {

class OsWriterTest : public kd::testing::OrderTest
{
protected:
    OsWriter writer()
    {
        return OsWriter(m_modulo->Conexao,
                        [this](const QString &counter) { return m_modulo->codifica(counter); });
    }

    // Gives the set one service and one product line, so a full save leaves one row in each of the
    // three tables counted below. The serial is the free one from the base fixture.
    void fill(OsWorkingSet &set)
    {
        set.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        set.setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        set.addService(
            {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), {}, {}, {}, 100.0});
        OsProductLine line;
        line.codproduto = QStringLiteral("000020");
        line.produto = QStringLiteral("MODULO ELETRONICO");
        line.serial = QStringLiteral("SN-777");
        line.qtde = 1;
        line.unitario = line.total = 300.0;
        set.addProduct(line);
    }

    // Adds the three counts in a single query on rdb$database, Firebird's one-row table. A
    // complete order from fill() gives 1 + 1 + 1 = 3; a 1 or 2 would mean a partial save.
    int rowsOfTheOrder()
    {
        return committed(QStringLiteral("select (select count(*) from c000051 where codigo = "
                                        "'000500') + (select count(*) from c000053 where codos = "
                                        "'000500') + (select count(*) from c000032 where codnota "
                                        "= '000500') from rdb$database"))
            .toInt();
    }
};

} // namespace

TEST_F(OsWriterTest, NothingOfTheOrderIsSeenElsewhereBeforeItsCommit)
{
    fill(*m_set);
    QStringList seen;
    OsWriter w = writer();
    // Counts through the other connection at each step; a count above 0 would mean that part of
    // the order was committed early.
    w.setStepHook([&](const QString &step) {
        seen << step + QLatin1Char('=') + QString::number(rowsOfTheOrder());
    });
    w.save(*m_set);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("os=0"), QStringLiteral("services=0"),
                                 QStringLiteral("products=0")}));
    EXPECT_EQ(rowsOfTheOrder(), 3);
    EXPECT_FALSE(m_set->isNew());
    EXPECT_TRUE(m_set->products().first().isWritten());
}

TEST_F(OsWriterTest, AFailureAtAnyStepLeavesNothingOfTheOrder)
{
    for (const char *failing : {"os", "services", "products"}) {
        SCOPED_TRACE(failing);
        // A new set for each round, under the same code: that works because the failed round
        // before it left no row of 000500.
        OsWorkingSet set = OsWorkingSet::include(QStringLiteral("000500"), kd::testing::kOsDate);
        fill(set);
        OsWriter w = writer();
        w.setStepHook([&](const QString &step) {
            if (step == QLatin1String(failing))
                throw kd::Error("stopped");
        });
        EXPECT_THROW(w.save(set), kd::Error);
        EXPECT_EQ(rowsOfTheOrder(), 0);
        EXPECT_EQ(
            value(QStringLiteral("select situacao from c000022 where codigo = '000001'")).toInt(),
            1);
        // The set must still count as new and its line as unwritten, or a second attempt would
        // take rows that were rolled back for stored ones.
        EXPECT_TRUE(set.isNew());
        EXPECT_FALSE(set.products().first().isWritten());
    }
}

TEST_F(OsWriterTest, ASerialSoldMeanwhileRefusesTheWholeSave)
{
    fill(*m_set);
    // Sold after the line was added, so the set still holds the serial as free and only the save
    // can notice.
    sql(QStringLiteral(
        "update c000022 set situacao = 2, codvenda = '009999' where codigo = '000001'"));
    EXPECT_THROW(writer().save(*m_set), SerialTaken);
    EXPECT_EQ(rowsOfTheOrder(), 0);
    // The other sale keeps its serial: the refused save must not put 000500 over 009999.
    EXPECT_EQ(
        value(QStringLiteral("select codvenda from c000022 where codigo = '000001'")).toString(),
        QStringLiteral("009999"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000020")), 1.0);
}

TEST_F(OsWriterTest, ACellLineLowersItsCellAndItsRemovalRaisesItAgain)
{
    Row(QStringLiteral("c000021"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000040"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000010"))
        .set(QStringLiteral("ESTOQUE"), 5.0)
        .insert(m_modulo->Conexao);
    m_set->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    OsProductLine line;
    line.codproduto = QStringLiteral("000010");
    line.codgrade = QStringLiteral("000040");
    line.qtde = 2;
    line.unitario = 25;
    line.total = 50;
    m_set->addProduct(line);
    writer().save(*m_set);
    auto cell = [this] {
        return value(QStringLiteral("select estoque from c000021 where codigo = '000040'"))
            .toDouble();
    };
    // Two pieces leave both the cell, 5 - 2 = 3, and the product's total, 10 - 2 = 8.
    EXPECT_DOUBLE_EQ(cell(), 3.0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 8.0);
    // A second save of the same lines moves nothing again.
    writer().save(*m_set);
    // The line is already written; lowering it again would give 1.
    EXPECT_DOUBLE_EQ(cell(), 3.0);
    // Removing the line changes only the set; the next save returns the two pieces, 3 + 2 = 5 and
    // 8 + 2 = 10.
    m_set->removeProduct(0);
    writer().save(*m_set);
    EXPECT_DOUBLE_EQ(cell(), 5.0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 10.0);
}
