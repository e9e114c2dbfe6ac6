/*
 * Drives the bulk and the quick price-change windows against a test database and checks what they
 * leave in c000025 and in the history table c000142. A test inserts products, plants the answer a
 * look-up will give, picks a selection with escolher() and then runs processar() or finalizar().
 * The planted answer travels through loc_retorno1 and loc_retorno2 of the shared m_modulo, and
 * message boxes are answered from m_script, so a reply has to be queued before the call that
 * raises the message. Prices are read back from the table, not from the window.
 */
#include "catalogue/tools/priceupdate.h"
#include "catalogue/tools/tfrm_preco_rapido.h"
#include "catalogue/tools/tfrmproduto_atualizapreco.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using kd::dialogs::Button;
using namespace kd::catalogue;

namespace {

class PriceToolsTest : public kd::testing::WorkstationTest
{
protected:
    // The third argument is the next number to be given out, so the first history row starts at 1.
    // The quick change needs this counter to number the rows it adds to c000142.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        setCounter("000142", "Historico de precos", 1);
    }

    // Supplier and brand are fixed at 000001, and group and subgroup default to it, so one product
    // answers to any of the four selections when the look-up returns 000001.
    void product(const QString &code, double cost, double price, const QString &group = "000001",
                 const QString &subgroup = "000001")
    {
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD, PRECOCUSTO,"
            " PRECOVENDA, CODGRUPO, CODSUBGRUPO, CODFORNECEDOR, CODMARCA)"
            " values (?, ?, 'UN', 2, ?, ?, ?, ?, '000001', '000001')",
            {code, "PRODUTO " + code, cost, price, group, subgroup});
    }

    double price(const QString &code)
    {
        return value("select PRECOVENDA from c000025 where CODIGO = ?", {code}).toDouble();
    }

    // A look-up that answers code and name as the real ones do.
    void lookUp(const QString &className, const QString &code, const QString &name)
    {
        // Stored before the check below, so a second call for the same class replaces the answer
        // without registering the form twice.
        m_answers[className] = {code, name};
        if (m_forms.contains(className))
            return;
        // The factory reads m_answers when the window opens the look-up, not when it is
        // registered, so the latest answer counts. It returns no dialog: the results are already
        // in the module, as if the user had chosen.
        m_forms.add(className, [this, className](QWidget *) -> QDialog * {
            m_modulo->loc_retorno1 = m_answers[className].first;
            m_modulo->loc_retorno2 = m_answers[className].second;
            return nullptr;
        });
    }

    // Code and name by look-up class name. The registered factories reach it through the fixture,
    // so it has to outlive any window that may still open a look-up.
    QHash<QString, QPair<QString, QString>> m_answers;

    // One "title: text" entry per message box since the script was last cleared. Tests call last()
    // on it, which needs at least one entry.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &call : m_script.calls())
            texts << call.title + ": " + call.text;
        return texts;
    }
};

// The product costs 50 and sells at 70. By group, 10 percent is put on the cost: 50 * 1.10 = 55.
// By subgroup, supplier or brand it is put on the price: 70 * 1.10 = 77. With -1 as the percentage
// the run goes by the value instead: 9.90 becomes the price, and 0 leaves 70 while still reporting
// completion.
TEST_F(PriceToolsTest, BulkUpdateBySelectionAndPercentage)
{
    struct Case
    {
        const char *radio;
        const char *lookup;
        double percent, value, expected;
    } const cases[] = {
        {"rgrupo", "Tfrmxloc_grupo", 10, 0, 55.0},       // rebuilt from the cost
        {"rsubgrupo", "Tfrmxloc_subgrupo", 10, 0, 77.0}, // the price raised
        {"rfornecedor", "Tfrmxloc_fornecedor", 10, 0, 77.0},
        {"rmarca", "Tfrmxloc_marca", 10, 0, 77.0},
        {"rgrupo", "Tfrmxloc_grupo", -1, 9.90, 9.90}, // a fixed price
        {"rgrupo", "Tfrmxloc_grupo", -1, 0, 70.0},    // nothing changes
    };
    product("000001", 50.00, 70.00);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.radio) + " " + std::to_string(c.percent));
        // Undoes the previous case, since one product serves the whole table. The window is built
        // anew for each case too, so no selection carries over.
        sql("update c000025 set PRECOVENDA = 70");
        lookUp(c.lookup, "000001", "UM");
        Tfrmproduto_atualizapreco window(*m_modulo, &m_forms);
        kd::testing::WindowDriver driver(window, &m_script);
        driver.child<QRadioButton>(c.radio)->setChecked(true);
        window.escolher();
        driver.child<QDoubleSpinBox>("eperc")->setValue(c.percent);
        driver.child<QDoubleSpinBox>("evalor")->setValue(c.value);
        // Queued before processar(), which shows its closing message from inside the call.
        m_script.answer(Button::Ok);
        window.processar();
        EXPECT_DOUBLE_EQ(price("000001"), c.expected);
        EXPECT_EQ(messages().last(), "Atenção: Processamento Concluído!");
        // The run has to close its own transaction, or the next case would work inside it.
        EXPECT_FALSE(m_modulo->Conexao.inTransaction());
        m_script.clear();
    }
    // The bulk update writes no history, in contrast to the quick change.
    EXPECT_EQ(value("select count(*) from c000142").toInt(), 0);
}

TEST_F(PriceToolsTest, BulkUpdateRangeRefusalsAndNothingFound)
{
    for (const char *code : {"000001", "000002", "000003"})
        product(code, 10, 20);
    Tfrmproduto_atualizapreco window(*m_modulo, &m_forms);
    kd::testing::WindowDriver driver(window, &m_script);
    // The product range is the selection a new window starts with, so no radio button is touched
    // in this test.
    EXPECT_TRUE(driver.child<QRadioButton>("rproduto")->isChecked());
    // A value alone does not do here: with the percentage left as the window opened it, the run is
    // refused.
    driver.child<QDoubleSpinBox>("evalor")->setValue(5);
    m_script.answer(Button::Ok);
    window.processar();
    EXPECT_EQ(messages().last(), "Atenção: Favor informar o percentual!");
    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Critical);

    // Both ends of the range are included. The price is rebuilt from the cost, 10 * 1.50 = 15;
    // raising the old price would have given 30. Product 000001 lies outside and keeps 20.
    driver.child<QLineEdit>("eproduto1")->setText("000002");
    driver.child<QLineEdit>("eproduto2")->setText("000003");
    driver.child<QDoubleSpinBox>("eperc")->setValue(50);
    m_script.answer(Button::Ok);
    window.processar();
    EXPECT_DOUBLE_EQ(price("000001"), 20);
    EXPECT_DOUBLE_EQ(price("000002"), 15);
    EXPECT_DOUBLE_EQ(price("000003"), 15);

    // A valid percentage but a range holding no product: the run says so instead of reporting
    // completion.
    driver.child<QLineEdit>("eproduto1")->setText("000007");
    driver.child<QLineEdit>("eproduto2")->setText("000009");
    m_script.answer(Button::Ok);
    window.processar();
    EXPECT_EQ(messages().last(), "Atenção: Nenhum produto encontrado!");
}

TEST_F(PriceToolsTest, AFailureMidRunLeavesEveryPriceAsItWas)
{
    for (int i = 1; i <= 5; ++i)
        product(QStringLiteral("00000%1").arg(i), 10, 20);
    sql("create exception kd_test_price 'preço recusado'");
    // The database refuses the update of the third of five products, so others may already have
    // been changed when the run fails. Those changes have to be rolled back with it.
    sql("create trigger kd_test_c000025 for c000025 before update as "
        "begin if (new.CODIGO = '000003') then exception kd_test_price; end");
    lookUp("Tfrmxloc_grupo", "000001", "UM");
    Tfrmproduto_atualizapreco window(*m_modulo, &m_forms);
    kd::testing::WindowDriver driver(window, &m_script);
    driver.child<QRadioButton>("rgrupo")->setChecked(true);
    window.escolher();
    driver.child<QDoubleSpinBox>("eperc")->setValue(10);
    m_script.answer(Button::Ok);
    window.processar();
    // A successful run would set 10 * 1.10 = 11, so a price other than 20 betrays a part of the
    // run that was kept.
    EXPECT_EQ(value("select count(*) from c000025 where PRECOVENDA <> 20").toInt(), 0);
    // Exactly one message: the error, with no completion notice after it. It is an ASSERT because
    // the lines below index the list.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
    // Either the exception's name or its text will do, as the wording around a database error is
    // not fixed here.
    EXPECT_TRUE(m_script.calls()[0].text.contains("KD_TEST_PRICE", Qt::CaseInsensitive)
                || m_script.calls()[0].text.contains("preço recusado"))
        << m_script.calls()[0].text.toStdString();
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());

    // The quick change is one unit of work as well: its history goes with the prices.
    Tfrm_preco_rapido quick(*m_modulo, &m_forms);
    kd::testing::WindowDriver q(quick, &m_script);
    // The first search type is the group, so the answer planted above for Tfrmxloc_grupo serves
    // this window as well.
    q.child<QComboBox>("cb_TIPO")->setCurrentIndex(0);
    quick.escolher();
    q.child<QComboBox>("cb_modo")->setCurrentIndex(0);
    q.child<QLineEdit>("edit_valor")->setText("10");
    m_script.answer(Button::Ok);
    quick.finalizar();
    // The trigger is still in place and stops this run too. Neither a price nor a history row
    // written before the failure may remain.
    EXPECT_EQ(value("select count(*) from c000025 where PRECOVENDA <> 20").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000142").toInt(), 0);
}

TEST_F(PriceToolsTest, QuickChangeByModeWithHistory)
{
    product("000001", 15.00, 20.00);
    product("000002", 0, 20.00);
    // Same cost and price but another group, so it shows that the selection limits the change.
    product("000003", 15.00, 20.00, "000002", "000002");
    lookUp("Tfrmxloc_grupo", "000001", "BEBIDAS");
    Tfrm_preco_rapido window(*m_modulo, &m_forms);
    kd::testing::WindowDriver driver(window, &m_script);
    window.show();
    driver.child<QComboBox>("cb_TIPO")->setCurrentIndex(0);
    window.escolher();
    EXPECT_EQ(driver.child<QLineEdit>("editDESCRI")->text(), "BEBIDAS");
    EXPECT_EQ(window.selecao().recordCount(), 2);

    // Mode 0 is a percentage on the current price. The value field is still empty, which is
    // refused as zero before a price is touched.
    driver.child<QComboBox>("cb_modo")->setCurrentIndex(0);
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_EQ(messages().last(), "Atenção: Valor Zerado!, Coloque um valor acima de Zero");
    EXPECT_DOUBLE_EQ(price("000001"), 20);

    // 20 * 1.10 = 22 for both products of the group. The history percentage is the margin over
    // cost, not the raise: (22 - 15) / 15 is 46.67 percent, kept as 46.
    driver.type("edit_valor", "10");
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_EQ(messages().last(), "Atenção: Mudança Realizada com Sucesso");
    EXPECT_DOUBLE_EQ(price("000001"), 22);
    EXPECT_DOUBLE_EQ(price("000002"), 22);
    EXPECT_DOUBLE_EQ(price("000003"), 20);
    EXPECT_EQ(value("select PORCENTAGEM from c000142 where COD_PRODUTO = '000001'").toInt(), 46);
    EXPECT_DOUBLE_EQ(
        value("select PRECO_CUSTO from c000142 where COD_PRODUTO = '000001'").toDouble(), 15);
    // No cost: the change is made, its percentage left empty.
    EXPECT_EQ(value("select count(*) from c000142 where COD_PRODUTO = '000002'").toInt(), 1);
    // Null rather than 0: without a cost there is no margin, and a zero would read as a sale at
    // cost.
    EXPECT_TRUE(value("select PORCENTAGEM from c000142 where COD_PRODUTO = '000002'").isNull());

    // Mode 1 adds an amount, typed with a decimal comma: 22 + 1.50 = 23.50.
    driver.child<QComboBox>("cb_modo")->setCurrentIndex(1);
    driver.type("edit_valor", "1,50");
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_DOUBLE_EQ(price("000001"), 23.5);

    // Mode 2 sets the price itself, whatever it was before.
    driver.child<QComboBox>("cb_modo")->setCurrentIndex(2);
    driver.type("edit_valor", "9,99");
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_DOUBLE_EQ(price("000001"), 9.99);
    EXPECT_DOUBLE_EQ(price("000002"), 9.99);
    // Two products in each of the percentage and amount runs make four rows. The fixed price adds
    // none.
    EXPECT_EQ(value("select count(*) from c000142").toInt(), 4);

    // Text that is no number ends in an error, and the price set by the run before stays.
    driver.type("edit_valor", "abc");
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_EQ(m_script.calls().last().title, "Erro");
    EXPECT_DOUBLE_EQ(price("000001"), 9.99);
}

TEST_F(PriceToolsTest, QuickChangeOfAHandMadeListBindsItsCodes)
{
    product("000001", 10, 20);
    product("000002", 10, 20);
    product("000003", 10, 20);
    Tfrm_preco_rapido window(*m_modulo, &m_forms);
    kd::testing::WindowDriver driver(window, &m_script);
    m_script.answer(Button::Ok);
    window.escolher();
    EXPECT_EQ(messages().last(), "Atenção: Selecione o Modo de Pesquisa");
    // Type 2 builds a list by hand: each escolher() adds the code picked to those already there,
    // instead of replacing the selection.
    driver.child<QComboBox>("cb_TIPO")->setCurrentIndex(2);
    // The middle code contains quotes. Bound as a value it simply matches no product, so three
    // picks select two records; pasted into the statement it would change the condition.
    for (const char *pick : {"000001", "1'or'1", "000003"}) {
        lookUp("Tfrmxloc_produto", pick, "");
        window.escolher();
    }
    EXPECT_EQ(driver.child<QLineEdit>("editDESCRI")->text(), "Lista de Produtos");
    EXPECT_EQ(window.selecao().recordCount(), 2);
    driver.child<QComboBox>("cb_modo")->setCurrentIndex(2);
    driver.type("edit_valor", "5");
    m_script.answer(Button::Ok);
    window.finalizar();
    EXPECT_DOUBLE_EQ(price("000001"), 5);
    // Not picked, so it keeps its price although it lies between the two codes that were.
    EXPECT_DOUBLE_EQ(price("000002"), 20);
    EXPECT_DOUBLE_EQ(price("000003"), 5);
    EXPECT_EQ(value("select count(*) from c000142").toInt(), 0);
}

// Needs no database. (22 - 15) / 15 is 46.67 percent and gives 46; (10 - 15) / 15 is -33.33 and
// gives -33, where rounding down would give -34. A zero cost yields no value, which also avoids
// the division.
TEST(PriceHistoryPercent, TruncatesTowardZeroAndHasNoneWithoutCost)
{
    EXPECT_EQ(priceupdate::historyPercent(22, 15), 46);
    EXPECT_EQ(priceupdate::historyPercent(10, 15), -33);
    EXPECT_EQ(priceupdate::historyPercent(20, 0), std::nullopt);
}

} // namespace
