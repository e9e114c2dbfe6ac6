// The item chain: what a typed text finds, when stock and discounts need an authorisation,
// and which price a product gets.
#include "saletest.h"

using kd::dialogs::Button;

namespace kd::testing {
namespace {

// Each product set up here stands for one path through the item entry: a plain one with a barcode,
// one sold by cells, one with a serial number, and two that differ in whether price levels apply.
// The tests choose their expectations from these stocks and prices.
class ItemEntryTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        addProduct({QStringLiteral("000012"), QStringLiteral("PARAFUSO"),
                    QStringLiteral("7890001"), 2.0, 100.0});
        addProduct(
            {QStringLiteral("000013"), QStringLiteral("BONE AZUL"), QString(), 20.0, 10.0, 1, 0});
        // The cell has no stock although its product has 10. A question about missing stock for
        // this barcode therefore comes from the cell and not from the product's total.
        addCell(QStringLiteral("000300"), QStringLiteral("000013"),
                QStringLiteral("9780000130012"), QStringLiteral("P"), 0);
        addProduct(
            {QStringLiteral("000014"), QStringLiteral("RELOGIO"), QString(), 90.0, 3.0, 0, 1});
        addSerial(QStringLiteral("000400"), QStringLiteral("000014"), QStringLiteral("R-77"));
        addProduct({QStringLiteral("000015"), QStringLiteral("ALICATE"), QString(), 50.0, 10.0, 0,
                    0, QStringLiteral("SIM"), 40.0});
        // The counterpart of 000015: it also has a level price, 25, but is marked NAO, so its
        // ordinary 35 must be used.
        addProduct({QStringLiteral("000016"), QStringLiteral("MARTELO"), QString(), 35.0, 10.0, 0,
                    0, QStringLiteral("NAO"), 25.0});
        // Lines can be confirmed once the sale's work table is open, so the tests begin with an
        // empty sale.
        m_table->openSale();
    }
};

TEST_F(ItemEntryTest, TheChainFindsCodesBarcodesSerialsCellsAndDescriptions)
{
    struct Row
    {
        const char *typed;
        const char *product;
        // The unit kind the entry reports: 0 for a plain product and 1 for one found by its serial
        // number. A cell gives 2, as a later test shows.
        int kind;
    } rows[] = {
        {"12", "000012", 0},   {"7890001", "000012", 0}, {"R-77", "000014", 1},
        {"ALIC", "000015", 0}, {"parafu", "000012", 0},
    };
    // 000015 is sold at price levels, so a level is chosen in advance for the row that finds it.
    m_priceLevel = QStringLiteral("vr1");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        // A new entry for each text, so that a product found earlier cannot make a later row pass.
        auto e = entry();
        ASSERT_TRUE(e->lookUp(QString::fromLatin1(row.typed)));
        EXPECT_EQ(e->product().value(QStringLiteral("CODIGO")).toString(),
                  QString::fromLatin1(row.product));
        EXPECT_EQ(e->unitKind(), row.kind);
    }
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(ItemEntryTest, NothingFoundSaysSo)
{
    for (const char *typed : {"99999999", "#12", "ZZZ"}) {
        SCOPED_TRACE(typed);
        // The message appears once for each text, so one answer is queued in each round.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(entry()->lookUp(QString::fromLatin1(typed)));
        EXPECT_EQ(messages().last(), QStringLiteral("Produto não encontrado!"));
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
    }
}

TEST_F(ItemEntryTest, ACellWithoutStockAsksForTheSaleWithoutStock)
{
    // Refusing the authorisation makes the search itself fail: the cell is found, but the entry
    // does not take it.
    m_authorised = false;
    EXPECT_FALSE(entry()->lookUp(QStringLiteral("9780000130012")));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Venda Sem Estoque/4")});
    EXPECT_EQ(m_modulo->autentica_estoque_negativo, 1);

    // The list of questions grows from call to call. It is cleared so that the second part counts
    // its own question alone.
    m_asked.clear();
    m_authorised = true;
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("9780000130012")));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Venda Sem Estoque/4")});
    EXPECT_EQ(e->unitKind(), 2);
    EXPECT_EQ(e->unitLabel(), QStringLiteral("P"));
}

TEST_F(ItemEntryTest, AvailabilityBelowOneHundredthAsks)
{
    struct Row
    {
        // The limit lies at 0.01: a stock of 0.009 asks, exactly 0.01 does not, and a negative
        // stock asks too. The search succeeds in each row because the authorisation is given, so
        // what varies is whether it was requested.
        double stock;
        bool asks;
    } rows[] = {{0.009, true}, {0.01, false}, {-3, true}, {5, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stock);
        m_asked.clear();
        sql(QStringLiteral("update c000100 set estoque_atual = ? where codproduto = '000012'"),
            {row.stock});
        EXPECT_TRUE(entry()->lookUp(QStringLiteral("000012")));
        EXPECT_EQ(!m_asked.isEmpty(), row.asks);
    }
    m_modulo->estoque_negativo = true;
    m_asked.clear();
    EXPECT_TRUE(entry()->lookUp(QStringLiteral("000012")));
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(ItemEntryTest, TheAvailableStockSubtractsOnlyThisTerminalsLines)
{
    // A line of 30 from terminal 0002. It must not count: after this terminal takes 40 of 100, the
    // available stock is 60 and not 30.
    sql(QStringLiteral("insert into cl00001 (ITEM, CODPRODUTO, QTDE, TIPO, TERMINAL) "
                       "values ('001', '000012', 30, 0, '0002')"));
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    // The arguments are the quantity, the unit price, the discount in per cent and the discount as
    // an amount.
    ASSERT_TRUE(e->confirm(40, 2, 0, 0));
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    EXPECT_DOUBLE_EQ(e->available(), 60);
    m_script.answer(Button::Ok);
    // One more than the 60 available is refused with a message. Exactly 60 is accepted, so the
    // limit itself may be sold.
    EXPECT_FALSE(e->checkQuantity(61));
    EXPECT_EQ(messages().last(),
              QStringLiteral("Este produto não possue esta quantidade em estoque!"));
    EXPECT_TRUE(e->checkQuantity(60));
}

TEST_F(ItemEntryTest, ADiscountAboveTheLimitNeedsTheAuthorisation)
{
    sql(QStringLiteral("update c000001 set desconto_produto = 10"));
    // The configuration was changed behind the dataset's back. Closing it makes the next reading
    // fetch the new limit of 10 per cent.
    m_modulo->qrconfig->close();
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    // 10 × 2 = 20, and 10 per cent of that is 2: exactly at the limit, so no question is asked.
    // The second attempt, 10.5 per cent or 2.1, is above it and needs the authorisation.
    EXPECT_TRUE(e->confirm(10, 2, 10, 2));
    EXPECT_TRUE(m_asked.isEmpty());

    m_authorised = false;
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(e->confirm(10, 2, 10.5, 2.1));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Desconto Item/4")});
    EXPECT_EQ(messages().last(), QStringLiteral("Acesso não permitido!"));
    // Still the first line alone: a refused discount adds nothing to the sale.
    EXPECT_EQ(m_table->lines().size(), 1);
}

TEST_F(ItemEntryTest, APriceLevelHoldsForItsProductOnly)
{
    // One entry serves both searches, to show that the level does not stay behind. 000015 gets its
    // level price of 40, and 000016 gets 35 and not its own level price of 25.
    m_priceLevel = QStringLiteral("at2");
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("000015")));
    EXPECT_DOUBLE_EQ(e->unitPrice(), 40);
    ASSERT_TRUE(e->lookUp(QStringLiteral("000016")));
    EXPECT_DOUBLE_EQ(e->unitPrice(), 35);
}

TEST_F(ItemEntryTest, KindsFollowTheModeAndTheQuantitySign)
{
    auto e = entry();
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    ASSERT_TRUE(e->confirm(-1, 2, 0, 0));
    EXPECT_EQ(m_asked.last(), QStringLiteral("Devolução/4"));
    // The mode changes while the same entry goes on, so the kind of a line has to follow the
    // session and not the moment the entry was made.
    m_session.natoperacao = QStringLiteral("devolucao");
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    ASSERT_TRUE(e->confirm(1, 2, 0, 0));
    ASSERT_TRUE(e->lookUp(QStringLiteral("R-77")));
    // A serial number is a single piece, so the 5 asked for is stored as 1, as the last check
    // shows.
    ASSERT_TRUE(e->confirm(5, 90, 0, 0));
    QList<int> kinds;
    for (const auto &line : m_table->lines())
        kinds << line.tipo;
    // A negative quantity during a sale gives 7, a positive one in return mode gives 4, and a
    // serial number keeps 1 even in return mode.
    EXPECT_EQ(kinds, (QList<int>{7, 4, 1}));
    EXPECT_DOUBLE_EQ(m_table->lines().last().qtde, 1);

    // The search needs no authorisation, as stock is at hand. The refusal comes at confirm(),
    // because of the negative quantity.
    m_authorised = false;
    ASSERT_TRUE(e->lookUp(QStringLiteral("000012")));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(e->confirm(-1, 2, 0, 0));
    EXPECT_EQ(messages().last(), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
}

TEST_F(ItemEntryTest, AReturnIntoACellIsTakenWhateverItsStock)
{
    // Return mode differs from the sale above, where this empty cell raised a question. Goods
    // coming back add to the stock, so the cell goes from 0 to 1.
    auto r = entry(sales::ItemEntry::Mode::Return);
    ASSERT_TRUE(r->lookUp(QStringLiteral("9780000130012")));
    EXPECT_TRUE(m_asked.isEmpty());
    ASSERT_TRUE(r->confirm(1, 20, 0, 0));
    EXPECT_DOUBLE_EQ(cellStock(QStringLiteral("000300")), 1);
}

} // namespace
} // namespace kd::testing
