/*
 * Exercises the card that registers serials of a product and the window that finds a serial, with
 * table c000022 as the place where both meet. A test seeds rows by SQL, opens a window on the
 * shared m_modulo, types and clicks through a WindowDriver, then reads back rows or labels.
 * Message boxes are answered from m_script, so an answer has to be queued before the key or click
 * that raises the message, and the recorded calls are compared afterwards.
 */
#include "catalogue/tools/tfrmproduto_consultaserial.h"
#include "catalogue/tools/tfrmproduto_serial_ficha.h"
#include "platform/ui/datebox.h"
#include "support/typeddates.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class SerialTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // The price 999.9 matters later: the consultation shows it as 999,90 for a serial whose
        // own row has no PRECOVENDA.
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, INVERTE_PRECO_QTD)"
            " values ('000007', 'CELULAR X', 'UN', 999.9, 2)");
        sql("insert into c000009 (CODIGO, NOME) values ('000012', 'DISTRIBUIDORA')");
    }

    // Return is sent to the named box itself. The tests use it to have a typed supplier code
    // completed and a serial taken over, which typing alone does not show.
    void enter(kd::testing::WindowDriver &driver, const QString &name)
    {
        QTest::keyClick(driver.child<QWidget>(name), Qt::Key_Return);
    }
};

TEST_F(SerialTest, ThreeSerialsTheLastStillTypedAreWrittenAsHandEnteredAndAvailable)
{
    TfrmProduto_serial_ficha card(*m_modulo, "000007");
    card.show();
    kd::testing::WindowDriver driver(card, &m_script);
    driver.type("enota", "1234");
    // A short code on purpose: after Return the box has to read 000012 and the label has to name
    // the supplier.
    driver.type("efornecedor", "12");
    enter(driver, "efornecedor");
    EXPECT_EQ(driver.child<QLineEdit>("efornecedor")->text(), "000012");
    EXPECT_EQ(driver.child<QLabel>("lfornecedor")->text(), "DISTRIBUIDORA");
    for (const char *serial : {"SN-001", "SN-002"}) {
        driver.type("eserial", serial);
        enter(driver, "eserial");
    }
    // No Return follows this one. Saving must pick up the text still in the box, which is why
    // three rows are expected and not two.
    driver.type("eserial", "SN-003");
    driver.click("bgravar");
    EXPECT_EQ(card.result(), QDialog::Accepted);
    EXPECT_EQ(value("select count(*) from c000022 where CODPRODUTO = '000007'"
                    " and CODNOTA = 'AVULSO' and SITUACAO = 1 and CODFORNECEDOR = '000012'"
                    " and NUMERONOTA = '1234'")
                  .toInt(),
              3);
    // Rows written in one save must not share a code, so the distinct count has to equal the row
    // count.
    EXPECT_EQ(value("select count(distinct CODIGO) from c000022").toInt(), 3);
}

TEST_F(SerialTest, ARepeatedSerialIsRefusedAndNothingWritten)
{
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA)"
        " values ('000001', '000007', 'SN-001', 1, 'AVULSO')");
    TfrmProduto_serial_ficha card(*m_modulo, "000007");
    card.show();
    kd::testing::WindowDriver driver(card, &m_script);
    driver.type("efornecedor", "000012");
    // SN-009 is new and is entered before the clash. If serials were written one by one until the
    // first refusal, two rows would be left; a count of 1 shows that the good one stayed out as
    // well.
    for (const char *serial : {"SN-009", "SN-001"}) {
        driver.type("eserial", serial);
        enter(driver, "eserial");
    }
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Serial já cadastrado para este produto!");
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    EXPECT_EQ(value("select count(*) from c000022").toInt(), 1);
    EXPECT_TRUE(card.isVisible());
}

TEST_F(SerialTest, WithoutSupplierNothingIsWrittenAndTheListIsKept)
{
    TfrmProduto_serial_ficha card(*m_modulo, "000007");
    card.show();
    kd::testing::WindowDriver driver(card, &m_script);
    driver.type("eserial", "SN-1");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Favor informar o fornecedor!");
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
    EXPECT_EQ(value("select count(*) from c000022").toInt(), 0);

    driver.type("efornecedor", "000012");
    // Neither the serial nor an answer is given again: the second save has to find SN-1 kept from
    // the refused one and must pass without a message.
    driver.click("bgravar");
    EXPECT_EQ(value("select count(*) from c000022 where SERIAL = 'SN-1'").toInt(), 1);
}

// The purchase date, which entering it sets to today, typed over by keys: a date without
// separators is shown with them and saved as that day; an impossible day or a five-digit year
// is refused by its caption on saving, kept to mend, with nothing written instead of serials
// without a date.
TEST_F(SerialTest, APurchaseDateTypedByKeysIsSavedAsItReadsOrRefused)
{
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // The cases share one serial and one script, so rows and recorded calls of the previous
        // case would spoil the counts of this one.
        sql("delete from c000022");
        m_script.clear();
        TfrmProduto_serial_ficha card(*m_modulo, "000007");
        card.show();
        QApplication::setActiveWindow(&card);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        kd::testing::WindowDriver driver(card, &m_script);
        driver.type("efornecedor", "000012");
        driver.type("eserial", "SN-RS-1");
        auto *data = driver.child<kd::ui::DateBox>("edata");
        ASSERT_NE(data, nullptr);
        data->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // The box already holds today's date, so it is selected first; otherwise the keys would be
        // mixed into that text.
        data->selectAll();
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        // Tab moves the cursor away before the save, so the later hasFocus check shows that the
        // refusal brought it back.
        QTest::keyClick(data, Qt::Key_Tab);
        if (!c.read.isValid())
            m_script.answer(Button::Ok);
        driver.click("bgravar");
        if (c.read.isValid()) {
            // The valid entries are all expected to read as this one day, so an entry for another
            // date added to kTypedDates would fail here.
            EXPECT_EQ(data->text(), "15/03/2027");
            EXPECT_EQ(card.result(), QDialog::Accepted);
            EXPECT_EQ(value("select DATACOMPRA from c000022 where SERIAL = 'SN-RS-1'").toDate(),
                      c.read);
            continue;
        }
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text,
                  QString("A data digitada em \"Data:\" não é uma data válida: \"%1\"!")
                      .arg(QString::fromLatin1(c.typed)));
        EXPECT_TRUE(data->hasFocus());
        EXPECT_EQ(data->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(value("select count(*) from c000022").toInt(), 0);
        EXPECT_TRUE(card.isVisible());
    }
}

TEST_F(SerialTest, TheConsultationFindsTheSerialsThatBeginWithTheText)
{
    // XABC contains ABC but does not begin with it, and it has the lower code, so a search
    // matching anywhere in the text could land on it instead of ABC123.
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA)"
        " values ('000001', '000007', 'XABC', 1, 'AVULSO')");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA, PRECOVENDA,"
        " CODVENDA, CLIENTE) values ('000002', '000007', 'ABC123', 2, 'AVULSO', 850, '000044',"
        " 'JOSE')");
    TfrmProduto_consultaserial window(*m_modulo);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    driver.type("eserial", "ABC");
    enter(driver, "eserial");
    EXPECT_EQ(driver.child<QLabel>("lproduto")->text(), "000007 - CELULAR X");
    EXPECT_EQ(driver.child<QLabel>("lsituacao")->text(), "VENDIDO");
    EXPECT_EQ(driver.child<QLabel>("lvalor")->text(), "850,00");
    EXPECT_EQ(driver.child<QLabel>("lcliente")->text(), "JOSE");

    driver.type("eserial", "ZZZ");
    m_script.answer(Button::Ok);
    enter(driver, "eserial");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Serial não encontrado!");
    EXPECT_EQ(driver.child<QLabel>("lcliente")->text(), "JOSE"); // the last result stays

    // XAB finds the serial still in stock. It has no sale price or client, so the product's own
    // price and dashes must replace the 850,00 and JOSE of the earlier result.
    driver.type("eserial", "XAB");
    enter(driver, "eserial");
    EXPECT_EQ(driver.child<QLabel>("lsituacao")->text(), "EM ESTOQUE");
    EXPECT_EQ(driver.child<QLabel>("lvalor")->text(), "999,90");
    EXPECT_EQ(driver.child<QLabel>("lcliente")->text(), "---");
}

} // namespace
