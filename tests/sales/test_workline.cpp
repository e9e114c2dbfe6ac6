// The sale's work lines and their reservations: a serial sold on one terminal is gone for the
// others, removal and cancel give back what the lines took, returns and renumbering.
#include "saletest.h"

#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "support/failure.h"

using kd::dialogs::Button;
using kd::sales::ItemEntry;
using kd::sales::SaleWorkTable;
using kd::sales::WorkLine;

namespace kd::testing {
namespace {

// Each test starts with a sale open on m_table and three products: one sold by serial, one by grid
// cell and one plain. Lines mostly go in through an ItemEntry, which looks a product up and then
// confirms it. The checks then read the work table, the stock rows, or the serial's state as a
// second connection sees it, so both the line and the reservation behind it are tested.
class WorkLineTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        addProduct({QStringLiteral("000010"), QStringLiteral("CELULAR"), QStringLiteral("7891"),
                    500.0, 5.0, 0, 1});
        addSerial(QStringLiteral("000100"), QStringLiteral("000010"), QStringLiteral("SN-ABC"));
        addProduct({QStringLiteral("000020"), QStringLiteral("CAMISA"), QStringLiteral("7892"),
                    30.0, 50.0, 1, 0});
        addCell(QStringLiteral("000200"), QStringLiteral("000020"), QStringLiteral("97800002"),
                QStringLiteral("M"), 5);
        addProduct({QStringLiteral("000030"), QStringLiteral("CANETA"), QStringLiteral("7893"),
                    10.0, 50.0});
        m_table->openSale();
    }

    // Opened on first use and kept for the rest of the test. It has a connection of its own to the
    // same database, so it works outside any transaction of m_modulo->Conexao.
    db::Connection &otherTerminal()
    {
        if (!m_other) {
            m_other = std::make_unique<db::Connection>(QStringLiteral("terminal2"),
                                                       m_modulo->Conexao.params());
            m_other->open();
        }
        return *m_other;
    }
    // Read through the second connection: a reservation still waiting in an uncommitted
    // transaction would show its old value here. In these tests 1 is a serial free to sell and 2 a
    // sold one.
    int committedSerialState()
    {
        return db::scalar(otherTerminal(),
                          QStringLiteral("select situacao from c000022 where codigo = '000100'"))
            .toInt();
    }
    // Runs both steps at the price the look-up found. When the look-up fails nothing is confirmed,
    // so false can come from either step.
    bool sell(ItemEntry &e, const QString &typed, double quantity = 1, double discount = 0)
    {
        if (!e.lookUp(typed))
            return false;
        return e.confirm(quantity, e.unitPrice(), 0, discount);
    }

    // Null until otherTerminal() is called. As a member of the derived class it is destroyed
    // before the members of SaleTest.
    std::unique_ptr<db::Connection> m_other;
};

TEST_F(WorkLineTest, ASerialSoldOnOneTerminalIsNotFoundOnAnotherAndRemovalFreesIt)
{
    auto e = entry();
    ASSERT_TRUE(sell(*e, QStringLiteral("SN-ABC")));
    EXPECT_EQ(committedSerialState(), 2);
    // The serial already carries the sale's code while the sale is still open, not only from the
    // closing on.
    EXPECT_EQ(
        value(QStringLiteral("select codvenda from c000022 where codigo = '000100'")).toString(),
        QStringLiteral("000777"));

    // The second terminal sees the serial as sold.
    {
        frame::Tfrmmodulo &modulo = *m_modulo;
        // Only the terminal differs from the first session, and the connection is the same, so the
        // refusal comes from the serial's stored state and not from the terminal being cut off.
        sales::SaleSession other = m_session;
        other.terminal = QStringLiteral("0002");
        SaleWorkTable otherTable(modulo.Conexao, other.terminal);
        ItemEntry second(modulo, other, otherTable, hooks());
        m_script.answer(Button::Ok);
        EXPECT_FALSE(second.lookUp(QStringLiteral("SN-ABC")));
        EXPECT_EQ(messages().last(), QStringLiteral("Serial não encontrado!"));
    }

    EXPECT_EQ(m_table->removeLine(QStringLiteral("001")), SaleWorkTable::Removal::Removed);
    EXPECT_EQ(committedSerialState(), 1);
    EXPECT_TRUE(m_table->lines().isEmpty());
}

TEST_F(WorkLineTest, TheSecondOfTwoTerminalsRacingForASerialWritesNothing)
{
    auto e = entry();
    // The look-up reserves nothing. What it found can be stale by the time the line is confirmed,
    // so confirm has to check the state again.
    ASSERT_TRUE(e->lookUp(QStringLiteral("SN-ABC")));
    // Another terminal takes it between the look-up and the confirmation.
    db::exec(otherTerminal(),
             QStringLiteral("update c000022 set situacao = 2 where codigo = '000100'"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(e->confirm(1, 500, 0, 0));
    EXPECT_EQ(messages().last(), QStringLiteral("Serial não encontrado!"));
    EXPECT_TRUE(m_table->lines().isEmpty());
}

TEST_F(WorkLineTest, AFailedRowInsertLeavesTheSerialAvailableAndNoRow)
{
    // The failure is planted on the work table, not on the serial. If the reservation were
    // committed apart from the row, the serial would stay at 2 with no line to give it back.
    failOn(m_modulo->Conexao, QStringLiteral("cl00001"), QStringLiteral("no row"));
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("SN-ABC")));
    // A database failure leaves confirm as an exception, while a lost race is a message and false.
    EXPECT_THROW(e->confirm(1, 500, 0, 0), kd::db::Error);
    EXPECT_EQ(committedSerialState(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from cl00001")).toInt(), 0);
}

TEST_F(WorkLineTest, AReturnIsWrittenNegativeWithItsDiscount)
{
    auto r = entry(ItemEntry::Mode::Return);
    ASSERT_TRUE(r->lookUp(QStringLiteral("7893")));
    // The quantity is typed positive and stored negative. The discount lowers what is given back:
    // -2 x 10 + 1 = -19.
    ASSERT_TRUE(r->confirm(2, 10.0, 0, 1.0));
    const QVector<WorkLine> lines = m_table->lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].qtde, -2);
    EXPECT_DOUBLE_EQ(lines[0].unitario, 10);
    EXPECT_DOUBLE_EQ(lines[0].desconto, 1);
    EXPECT_DOUBLE_EQ(lines[0].total, -19);
    EXPECT_EQ(lines[0].tipo, 10);
    EXPECT_DOUBLE_EQ(m_table->totals().total, -19);
}

TEST_F(WorkLineTest, RemovingTheMiddleLineRenumbersAndTheNextLineKeepsCounting)
{
    auto e = entry();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sell(*e, QStringLiteral("7893")));
    ASSERT_EQ(m_table->removeLine(QStringLiteral("002")), SaleWorkTable::Removal::Removed);
    QStringList items;
    for (const WorkLine &line : m_table->lines())
        items << line.item;
    EXPECT_EQ(items, (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    ASSERT_TRUE(sell(*e, QStringLiteral("7893")));
    EXPECT_EQ(m_table->lines().last().item, QStringLiteral("004"));
}

TEST_F(WorkLineTest, ExchangeLinesCannotBeRemoved)
{
    for (int kind : {11, 12, 21, 22}) {
        SCOPED_TRACE(kind);
        // Opening again clears the line of the previous round, so the new line is 001 each time
        // and the count stays at 1.
        m_table->openSale();
        WorkLine line;
        line.codproduto = QStringLiteral("000030");
        line.qtde = 1;
        line.tipo = kind;
        // Added straight to the table, since the kind is set by hand here and not worked out by an
        // ItemEntry.
        m_table->addLine(line);
        const auto expected = (kind == 11 || kind == 21) ? SaleWorkTable::Removal::SerialExchange
                                                         : SaleWorkTable::Removal::GridExchange;
        EXPECT_EQ(m_table->removeLine(QStringLiteral("001")), expected);
        EXPECT_EQ(m_table->lines().size(), 1);
    }
}

TEST_F(WorkLineTest, CancellingTheSaleUndoesEveryReservationAndReturn)
{
    auto e = entry();
    ASSERT_TRUE(sell(*e, QStringLiteral("SN-ABC")));
    ASSERT_TRUE(sell(*e, QStringLiteral("97800002"), 2));
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000200")), 3);
    // A sold serial and a cell brought back by the customer.
    addSerial(QStringLiteral("000101"), QStringLiteral("000010"), QStringLiteral("SN-OLD"), 2);
    auto r = entry(ItemEntry::Mode::Return);
    // In return mode the look-up accepts a serial in state 2, which a sale's look-up refuses.
    ASSERT_TRUE(r->lookUp(QStringLiteral("SN-OLD")));
    ASSERT_TRUE(r->confirm(1, 500, 0, 0));
    EXPECT_EQ(serialState(QStringLiteral("000101")), 1);
    ASSERT_TRUE(r->lookUp(QStringLiteral("97800002")));
    ASSERT_TRUE(r->confirm(1, 30, 0, 0));
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000200")), 4);

    // Each line is undone in its own direction: the cell goes from 4 to 5 (+2 sold, -1 returned),
    // the sold serial becomes free and the returned one is sold again.
    m_table->cancelSale();
    EXPECT_EQ(serialState(QStringLiteral("000100")), 1);
    EXPECT_EQ(serialState(QStringLiteral("000101")), 2);
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000200")), 5);
    EXPECT_TRUE(m_table->lines().isEmpty());
    // The next sale does not give them back a second time.
    m_table->openSale();
    // Had the cancelled rows stayed behind, opening would undo them again and the cell would stand
    // at 6.
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000200")), 5);
}

TEST_F(WorkLineTest, AnAbandonedSaleIsUndoneWhenItsTerminalOpensTheNextOneOnly)
{
    auto e = entry();
    ASSERT_TRUE(sell(*e, QStringLiteral("SN-ABC")));
    ASSERT_TRUE(sell(*e, QStringLiteral("97800002"), 2));
    sql(QStringLiteral("insert into cl00001 (ITEM, CODPRODUTO, QTDE, TIPO, TERMINAL) "
                       "values ('001', '000030', 1, 0, '0002')"));
    sql(QStringLiteral("insert into cl00002 (PRESTACAO, DOCUMENTO, VALOR, TERMINAL) values (1, "
                       "'A1', 10, '0001')"));
    sql(QStringLiteral("insert into cl00002 (PRESTACAO, DOCUMENTO, VALOR, TERMINAL) values (1, "
                       "'B1', 10, '0002')"));

    // The terminal comes back (its window and table gone) and opens a sale.
    SaleWorkTable again(m_modulo->Conexao, QStringLiteral("0001"));
    // This table object never saw the lines, so the undoing must work from the stored rows. It is
    // limited to its own terminal: the rows of 0002 in both tables stay.
    again.openSale();
    EXPECT_EQ(committedSerialState(), 1);
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000200")), 5);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00001 where terminal = '0001'")).toInt(), 0);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00001 where terminal = '0002'")).toInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00002 where terminal = '0002'")).toInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00002 where terminal = '0001'")).toInt(), 0);
}

TEST_F(WorkLineTest, ThePriceChangeKeepsTheLineDiscount)
{
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("7893")));
    ASSERT_TRUE(e->confirm(3, 10, 0, 2));
    // The total is worked out again from the new price less the same discount: 3 x 10 - 2 = 28
    // becomes 3 x 12 - 2 = 34.
    m_table->changeUnitPrice(QStringLiteral("001"), 12);
    const WorkLine line = m_table->lines().first();
    EXPECT_DOUBLE_EQ(line.unitario, 12);
    EXPECT_DOUBLE_EQ(line.total, 34);
}

TEST_F(WorkLineTest, TheClosingDiscardsTheRowsInsideItsUnitOfWork)
{
    auto e = entry();
    ASSERT_TRUE(sell(*e, QStringLiteral("SN-ABC")));
    {
        db::Transaction closing(m_modulo->Conexao);
        // Unlike cancelSale, this drops the rows without giving back what they reserved. It works
        // in the caller's transaction, so the rows go together with whatever else the closing
        // writes.
        m_table->discardClosed(closing);
        closing.commit();
    }
    EXPECT_TRUE(m_table->lines().isEmpty());
    // The serial stays sold: it belongs to the sale now.
    EXPECT_EQ(committedSerialState(), 2);
}

} // namespace
} // namespace kd::testing
