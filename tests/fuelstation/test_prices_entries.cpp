// Fuel prices queued for the pump automation, and tank entries and exits.
#include "fuelfixture.h"

#include "frame/userlog.h"
#include "fuelstation/tfrm_entrada_tanque.h"
#include "fuelstation/tfrm_preco_posto.h"
#include "support/typedamounts.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

namespace {

using kd::dialogs::Button;
using kd::fuelstation::Tfrm_entrada_tanque;
using kd::fuelstation::Tfrm_preco_posto;
using kd::testing::WindowDriver;

// Sets up three nozzles of gasoline and one of diesel, with products chosen so that a price change
// matched on the wrong column or without regard to the product type shows up in prices().
class PricesTest : public kd::testing::FuelStationTest
{
protected:
    void SetUp() override
    {
        FuelStationTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the inserts below would run with no database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString fuel = QStringLiteral("09 - Combustíveis");
        product("000001", "GASOLINA COMUM", fuel, 5.5);
        // Same name, not a fuel: a change by name would reach it.
        product("000002", "GASOLINA COMUM", QStringLiteral("00 - Mercadoria"), 9);
        product("000003", "DIESEL S10", fuel, 6.2);
        // Named like a nozzle's number.
        product("000004", "4", QStringLiteral("00 - Mercadoria"), 1);
        // One counter gives both codigo and num_bico, so nozzle 1 has hexa '01'. The different
        // spellings let the tests tell canal ("01") from bico (1) in the queued rows.
        int code = 1;
        for (const char *hexa : {"01", "02", "03"}) {
            sql(QStringLiteral("insert into p000003 (codigo, num_bico, descricao, hexa) values "
                               "(?, ?, 'GASOLINA COMUM', ?)"),
                {code, QString::number(code), QString::fromLatin1(hexa)});
            ++code;
        }
        sql(QStringLiteral("insert into p000003 (codigo, num_bico, descricao, hexa) values "
                           "(4, '4', 'DIESEL S10', '04')"));
    }

    void product(const char *code, const char *name, const QString &kind, double price)
    {
        sql(QStringLiteral("insert into c000025 (codigo, produto, tipo, precovenda, "
                           "inverte_preco_qtd) values (?, ?, ?, ?, 0)"),
            {QString::fromLatin1(code), QString::fromLatin1(name), kind, price});
    }

    // The clock is fixed at 07:30 on 5 March 2024, so the data column of a queued price can be
    // compared as exact text.
    std::unique_ptr<Tfrm_preco_posto> openPrices()
    {
        auto w = std::make_unique<Tfrm_preco_posto>(*m_modulo);
        w->setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 30)); });
        return w;
    }

    // findText gives -1 for a missing text, which clears the selection, and the assertion then
    // reports it. ASSERT_EQ leaves this helper only; the calling test goes on.
    static void choose(QWidget &w, const char *combo, const QString &text)
    {
        auto *box = WindowDriver(w).child<QComboBox>(QString::fromLatin1(combo));
        box->setCurrentIndex(box->findText(text));
        ASSERT_EQ(box->currentText(), text);
    }

    static QLineEdit *valor(QWidget &w)
    {
        return WindowDriver(w).child<QLineEdit>(QStringLiteral("edit_valor"));
    }

    // The order is the gasoline fuel, the merchandise of the same name, then the product named
    // "4". Untouched, they read 5.5, 9 and 1.
    QStringList prices()
    {
        return {value(QStringLiteral("select precovenda from c000025 where codigo = '000001'"))
                    .toString(),
                value(QStringLiteral("select precovenda from c000025 where codigo = '000002'"))
                    .toString(),
                value(QStringLiteral("select precovenda from c000025 where codigo = '000004'"))
                    .toString()};
    }
};

// Choosing the fuel loads its product's price, 5.5, as "5,5". Saving "4,599" then queues one row
// for each of the three gasoline nozzles and none for diesel, and changes product 000001 while its
// namesake keeps 9.
TEST_F(PricesTest, FuelPriceReachesEveryNozzleOfTheFuelAndItsOwnProductOnly)
{
    auto w = openPrices();
    choose(*w, "cb_tipo", QStringLiteral("Combustivel"));
    choose(*w, "cb_modo", QStringLiteral("GASOLINA COMUM"));
    EXPECT_EQ(valor(*w)->text(), QStringLiteral("5,5"));
    valor(*w)->setText(QStringLiteral("4,599"));
    // "A Prazo" is what the expected nivel of 1 comes from; the nozzle test leaves this box alone
    // and expects 0.
    choose(*w, "cb_preco", QStringLiteral("A Prazo"));
    EXPECT_TRUE(w->Btn_finalizarClick());
    EXPECT_EQ(peerRows(QStringLiteral("select data, canal, bico, preco, nivel, ex, situacao "
                                      "from preco_padrao order by id")),
              (QStringList{
                  QStringLiteral("2024-03-05T07:30:00.000|01|1|4.599|1|0|Não Realizado"),
                  QStringLiteral("2024-03-05T07:30:00.000|02|2|4.599|1|0|Não Realizado"),
                  QStringLiteral("2024-03-05T07:30:00.000|03|3|4.599|1|0|Não Realizado"),
              }));
    EXPECT_EQ(prices(),
              (QStringList{QStringLiteral("4.599"), QStringLiteral("9"), QStringLiteral("1")}));
}

// A price for a single nozzle is a request to the automation and leaves the products alone.
// Choosing "4" loads no price, and product 000004, whose name is also "4", must keep its 1.
TEST_F(PricesTest, NozzlePriceWritesThatNozzlesRequestAndNoProduct)
{
    auto w = openPrices();
    choose(*w, "cb_tipo", QStringLiteral("Bico"));
    choose(*w, "cb_modo", QStringLiteral("4"));
    EXPECT_TRUE(valor(*w)->text().isEmpty());
    valor(*w)->setText(QStringLiteral("6,10"));
    EXPECT_TRUE(w->Btn_finalizarClick());
    EXPECT_EQ(peerRows(QStringLiteral("select canal, bico, preco, nivel from preco_padrao")),
              QStringList{QStringLiteral("04|4|6.1|0")});
    EXPECT_EQ(prices(),
              (QStringList{QStringLiteral("5.5"), QStringLiteral("9"), QStringLiteral("1")}));
}

TEST_F(PricesTest, FuelWithoutProductAndValuesThatAreNoPriceWriteNothing)
{
    auto w = openPrices();
    choose(*w, "cb_tipo", QStringLiteral("Combustivel"));
    // The diesel product is removed after the window is open and before its fuel is chosen, so the
    // price lookup finds nothing, shows the message and falls back to "0,00".
    sql(QStringLiteral("delete from c000025 where codigo = '000003'"));
    // The answer is queued first because the message appears during the choice itself.
    m_script.answer(Button::Ok);
    choose(*w, "cb_modo", QStringLiteral("DIESEL S10"));
    EXPECT_EQ(m_script.calls().value(0).text, QStringLiteral("Preço Não encontrado!"));
    EXPECT_EQ(valor(*w)->text(), QStringLiteral("0,00"));

    choose(*w, "cb_modo", QStringLiteral("GASOLINA COMUM"));
    // Empty text, letters, zero and a negative number are all refused, and each refusal uses up
    // one queued answer. The counts after the loop show that none of them left a row or changed a
    // product.
    for (const char *typed : {"", "abc", "0,00", "-4,5"}) {
        SCOPED_TRACE(typed);
        valor(*w)->setText(QString::fromLatin1(typed));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w->Btn_finalizarClick());
    }
    EXPECT_EQ(peer(QStringLiteral("select count(*) from preco_padrao")).toInt(), 0);
    EXPECT_EQ(prices(),
              (QStringList{QStringLiteral("5.5"), QStringLiteral("9"), QStringLiteral("1")}));
}

TEST_F(PricesTest, APriceTypedIsReadAloneAndARefusalNamesItsBoxAndWritesNothing)
{
    // Gathers the accepted amounts in typing order. Comparing them with the table by id catches a
    // wrong value as well as a row written by a refused one.
    QStringList written;
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // A new window for each amount keeps text left from the previous case out of the box.
        auto w = openPrices();
        choose(*w, "cb_tipo", QStringLiteral("Bico"));
        choose(*w, "cb_modo", QStringLiteral("4"));
        kd::testing::typeInto(valor(*w), QString::fromLatin1(c.typed), false);
        if (c.refused)
            m_script.answer(Button::Ok);
        EXPECT_EQ(w->Btn_finalizarClick(), !c.refused);
        if (c.refused)
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Valor:")));
        else
            written << QString::number(c.value);
    }
    EXPECT_EQ(peerRows(QStringLiteral("select preco from preco_padrao order by id")), written);
}

class TankEntryTest : public kd::testing::FuelStationTest
{
protected:
    void SetUp() override
    {
        FuelStationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tank 1 starts at 1200 and tank 2 at 1000; the quantities expected in the tests are
        // worked out from these.
        peerSql(QStringLiteral("insert into tanque (ref_tanque, capacidade, situacao, qt_atual) "
                               "values (1, '15000', 'ATIVO', 1200), (2, '5000', 'ATIVO', 1000)"));
        // Tank 2 is known to the automation only.
        sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (1, '1', "
                           "'GASOLINA COMUM')"));
    }

    // FormShow is called by hand before the window is handed over. The log callback captures the
    // fixture, so the window must not outlive the test.
    std::unique_ptr<Tfrm_entrada_tanque> openEntry()
    {
        auto w = std::make_unique<Tfrm_entrada_tanque>(
            *m_modulo, [this](const QString &text, int kind) { m_userLog->logUC(text, kind); });
        w->FormShow();
        return w;
    }

    // Reads through the automation's connection, so it sees what the window has stored in the peer
    // database and not what the window displays.
    QString quantity(int tank)
    {
        return peer(QStringLiteral("select qt_atual from tanque where ref_tanque = ?"), {tank})
            .toString();
    }
};

// The cases share one database and build on each other: 1200 + 5000 = 6200, then 6200 + 1500.5 =
// 7700.5. Tank 2 goes from 1000 to 700. Reordering the two entries breaks the expected values.
TEST_F(TankEntryTest, MovementsChangeTheTankByTheQuantity)
{
    struct Case
    {
        const char *what;
        const char *tank;
        // Index in cb_tipo: 0 adds to the tank, 2 takes out of it.
        int kind;
        const char *typed;
        const char *after;
        const char *message;
        // Empty for tank 2, which has no row in p000001 to take a fuel name from.
        const char *fuel;
    } cases[] = {
        {"entry", "1", 0, "5000", "6200", "Entrada no tanque - 1 Concluida com Sucesso!",
         "GASOLINA COMUM"},
        {"entry with decimals", "1", 0, "1500,50", "7700.5",
         "Entrada no tanque - 1 Concluida com Sucesso!", "GASOLINA COMUM"},
        {"transfer out of a tank without register", "2", 2, "300", "700",
         "Saida no tanque - 2 Concluida com Sucesso!", ""},
    };
    QStringList log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto w = openEntry();
        WindowDriver d(*w);
        auto *tank = d.child<QComboBox>(QStringLiteral("cb_tanque"));
        tank->setCurrentIndex(tank->findText(QString::fromLatin1(c.tank)));
        d.child<QComboBox>(QStringLiteral("cb_tipo"))->setCurrentIndex(c.kind);
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("Edit_comb"))->text(),
                  QString::fromLatin1(c.fuel));
        d.type(QStringLiteral("edit_qt"), QString::fromLatin1(c.typed));
        // Drops the calls of the previous round, so that value(0) below is this round's message.
        m_script.clear();
        m_script.answer(Button::Ok);
        EXPECT_TRUE(w->Btn_finalizarClick());
        EXPECT_EQ(m_script.calls().value(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(quantity(QString::fromLatin1(c.tank).toInt()), QString::fromLatin1(c.after));
        // Keeps the first five words of the message: "Entrada no tanque - 1 Concluida com
        // Sucesso!" becomes "2:Entrada no tanque - 1".
        log << QStringLiteral("2:") + QString::fromUtf8(c.message).section(QLatin1Char(' '), 0, 4);
    }
    QStringList stored = userLog();
    // Both lists are sorted, so the check covers which entries were logged and how often, not
    // their order.
    stored.sort();
    log.sort();
    EXPECT_EQ(stored, log);
    EXPECT_EQ(quantity(1), QStringLiteral("7700.5"));
}

// The save must add to the quantity stored at that moment: 1200 + 300 + 5000 = 6500. Writing back
// a total based on the window's earlier read would give 6200 and lose the 300.
TEST_F(TankEntryTest, WhatTheAutomationAddsMeanwhileIsKept)
{
    auto w = openEntry();
    WindowDriver d(*w);
    d.child<QComboBox>(QStringLiteral("cb_tanque"))->setCurrentIndex(0);
    d.type(QStringLiteral("edit_qt"), QStringLiteral("5000"));
    // A purchase import on another workstation, between the window's read and its save.
    kd::db::Connection other(QStringLiteral("other"), m_posto);
    other.open();
    kd::db::exec(
        other, QStringLiteral("update tanque set qt_atual = qt_atual + 300 where ref_tanque = 1"));
    m_script.answer(Button::Ok);
    EXPECT_TRUE(w->Btn_finalizarClick());
    EXPECT_EQ(quantity(1), QStringLiteral("6500"));
}

TEST_F(TankEntryTest, QuantitiesThatAreNoPositiveNumberAndNoTankAreRefused)
{
    auto w = openEntry();
    WindowDriver d(*w);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->Btn_finalizarClick()); // no tank chosen
    d.child<QComboBox>(QStringLiteral("cb_tanque"))->setCurrentIndex(0);
    // "0,000" is a number but moves nothing, so it is refused like the negative and the unreadable
    // ones.
    for (const char *typed : {"-5", "0,000", "", "cinco"}) {
        SCOPED_TRACE(typed);
        d.type(QStringLiteral("edit_qt"), QString::fromLatin1(typed));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w->Btn_finalizarClick());
        // The script is not cleared in this test, so the newest call is the one that belongs to
        // this round.
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    }
    // A refused movement leaves neither a changed quantity nor a line in the user log.
    EXPECT_EQ(quantity(1), QStringLiteral("1200"));
    EXPECT_TRUE(userLog().isEmpty());
}

} // namespace
