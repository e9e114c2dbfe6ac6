// The quote's item chain: what a typed text finds, the grid cells and serials, the price level
// of one product only, the checks of "Confirmar", and the item numbers across quotes.
#include "quotetest.h"

#include "quotes/quoteitementry.h"
#include "quotes/tfrmorcamento.h"
#include "quotes/tfrmos_item.h"
#include "support/windowdriver.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::QuoteItemEntry;

// Extends the base data with one product for each special path of the look-up: 000200 has grid
// cells, 000300 has a serial number and 000400 is a service. Product 000123, already there, is
// switched to a chosen price level.
class QuoteItemsTest : public QuoteTest
{
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        addProduct(QStringLiteral("000200"), QStringLiteral("CAMISA"), 50, QString(), 0);
        sql(QStringLiteral("update c000025 set USA_GRADE = 1 where CODIGO = '000200'"));
        // Cell M has 4 in stock and cell G none, so the two bar codes separate the normal path
        // from the one that needs a log-in.
        sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, "
                           "ESTOQUE) values ('000001', '000200', 'M', 'GRADEM', 4)"));
        sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, "
                           "ESTOQUE) values ('000002', '000200', 'G', 'GRADEG', 0)"));
        addProduct(QStringLiteral("000300"), QStringLiteral("CELULAR"), 900, QString());
        sql(QStringLiteral("update c000025 set USA_SERIAL = 1 where CODIGO = '000300'"));
        sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values "
                           "('000001', '000300', 'SN-991', 1)"));
        addProduct(QStringLiteral("000400"), QStringLiteral("MAO DE OBRA"), 80, QString(), 0);
        // The unit OS is what marks a service, and checkQuantity skips the stock test for it.
        sql(QStringLiteral("update c000025 set UNIDADE = 'OS' where CODIGO = '000400'"));
        // With USA_TB_PC set, looking the product up asks for a price level. The hook answers vr3,
        // so the price must come from PRECOVENDA3, which is 9.
        sql(QStringLiteral("update c000025 set USA_TB_PC = 'SIM', PRECOVENDA3 = 9 "
                           "where CODIGO = '000123'"));
    }

    // Returns a new entry whose hooks answer without any dialog. They capture the fixture and read
    // its fields when called, so a test may change m_authorised after the entry is built.
    QuoteItemEntry entry()
    {
        quotes::QuoteItemHooks hooks;
        // Logs the request as function/level, for example "Desconto Item/4", before answering, so
        // refused requests are in the log too.
        hooks.autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        hooks.pickPriceLevel = [](const QString &) { return QStringLiteral("vr3"); };
        // Picks the first row offered and counts the call. The count shows whether a picker was
        // needed at all.
        hooks.pickCell = [this](const QList<QVariantMap> &) {
            ++m_pickers;
            return std::optional<int>(0);
        };
        // The same function serves both pickers, so m_pickers does not tell a cell choice from a
        // serial choice.
        hooks.pickSerial = hooks.pickCell;
        return QuoteItemEntry(*m_modulo, hooks, QStringLiteral("0001"));
    }

    // Requests for a log-in in the order they were made, not cleared between look-ups within a
    // test.
    QStringList m_asked;
    bool m_authorised = true;
    int m_pickers = 0;
};

// Covers a product bar code, a short code filled with zeros to 000123, the bar code of a grid
// cell, a serial number and the start of a description. A text that already names the cell or
// serial must not open a picker.
TEST_F(QuoteItemsTest, TypedTextsFindTheirProductAndUnit)
{
    struct Case
    {
        const char *typed;
        const char *product; // empty: none found
        int kind;
        const char *unit;
        int pickers;
    } cases[] = {
        {"7891000000024", "000124", 0, "---", 0}, {"123", "000123", 0, "---", 0},
        {"GRADEM", "000200", 2, "M", 0},          {"SN-991", "000300", 1, "SN-991", 0},
        {"CELU", "000300", 1, "SN-991", 1}, // by description, then the serial picker
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        m_pickers = 0;
        QuoteItemEntry e = entry();
        ASSERT_TRUE(e.lookUp(QString::fromLatin1(c.typed)));
        EXPECT_EQ(e.product().value("CODIGO").toString(), c.product);
        EXPECT_EQ(e.unitKind(), c.kind);
        EXPECT_EQ(e.unitLabel(), c.unit);
        EXPECT_EQ(m_pickers, c.pickers);
        // Only kind 1, a product with a serial number, locks the quantity, because one serial
        // stands for one piece.
        EXPECT_EQ(e.quantityLocked(), c.kind == 1);
    }
}

TEST_F(QuoteItemsTest, ACellWithoutStockNeedsTheSaleWithoutStockLogIn)
{
    m_authorised = false;
    QuoteItemEntry e = entry();
    EXPECT_FALSE(e.lookUp(QStringLiteral("GRADEG")));
    // Comparing the whole list also proves that the log-in was asked for exactly once.
    EXPECT_EQ(m_asked, QStringList{"Venda Sem Estoque/4"});
    // With negative stock allowed, the same cell is found although the log-in would still be
    // refused. The cleared log shows that nobody was asked.
    m_modulo->estoque_negativo = true;
    m_asked.clear();
    EXPECT_TRUE(e.lookUp(QStringLiteral("GRADEG")));
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(QuoteItemsTest, ThePriceLevelChosenForOneProductDoesNotCarryOver)
{
    // Both look-ups must use the same entry, since a price level left over from the first product
    // could only show there. The second product has to return to its own price of 25.
    QuoteItemEntry e = entry();
    ASSERT_TRUE(e.lookUp(QStringLiteral("123")));
    EXPECT_DOUBLE_EQ(e.unitPrice(), 9);
    ASSERT_TRUE(e.lookUp(QStringLiteral("7891000000024")));
    EXPECT_DOUBLE_EQ(e.unitPrice(), 25);
}

TEST_F(QuoteItemsTest, ConfirmingChecksTheQuantityTheReturnLogInAndTheDiscountLimit)
{
    QuoteItemEntry e = entry();
    ASSERT_TRUE(e.lookUp(QStringLiteral("7891000000024")));
    // The answer is queued first because the message opens inside the call that follows.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(e.confirm(0, 25, 0, 0, 1));
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Favor informar uma quantidade válida!"));

    m_authorised = false;
    m_script.answer(dialogs::Button::Ok);
    // The discount is given both as a percentage and as money, and the two agree: 10% of 25 is
    // 2.5. Without the log-in, no item is returned.
    EXPECT_FALSE(e.confirm(1, 25, 10, 2.5, 1));
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Acesso não permitido!"));
    EXPECT_EQ(m_asked.last(), "Desconto Item/4");

    // A returned item lowers the total only with the return log-in.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(e.confirm(-2, 25, 0, 0, 3));
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(m_asked.last(), QString::fromUtf8("Devolução/4"));
    m_authorised = true;
    // The same return is accepted once authorised. A negative quantity makes the item kind 7 with
    // a total of -2 x 25 = -50, and the last argument, 3, becomes the item number 003.
    const auto item = e.confirm(-2, 25, 0, 0, 3);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tipo, 7);
    EXPECT_EQ(item->item, "003");
    EXPECT_DOUBLE_EQ(item->total, -50);
}

// The service passes for 3 pieces, while 51 of an ordinary product is more than its stock and
// brings up the message.
TEST_F(QuoteItemsTest, TheStockTestSkipsServicesOnly)
{
    QuoteItemEntry e = entry();
    ASSERT_TRUE(e.lookUp(QStringLiteral("000400")));
    EXPECT_TRUE(e.checkQuantity(3));
    ASSERT_TRUE(e.lookUp(QStringLiteral("7891000000024")));
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(e.checkQuantity(51));
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Este produto não possue esta quantidade em estoque!"));
}

// The item counter belongs to the window and not to the draft. Three items are numbered and
// dropped with the cancelled quote, so the only item of the next quote gets 004.
TEST_F(QuoteItemsTest, ItemNumbersRunOnAcrossTheQuotesOfTheWindow)
{
    quotes::QuoteServices s(*m_modulo);
    // The date is fixed so that the window does not depend on the day the test runs.
    s.today = [] { return kQuoteDate; };
    quotes::TfrmOrcamento w(s, *m_services);
    w.show();
    WindowDriver d(w, &m_script);
    // Replaces the item form's modal run with n confirmed entries of one product. The runner holds
    // n by reference, so it has to run before add returns, which the call to incluirItem below
    // sees to.
    auto add = [&](int n) {
        w.setItemFormRunner([&](quotes::TfrmOS_item &form) {
            for (int i = 0; i < n; ++i) {
                WindowDriver(form).type(QStringLiteral("eproduto"), QStringLiteral("124"));
                form.findProduct();
                form.confirmar();
            }
        });
        w.incluirItem();
    };
    d.click(QStringLiteral("bincluir"));
    add(3);
    // Queued before the click, because cancelling a quote that has items asks for confirmation.
    d.answer(dialogs::Button::Yes);
    d.click(QStringLiteral("bcancelar"));
    d.click(QStringLiteral("bincluir"));
    add(1);
    ASSERT_EQ(w.draft().items.size(), 1);
    EXPECT_EQ(w.draft().items.at(0).item, "004");
}

} // namespace
} // namespace kd::testing
