// The list's deletion of an order: the closing's cash rows mirrored into its register, its
// receivables, product movements, services and row gone, all in one commit, or nothing at all.
#include "../closing/closingtest.h"

#include "frame/userlog.h"
#include "serviceorders/list/osdeletion.h"
#include "serviceorders/list/tfrmos_menu.h"
#include "serviceorders/order/oswriter.h"

#include <QComboBox>

using kd::dialogs::Button;
using kd::serviceorders::OsDeletionWriter;
using kd::serviceorders::TfrmOs_menu;
using kd::testing::Row;

namespace {

// Adds a product with a serial number to the closing fixture, so a deletion has stock to give
// back. closeOrder writes the closing straight through its writer, without the window, while
// deleteOrder goes through the list form; traces and reversals then tell what is left.
class DeletionTest : public kd::testing::ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        m_modulo->ramo_loja = 1;
        kd::serviceorders::OsProductLine line;
        line.codproduto = QStringLiteral("000020");
        line.produto = QStringLiteral("MODULO ELETRONICO");
        line.serial = QStringLiteral("SN-777");
        line.qtde = 1;
        // 300 on top of the service of 150 makes the 450 that closeOrder pays.
        line.unitario = line.total = 300.0;
        m_order->addProduct(line);
        // Completed on the cash day, so a deletion counts as being on the day of closing and
        // reverses the cash. A test of another day has to replace this before closeOrder.
        m_order->setValue(QStringLiteral("CONCLUSAO_DATA"), kd::testing::kCashDay.startOfDay());
    }

    // Closes order 000123 (total 450) with 50 in cash and 400 on credit in two instalments.
    void closeOrder(bool intoCash = true)
    {
        // No window computes these figures, so they must agree by hand: 50 + 400 = 450, and the
        // plan divides the same 400 into two of 200.
        kd::serviceorders::OsClosingInput in;
        kd::sales::PaymentSplit &p = in.payments;
        p.subtotal = p.total = 450.0;
        p.dinheiro = 50.0;
        p.crediario = 400.0;
        in.lancarNoCaixa = intoCash;
        in.instalments = kd::serviceorders::monthlyPlan(QStringLiteral("000123"),
                                                        kd::testing::kOsDate, 400.0, 2);
        kd::serviceorders::OsClosingWriter(*m_modulo).write(*m_order, in);
    }

    // Each call builds a new list and loads it with filtrar(), so it shows the database as it is
    // now. The filter TODAS keeps closed orders in view whatever the form's own choice.
    std::unique_ptr<TfrmOs_menu> list()
    {
        kd::serviceorders::OsListServices services{*m_modulo};
        services.autentica = [this](const QString &funcao, int nivel) {
            authorisations << funcao + QLatin1Char('/') + QString::number(nivel);
            return authorised;
        };
        services.userLog = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        auto form = std::make_unique<TfrmOs_menu>(services);
        form->combosituacao()->setCurrentText(QStringLiteral("TODAS"));
        form->filtrar();
        return form;
    }

    void deleteOrder()
    {
        auto form = list();
        // excluir() names no order, so the list must hold exactly one for the target to be
        // certain.
        ASSERT_EQ(form->rows().size(), 1);
        form->excluir();
    }

    // Everything the order left: its row, services, movements, receivables, the serial.
    QString traces()
    {
        // One row from rdb$database, Firebird's table of a single row, gathers the five figures.
        // The last is the serial's situacao, not a count: 2 while the closing holds it, 1 once it
        // is given back.
        return rows(QStringLiteral(
                        "select (select count(*) from c000051), (select count(*) from c000053), "
                        "(select count(*) from c000032 where codnota = '000123'), (select "
                        "count(*) from c000049 where codvenda = '000123s'), (select situacao "
                        "from c000022 where serial = 'SN-777') from rdb$database"))
            .value(0);
    }
    QStringList reversals()
    {
        // A reversal is known by its negative valor; the closing's own rows are positive and stay
        // out.
        return rows(QStringLiteral("select movimento, entrada, saida, valor, codcaixa, "
                                   "historico from c000044 where valor < 0 order by codigo"));
    }
};

TEST_F(DeletionTest, OnTheDayOfClosingEverythingGoesAndTheCashIsReversed)
{
    closeOrder();
    // The three receivables are the down payment and the two instalments.
    EXPECT_EQ(traces(), QStringLiteral("1|1|1|3|2"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000020")), 0.0);
    deleteOrder();
    EXPECT_EQ(authorisations, QStringList{QStringLiteral("Excluir O.S./4")});
    const QString history = QStringLiteral("CANCELAMENTO O.S. No. 000123 - JOSE CLIENTE");
    // The 50 that came in goes out as saida 50 with valor -50. The credit never moved money, so
    // only its valor is turned, to -400.
    EXPECT_EQ(reversals(), (QStringList{QStringLiteral("18|0|50|-50|000099|") + history,
                                        QStringLiteral("19|0|0|-400|000099|") + history}));
    EXPECT_EQ(traces(), QStringLiteral("0|0|0|0|1"));
    // The product returns to stock together with its serial.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000020")), 1.0);
    EXPECT_EQ(userLog().filter(QStringLiteral("Excluiu")),
              QStringList{QStringLiteral("3:Excluiu OS Nr: 000123 Cliente: JOSE CLIENTE")});
}

// The cases run in turn on one closed order, each building on what the previous one left, so their
// order matters. After each refusal both the order's traces and the cash must be as before.
TEST_F(DeletionTest, RefusalsChangeNothing)
{
    closeOrder();
    const QString before = traces();
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString text;
    };
    const QList<Case> cases = {
        {"not authorised", [this] { authorised = false; },
         QStringLiteral("Desculpe! Seu acesso não foi autorizado!")},
        {"an instalment received",
         [this] {
             // Access is given back first, or this case would stop at the authorisation and never
             // reach the receipt.
             authorised = true;
             // A part payment of 10 on one instalment is enough to block the deletion.
             Row(QStringLiteral("c000050"))
                 .set(QStringLiteral("CODCONTA"), QStringLiteral("000123s02"))
                 .set(QStringLiteral("VALOR_PAGO"), 10.0)
                 .insert(m_modulo->Conexao);
         },
         OsDeletionWriter::receivedText()},
        {"the register closed",
         [this] {
             // Removes the receipt of the previous case, so that the closed register is the only
             // reason left to refuse.
             sql(QStringLiteral("delete from c000050"));
             sql(QStringLiteral("update c000045 set situacao = 2 where codigo = '000099'"));
         },
         OsDeletionWriter::registerClosedText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        m_script.answer(Button::Ok);
        deleteOrder();
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, c.text);
        EXPECT_EQ(traces(), before);
        EXPECT_EQ(reversals(), QStringList{});
    }
}

TEST_F(DeletionTest, ClosedOnAnotherDayTheQuestionDecidesAndNoCashRowIsWritten)
{
    // The day before the cash day, which turns the deletion into one of another day and brings up
    // the question.
    m_order->setValue(QStringLiteral("CONCLUSAO_DATA"), kd::testing::kOsDate.startOfDay());
    closeOrder();
    m_script.answer(Button::No);
    deleteOrder();
    EXPECT_EQ(m_script.calls().last().text, TfrmOs_menu::otherDayText());
    // The default is No, so a hasty Enter deletes nothing.
    EXPECT_EQ(m_script.calls().last().defaultButton, Button::No);
    EXPECT_EQ(traces(), QStringLiteral("1|1|1|3|2"));

    // Yes removes everything the order left and gives the serial back, but writes no reversal: the
    // closing's cash rows stand as they were.
    m_script.answer(Button::Yes);
    deleteOrder();
    EXPECT_EQ(traces(), QStringLiteral("0|0|0|0|1"));
    EXPECT_EQ(reversals(), QStringList{});
}

// Covers the two ways an order can have no cash rows: closed with the cash switched off, and saved
// without being closed.
TEST_F(DeletionTest, OrdersNeverInTheCashSkipTheCashStep)
{
    // Closed off the cash, with the register closed since: no check and no reversal.
    closeOrder(false);
    // If the register were still checked, this would refuse the deletion, as it does for an order
    // that went into the cash.
    sql(QStringLiteral("update c000045 set situacao = 2 where codigo = '000099'"));
    deleteOrder();
    EXPECT_EQ(traces(), QStringLiteral("0|0|0|0|1"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000044")), QStringList{"0"});

    // Never closed: its product movement goes back too.
    m_order = std::make_unique<kd::serviceorders::OsWorkingSet>(
        kd::serviceorders::OsWorkingSet::include(QStringLiteral("000124"), kd::testing::kOsDate));
    m_order->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    kd::serviceorders::OsProductLine line;
    line.codproduto = QStringLiteral("000010");
    line.qtde = 4;
    line.unitario = 25.0;
    line.total = 100.0;
    m_order->addProduct(line);
    // Saving without closing already takes the 4 units out of stock, 10 down to 6, and the
    // deletion must bring them back to 10.
    kd::serviceorders::OsWriter(m_modulo->Conexao, [this](const QString &counter) {
        return m_modulo->codifica(counter);
    }).save(*m_order);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 6.0);
    deleteOrder();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 10.0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000051")), QStringList{"0"});
}

} // namespace
