/*
 * Exercises DeliveryLog directly on hand-written rows of c000058, with no window or files
 * involved. The calls follow the order of a delivery: markDelivered sets one terminal's column for
 * the codes handed over, settle gives SITUACAO 2 to rows the listed terminals have all received,
 * and removeDelivered deletes such rows.
 */
#include "terminalstest.h"

#include "exchange/terminals/deliverylog.h"

#include "platform/db/transaction.h"

using namespace kd;
using namespace kd::exchange::terminals;

namespace {

class DeliveryLogTest : public kd::testing::TerminalsTest
{
protected:
    void row(const QString &code, int c01 = 0, int c02 = 0)
    {
        sql(QStringLiteral("insert into c000058 (CODIGO, TIPOREGISTRO, MOVIMENTO, CODREGISTRO,"
                           " C01, C02) values (?, 1, 1, ?, ?, ?)"),
            {code, code, c01, c02});
    }
};

TEST_F(DeliveryLogTest, ExactlyTheCodesHandedOverAreFlaggedEvenInsideARunOfCodes)
{
    // In text order 00000000035 falls between 3 and 4, so an update by range from the first to the
    // last code would also flag that row and row 3. Their flags must stay 0.
    for (const char *code : {"0000000001", "0000000002", "0000000003", "0000000004", "0000000005",
                             "41", "00000000035"})
        row(QString::fromLatin1(code));
    DeliveryLog log(m_modulo->Conexao);
    {
        db::Transaction work(m_modulo->Conexao);
        // 3 became visible after the rows were read: it is not among the codes handed over.
        log.markDelivered(QStringLiteral("C01"),
                          {QStringLiteral("0000000001"), QStringLiteral("0000000002"),
                           QStringLiteral("0000000004"), QStringLiteral("0000000005"),
                           QStringLiteral("41")});
        work.commit();
    }
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "0000000001:1 0000000002:1 0000000003:0 00000000035:0 0000000004:1 0000000005:1"
              " 41:1");
    // Names that are not a terminal column are refused with an exception, on reading as on
    // marking.
    EXPECT_THROW(log.markDelivered(QStringLiteral("C31"), {QStringLiteral("41")}),
                 std::invalid_argument);
    EXPECT_THROW(log.pending(QStringLiteral("C01; delete from c000058")), std::invalid_argument);
}

TEST_F(DeliveryLogTest, ARowIsDoneAndLeavesOnlyOnceEveryGivenTerminalHasIt)
{
    row(QStringLiteral("0000000001"), 1, 1);
    row(QStringLiteral("0000000002"), 1, 0);
    DeliveryLog log(m_modulo->Conexao);
    db::Transaction work(m_modulo->Conexao);
    log.settle({}); // no terminal taking part: nothing is done
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058 where SITUACAO = 2")).toInt(), 0);
    log.settle({QStringLiteral("C01"), QStringLiteral("C02")});
    EXPECT_EQ(value(QStringLiteral("select CODIGO from c000058 where SITUACAO = 2")).toString(),
              QStringLiteral("0000000001"));
    // An empty terminal list must delete nothing, although "every listed terminal has it" would
    // hold for any row.
    EXPECT_EQ(log.removeDelivered({}), 0);
    EXPECT_EQ(log.removeDelivered({QStringLiteral("C01"), QStringLiteral("C02")}), 1);
    // Row 2 has C01 set but C02 at 0, so it survives and is still pending for C02.
    EXPECT_EQ(log.pending(QStringLiteral("C02")).size(), 1);
    work.commit();
}

} // namespace
