#include "catalogue/tools/tfrmproduto_consultaserial.h"
#include "catalogue/tools/tfrmproduto_serial_ficha.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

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
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, INVERTE_PRECO_QTD)"
            " values ('000007', 'CELULAR X', 'UN', 999.9, 2)");
        sql("insert into c000009 (CODIGO, NOME) values ('000012', 'DISTRIBUIDORA')");
    }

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
    driver.type("efornecedor", "12");
    enter(driver, "efornecedor");
    EXPECT_EQ(driver.child<QLineEdit>("efornecedor")->text(), "000012");
    EXPECT_EQ(driver.child<QLabel>("lfornecedor")->text(), "DISTRIBUIDORA");
    for (const char *serial : {"SN-001", "SN-002"}) {
        driver.type("eserial", serial);
        enter(driver, "eserial");
    }
    driver.type("eserial", "SN-003");
    driver.click("bgravar");
    EXPECT_EQ(card.result(), QDialog::Accepted);
    EXPECT_EQ(value("select count(*) from c000022 where CODPRODUTO = '000007'"
                    " and CODNOTA = 'AVULSO' and SITUACAO = 1 and CODFORNECEDOR = '000012'"
                    " and NUMERONOTA = '1234'")
                  .toInt(),
              3);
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
    driver.click("bgravar");
    EXPECT_EQ(value("select count(*) from c000022 where SERIAL = 'SN-1'").toInt(), 1);
}

// The purchase date is typed by keys and may stay blank; an impossible one is refused by
// "Data:" and no serial is written.
TEST_F(SerialTest, ThePurchaseDateIsStoredAsTypedBlankOrRefusedByItsCaption)
{
    struct Case
    {
        const char *typed;
        QDate stored;
        const char *refusal;
    };
    const Case cases[] = {
        {"15032027", QDate(2027, 3, 15), nullptr},
        {"", QDate(), nullptr},
        {"31/02/2027", QDate(), "31/02/2027"},
        {"28/12/20262", QDate(), "28/12/20262"},
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        const int before = value("select count(*) from c000022").toInt();
        TfrmProduto_serial_ficha card(*m_modulo, "000007");
        card.show();
        kd::testing::WindowDriver driver(card, &m_script);
        driver.type("edata", QString::fromLatin1(c.typed));
        driver.type("efornecedor", "000012");
        const QString typedSerial = QStringLiteral("SD-%1").arg(++serial);
        driver.type("eserial", typedSerial);
        if (c.refusal)
            m_script.answer(Button::Ok);
        driver.click("bgravar");
        if (c.refusal) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(
                m_script.calls()[0].text,
                QStringLiteral(u"A data digitada em \"Data:\" não é uma data válida: \"%1\"!")
                    .arg(QString::fromLatin1(c.refusal)));
            EXPECT_TRUE(card.isVisible());
            EXPECT_EQ(value("select count(*) from c000022").toInt(), before);
            continue;
        }
        EXPECT_EQ(card.result(), QDialog::Accepted);
        const QVariant stored = value("select DATACOMPRA from c000022 where SERIAL = ?",
                                      {typedSerial});
        EXPECT_EQ(stored.toDate(), c.stored);
    }
}

TEST_F(SerialTest, TheConsultationFindsTheSerialsThatBeginWithTheText)
{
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

    driver.type("eserial", "XAB");
    enter(driver, "eserial");
    EXPECT_EQ(driver.child<QLabel>("lsituacao")->text(), "EM ESTOQUE");
    EXPECT_EQ(driver.child<QLabel>("lvalor")->text(), "999,90");
    EXPECT_EQ(driver.child<QLabel>("lcliente")->text(), "---");
}

} // namespace
