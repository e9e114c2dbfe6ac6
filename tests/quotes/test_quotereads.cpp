// What the quote window reads beside a quote: the codes around the one shown, the customer and
// the seller of its header, and a product's stock and cost.
#include "quotetest.h"

#include "quotes/quotereads.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::QuoteReads;

// The codes leave a gap at 000046, which lets the tests tell a move by key from simply adding or
// subtracting one.
class QuoteReadsTest : public QuoteTest
{
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        for (const char *code : {"000044", "000045", "000047"})
            quote(QString::fromLatin1(code), 10).insert();
    }
};

// First and Last need no shown code. Previous and Next look for the nearest key below or above it,
// so they also work from 000046, which does not exist. Past either end the result is an empty
// string, not the same code again.
TEST_F(QuoteReadsTest, EachMoveReachesTheNeighbourByTheKeyAndNothingPastTheEnds)
{
    const struct
    {
        const char *name;
        QuoteReads::Move move;
        const char *shown;
        const char *reached;
    } cases[] = {
        {"first", QuoteReads::Move::First, "", "000044"},
        {"last", QuoteReads::Move::Last, "", "000047"},
        {"previous", QuoteReads::Move::Previous, "000045", "000044"},
        {"next over a gap", QuoteReads::Move::Next, "000045", "000047"},
        {"next of a deleted code", QuoteReads::Move::Next, "000046", "000047"},
        {"before the first", QuoteReads::Move::Previous, "000044", ""},
        {"after the last", QuoteReads::Move::Next, "000047", ""},
    };
    const QuoteReads reads(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reads.quoteCode(c.move, QString::fromLatin1(c.shown)),
                  QString::fromLatin1(c.reached));
    }
    // The same reader notices that the table is now empty, so it asks the database again rather
    // than keeping the codes it found before.
    sql(QStringLiteral("delete from c000056"));
    EXPECT_EQ(reads.quoteCode(QuoteReads::Move::First), QString());
}

// Only the neighbours are fetched, not the whole table. At the first quote there are two rows
// instead of three, and for a missing code the two beside it remain, so a caller must not expect
// the code itself to be present.
TEST_F(QuoteReadsTest, TheDatasetAroundACodeHoldsItAndItsTwoNeighboursOnly)
{
    const struct
    {
        const char *code;
        QStringList held;
    } cases[] = {
        {"000045", {"000044", "000045", "000047"}},
        {"000044", {"000044", "000045"}},
        {"000046", {"000045", "000047"}}, // gone meanwhile: the quotes beside it
    };
    db::Dataset quotes(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The dataset is reused for each case. It is closed first, aimed while closed, and then
        // opened to run the new selection.
        quotes.close();
        QuoteReads::aimAround(quotes, QString::fromLatin1(c.code));
        quotes.open();
        QStringList held;
        for (quotes.first(); !quotes.eof(); quotes.next())
            held << quotes.field(QStringLiteral("CODIGO")).asString();
        EXPECT_EQ(held, c.held);
    }
}

TEST_F(QuoteReadsTest, TheHeaderShowsTheCustomerAndOnlyAnActiveSellerIsTaken)
{
    // Each of these two fails a different condition: 000004 is a seller with SITUACAO 2, while
    // 000005 has SITUACAO 1 but is not a seller. An active seller needs both.
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values "
                       "('000004', 'RUI SAIU', 2, 1)"));
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values "
                       "('000005', 'LIA CAIXA', 1, 0)"));
    const QuoteReads reads(db());
    const auto customer = reads.customer(QStringLiteral("000007"));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->nome, "MARIA SOUZA");
    EXPECT_EQ(customer->cidade, "CAMPINAS");
    EXPECT_EQ(customer->codvendedor, "000003");
    EXPECT_EQ(customer->condpgto, "30/30/40");
    // An unknown customer gives an empty optional, so the caller has to test it before using the
    // fields.
    EXPECT_FALSE(reads.customer(QStringLiteral("000008")));

    const struct
    {
        const char *code;
        const char *name;
        const char *active;
    } sellers[] = {
        {"000003", "ANA VENDAS", "ANA VENDAS"},
        {"000004", "RUI SAIU", ""},  // no longer working
        {"000005", "LIA CAIXA", ""}, // no seller
        {"000009", "", ""},
    };
    for (const auto &s : sellers) {
        SCOPED_TRACE(s.code);
        // sellerName gives the name for a known code whatever its state, while activeSellerName
        // answers with an empty text when the person may not be taken as seller. An unknown code
        // gives an empty text in both.
        EXPECT_EQ(reads.sellerName(QString::fromLatin1(s.code)), QString::fromLatin1(s.name));
        EXPECT_EQ(reads.activeSellerName(QString::fromLatin1(s.code)),
                  QString::fromLatin1(s.active));
    }
}

// An unknown product gives 0 for stock and cost, so the caller cannot tell it from a known product
// that has none.
TEST_F(QuoteReadsTest, AProductShowsItsStockAndCostAndAnUnknownOneNothing)
{
    sql(QStringLiteral("update c000025 set PRECOCUSTO = 6.5 where CODIGO = '000123'"));
    const QuoteReads reads(db());
    EXPECT_DOUBLE_EQ(reads.stock(QStringLiteral("000123")), 50);
    EXPECT_DOUBLE_EQ(reads.cost(QStringLiteral("000123")), 6.5);
    EXPECT_DOUBLE_EQ(reads.stock(QStringLiteral("000999")), 0);
    EXPECT_DOUBLE_EQ(reads.cost(QStringLiteral("000999")), 0);
}

} // namespace
} // namespace kd::testing
