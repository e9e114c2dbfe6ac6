/*
 * Exercises the product register on flash promotions, promotion periods, repricing dates and the
 * yield rows of c000078. Each test opens a register over products it inserted, puts it in edit
 * with alterar() or a call that does so itself, changes fields through the driver, and ends with
 * gravar() or cancelar(). The results are then read from the database. Side tables belong to the
 * same unit of work as the product, so saving keeps their rows and cancelling drops them.
 */
#include "catalogue/product/tfrmproduto.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class ProductPromotionTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        sql("update c000143 set CFOP = '5102', NCM = '12345678' where CODIGO = '0'");
    }

    // The events are processed so that work queued by showing the window is done before a test
    // looks at it or at the database.
    std::unique_ptr<Tfrmproduto> openRegister()
    {
        auto window = std::make_unique<Tfrmproduto>(*m_modulo, *m_services, &m_forms);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // Starts active and with yields switched off, so a test has to tick the box before it can add
    // yield rows.
    void product(const QString &code, const QString &name, double venda = 10.0,
                 const QString &barcode = {})
    {
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, IND_CFOP_VENDA_DENTRO,"
            " USA_RENTABILIDADE) values (?, ?, 'UN', 5, ?, ?, 2, 0, 0, 0, '5102', 0)",
            {code, name, venda, barcode});
    }

    // Tests compare this whole list, so an unexpected extra message fails them too. They clear the
    // script first when earlier messages would be in the way.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.title + ": " + call.text;
        return out;
    }
};

TEST_F(ProductPromotionTest, AFlashPromotionCopyIsANewProductThatEndsByItself)
{
    product("000123", "CAFE 500G", 18.90, "7891234000019");
    // 124 is the next code to be given out, so the copy becomes 000124.
    setCounter("000025", "c000025", 124);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000123"));
    window->promocaoRelampago();
    ASSERT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000124");
    // The copy gets a barcode made from its code: 978100000124 followed by an EAN-13 check digit.
    // The weighted sum is 9 + 21 + 8 + 3 + 3 + 2 + 12 = 58, and 2 brings it to 60. Sharing the
    // original's barcode would make a scan ambiguous.
    EXPECT_EQ(driver.child<QLineEdit>("ecodbarra")->text(), "9781000001242");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "CAFE 500G");
    EXPECT_TRUE(driver.child<QWidget>("gpromo_relampago")->isVisible());
    // Slightly ahead of now, so the promotion has not ended yet when it is saved.
    const QDateTime end = QDateTime::currentDateTime().addSecs(2);
    driver.child<QDateEdit>("dtpdatapromo")->setDate(end.date());
    driver.child<QTimeEdit>("dtptimepromo")->setTime(end.time());
    window->gravar();
    // On failure the messages shown so far are printed, as they tell why the register refused to
    // save.
    ASSERT_FALSE(window->isEditing()) << texts().join("\n").toStdString();
    EXPECT_DOUBLE_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000124'").toDouble(),
                     18.90);
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000124'").toString(), "CAFE 500G");
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = '000124'").toString(),
              "9781000001242");
    // Compared as text down to the second, so the milliseconds in end play no part.
    EXPECT_EQ(value("select DATA_PROMO_RELAMPAGO from c000025 where CODIGO = '000124'")
                  .toDateTime()
                  .toString("dd/MM/yyyy hh:mm:ss"),
              end.toString("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = '000123'").toString(),
              "7891234000019");

    // Plain editing hides the group again.
    window->alterar();
    EXPECT_FALSE(driver.child<QWidget>("gpromo_relampago")->isVisible());
    window->cancelar();
    // The first register has to be gone before the next is opened, because it is the opening that
    // ends overdue promotions.
    window.reset();

    // After its end moment the next opening ends the copy, never the original.
    sql("update c000025 set DATA_PROMO_RELAMPAGO = ? where CODIGO = '000124'",
        {QDateTime::currentDateTime().addSecs(-60)});
    // The end moment now lies a minute back. Opening sets the copy's SITUACAO to 1 and leaves the
    // original at 0.
    window = openRegister();
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000124'").toInt(), 1);
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000123'").toInt(), 0);
}

TEST_F(ProductPromotionTest, ThePromotionPeriodMustNotEndBeforeItStarts)
{
    product("000001", "ARROZ");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->alterar();
    auto *inicio = driver.child<QDateEdit>("edata_promocao");
    auto *fim = driver.child<QDateEdit>("efim_promocao");
    // Ending on the starting day is allowed. An empty date is the field's minimum date: as an end
    // it comes before the start and is refused, as a start it comes before the end and passes.
    struct Case
    {
        QDate start, end;
        bool passes;
    } const cases[] = {
        {QDate(2026, 5, 10), QDate(2026, 5, 9), false},
        {QDate(2026, 5, 10), QDate(2026, 5, 10), true},
        {QDate(2026, 5, 10), fim->minimumDate(), false}, // an empty end
        {inicio->minimumDate(), QDate(2026, 5, 9), true}, // an empty start
    };
    for (const Case &c : cases) {
        m_script.clear();
        inicio->setDate(c.start);
        fim->setDate(c.end);
        // A reply is queued only where a message is due, so none is left over for a later case.
        if (!c.passes)
            m_script.answer(Button::Ok);
        EXPECT_EQ(window->fimPromocaoSaiu(), c.passes) << c.start.toString().toStdString();
        EXPECT_EQ(texts(), c.passes ? QStringList()
                                    : QStringList{"Erro: Data final não pode ser menor que a data"
                                                  " inicial!"});
    }
    window->cancelar();
}

TEST_F(ProductPromotionTest, RepricingDateByLineOfBusiness)
{
    const QDateTime old(QDate(2025, 1, 2), QTime());
    // The line of business decides whether a new sale price is also copied to PRECOVENDA_NOVO:
    // with 2 it is, with 1 it is not.
    for (int ramo : {2, 1}) {
        SCOPED_TRACE(ramo);
        // The second pass inserts the same code again, so the row of the first must go.
        sql("delete from c000025");
        sql("update c000001 set RAMO_ATIVIDADE = ?", {ramo});
        // The module keeps the configuration loaded, so the change made directly in c000001 is not
        // seen until it is read again. This comes before the register opens.
        m_modulo->qrconfig->refresh();
        product("000001", "LEITE", 4.0);
        sql("update c000025 set DATA_REMARCACAO_VENDA = ?, PRECOVENDA_NOVO = 3.5", {old});
        auto window = openRegister();
        kd::testing::WindowDriver driver(*window, &m_script);
        ASSERT_TRUE(window->posicionar("000001"));
        // Saving without touching the price must not count as repricing: the old date and the 3.5
        // stay.
        window->alterar();
        window->gravar();
        ASSERT_FALSE(window->isEditing());
        EXPECT_EQ(value("select DATA_REMARCACAO_VENDA from c000025").toDateTime(), old);
        EXPECT_DOUBLE_EQ(value("select PRECOVENDA_NOVO from c000025").toDouble(), 3.5);

        window->alterar();
        driver.type("evenda", "5");
        window->gravar();
        ASSERT_FALSE(window->isEditing());
        // The price went from 4 to 5, so the date moves to today. Only the day is compared, as the
        // time of saving is not known.
        EXPECT_EQ(value("select DATA_REMARCACAO_VENDA from c000025").toDate(), QDate::currentDate());
        EXPECT_DOUBLE_EQ(value("select PRECOVENDA_NOVO from c000025").toDouble(),
                         ramo == 2 ? 5.0 : 3.5);
    }
}

TEST_F(ProductPromotionTest, YieldRowsFollowTheProductsUnitOfWork)
{
    product("000001", "BOI INTEIRO", 30);
    product("000002", "PICANHA", 80);
    product("000003", "ALCATRA", 50);
    setCounter("000078", "c000078", 1);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000001"));
    driver.child<QTabWidget>("PageView1")->setCurrentIndex(6);

    // Unticked: nothing is added.
    m_script.answer(Button::Ok);
    // The product does not use yields yet. The call is refused and does not put the register in
    // edit.
    window->gravarRentabilidade();
    EXPECT_EQ(texts(), QStringList{"Atenção: Este produto não utiliza rentabilidade! Favor verificar!"});
    EXPECT_FALSE(window->isEditing());

    window->alterar();
    // Clicked rather than set, so the box reacts as it would to a user.
    driver.child<QCheckBox>("check_rentabilidade")->click();
    // The order matters: the code is looked up first, and the share is then saved for the product
    // found. A failed ASSERT in here leaves the lambda, not the test.
    const auto addRow = [&](const char *code, const char *share) {
        driver.child<QLineEdit>("elocproduto")->setText(code);
        ASSERT_TRUE(window->rentabilidadeCodigo());
        driver.child<QLineEdit>("erentabilidade")->setText(share);
        window->gravarRentabilidade();
    };
    // A short code is filled up with zeros: 2 finds 000002. The row can be read from c000078 at
    // once, before gravar().
    addRow("2", "60,00");
    EXPECT_EQ(value("select PRODUTO from c000078 where CODPRODUTO = '000002'").toString(), "PICANHA");
    addRow("000003", "35,00");
    // The loss is a row of its own under code 000000, with no product behind it. It closes the
    // sum: 60 + 35 + 5 = 100.
    window->rentabilidadePerda();
    driver.child<QLineEdit>("erentabilidade")->setText("5,00");
    window->gravarRentabilidade();
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "100,00%");
    EXPECT_EQ(window->qrrentabilidade().recordCount(), 3);
    EXPECT_EQ(value("select PRODUTO from c000078 where CODPRODUTO = '000000'").toString(),
              "P E R D A");

    m_script.clear();
    driver.child<QLineEdit>("elocproduto")->setText("000099");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window->rentabilidadeCodigo());
    EXPECT_EQ(texts(), QStringList{"Atenção: Produto não cadastrado!"});

    // Deleting works on the current row, so the one meant is located first. The log-in is asked
    // for before it goes, and the total falls to 100 - 35 = 65.
    ASSERT_TRUE(window->qrrentabilidade().locate("CODPRODUTO", "000003"));
    window->excluirRentabilidade();
    EXPECT_EQ(m_services->authorisations.last(), "Excluir RENTABILIDADE/4");
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "65,00%");
    window->gravar();
    ASSERT_FALSE(window->isEditing());
    // RENTABILIDADE holds the code of the product the rows belong to. The 60 and the 5 remain.
    EXPECT_EQ(value("select count(*) from c000078 where RENTABILIDADE = '000001'").toInt(), 2);
    EXPECT_EQ(value("select USA_RENTABILIDADE from c000025 where CODIGO = '000001'").toInt(), 1);

    // Rows added in an edit that is cancelled go with it.
    driver.child<QLineEdit>("elocproduto")->setText("000003");
    // The register is not in edit after the save; adding a row puts it there by itself, and the
    // total becomes 65 + 10 = 75.
    ASSERT_TRUE(window->rentabilidadeCodigo());
    driver.child<QLineEdit>("erentabilidade")->setText("10");
    window->gravarRentabilidade();
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "75,00%");
    window->cancelar();
    QCoreApplication::processEvents();
    // The cancelled row is gone from the table, and the two saved ones are untouched. The total on
    // the tab returns to 65 as well.
    EXPECT_EQ(value("select count(*) from c000078").toInt(), 2);
    driver.child<QTabWidget>("PageView1")->setCurrentIndex(6);
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "65,00%");

    // A refused log-in clears nothing.
    m_services->authorised = false;
    m_script.clear();
    m_script.answer(Button::Ok);
    window->limparRentabilidade();
    EXPECT_EQ(texts(), QStringList{"Erro!: Acesso não permitido!"});
    EXPECT_EQ(value("select count(*) from c000078").toInt(), 2);
}

} // namespace
