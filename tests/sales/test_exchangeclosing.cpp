// The exchange closing: a total of zero or less ends as a zeroed sale, a credit on the
// customer's account or a cash refund; the return receipt on the roll printer.
#include "closingtest.h"

#include "sales/closing/exchangeclosing.h"
#include "support/golden.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>

using kd::dialogs::Button;
using kd::sales::SaleWriter;
using kd::sales::Tfrmvenda_fechamento_especial;

namespace kd::testing {
namespace {

// Runs the closing of a sale whose total is not above zero, and catches the receipt in memory. The
// issuer's data is fixed in SetUp so that the printed bytes are repeatable.
class ExchangeClosingTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        m_modulo->emitente_fantasia = QStringLiteral("LOJA EXEMPLO");
        m_modulo->emitente_endereco = QStringLiteral("AV. BRASIL, 100");
        m_modulo->emitente_cidade = QStringLiteral("CAMPINAS");
        m_modulo->emitente_cep = QStringLiteral("13000-000");
        m_modulo->emitente_telefone = QStringLiteral("(19) 3333-4444");
    }

    // Two notebooks of 40.00 brought back, five pens of 10.00 taken: total −30.00.
    std::unique_ptr<sales::Tfrmvenda> exchange(const QString &customer = QStringLiteral("000001"))
    {
        // The returned line has a negative quantity: -2 x 40 + 5 x 10 = -30.
        return saleWith({{"000031", -2, 40.0, sales::Returned}, {"000030", 5, 10.0}}, customer);
    }

    // Hides the function of the same name in ClosingTest, so the tests here get the exchange
    // window instead of the ordinary closing.
    std::unique_ptr<Tfrmvenda_fechamento_especial> closingOf(sales::Tfrmvenda &sale)
    {
        sales::ClosingServices services(*m_modulo);
        // A fixed clock keeps the time of day from changing between runs.
        services.clock = [] { return QTime(9, 15); };
        auto closing = std::make_unique<Tfrmvenda_fechamento_especial>(services, sale, &sale);
        // The factory captures the fixture, so the closing must not outlive it. Asking for a sink
        // is enough to set m_printed, even if nothing is written to it.
        closing->setReceiptSink([this](const QString &path) {
            m_receiptPath = path;
            m_printed = true;
            return std::make_unique<BufferSink>(path, &m_receipt);
        });
        return closing;
    }

    QString m_receiptPath;
    QByteArray m_receipt;
    bool m_printed = false;
};

TEST_F(ExchangeClosingTest, ZeroCreditAndRefund)
{
    struct Case
    {
        // The object name of the radio button, used to find it in the window. The other fields
        // hold the expected rows as text, and an empty one means that the table must stay without
        // rows.
        const char *option;
        std::string sale, receivables, cash;
    };
    // The three endings differ in where the -30 goes: nowhere, into a receivable of -30 with a
    // movement 4 that has no cash in or out, or into a movement 3 with 30 going out.
    const Case cases[] = {
        {"RadioButton1", "0|0|TROCA DE MERCAD.- ZERADA|0|0|1", "", ""},
        {"RadioButton2", "-30|-30|TROCA DE MERCAD.- CREDIT.VALOR|0|-30|1",
         "000777/01|1|-30|-30|CRED.TROCA|CREDIARIO|000002",
         "4|0|0|-30|1.09|Crédito Troca - Venda No. 000777 - JOSE DA SILVA"},
        {"RadioButton3", "-30|-30|TROCA DE MERCAD.- DEVOL. VALOR|-30|0|1", "",
         "3|0|30|-30|1.09|Devol. Valor Troca - Venda No. 000777 - JOSE DA SILVA"},
    };
    // The item rows are the same for the three endings. Quantities are stored as positive numbers
    // and the stock movement has the sign: the 2 returned come in as 2, the 5 taken go out as -5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        auto sale = exchange();
        auto closing = closingOf(*sale);
        // The total of -30 is offered as a positive amount, and the zeroed sale is the option
        // checked at the start.
        EXPECT_EQ(closing->rcreditoEdit()->text(), QStringLiteral("30,00"));
        EXPECT_TRUE(closing->RadioButton1()->isChecked());
        closing->findChild<QRadioButton *>(QString::fromLatin1(c.option))->setChecked(true);
        EXPECT_TRUE(closing->bgravarClick());
        EXPECT_TRUE(sale->session().vendaConcluida);
        EXPECT_EQ(
            rows(QStringLiteral("select TOTAL, SUBTOTAL, OBS, MEIO_DINHEIRO, MEIO_CREDIARIO, "
                                "SITUACAO from c000048 where codigo = '000777'")),
            c.sale);
        EXPECT_EQ(rows(QStringLiteral("select CODIGO, SITUACAO, VALOR_ORIGINAL, VALOR_ATUAL, "
                                      "DOCUMENTO, TIPO, CODREGIAO from c000049")),
                  c.receivables);
        EXPECT_EQ(
            rows(QStringLiteral("select MOVIMENTO, ENTRADA, SAIDA, VALOR, CODCONTA, HISTORICO "
                                "from c000044")),
            c.cash);
        // The returned notebooks come back, the pens leave.
        EXPECT_EQ(
            rows(QStringLiteral("select CODPRODUTO, MOVIMENTO, QTDE, TOTAL, "
                                "MOVIMENTO_ESTOQUE, NUMERONOTA from c000032 order by CODPRODUTO")),
            "000030|2|5|50|-5|000777\n000031|7|2|80|2|000777");
        EXPECT_EQ(committed(QStringLiteral("select count(*) from cl00001 where terminal = '0001'"))
                      .toInt(),
                  0);
        // "Razão" prints nothing.
        EXPECT_FALSE(m_printed);
        // The next pass writes the same sale code, and the queries on receivables, cash and items
        // read the whole table, so these rows must go first.
        for (const char *table : {"c000048", "c000049", "c000044", "c000032"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(table));
    }
}

TEST_F(ExchangeClosingTest, TheCreditIsRefusedBeyondTheTotalAndForTheWalkInCustomer)
{
    {
        auto sale = exchange();
        auto closing = closingOf(*sale);
        closing->RadioButton3()->setChecked(true);
        // One cent above the 30.00 available is already refused. The window stays usable, and the
        // same closing is then saved with a lower amount.
        closing->setCredito(30.01);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(closing->bgravarClick());
        EXPECT_EQ(m_script.calls().last().text, Tfrmvenda_fechamento_especial::tooMuchText());
        closing->setCredito(20);
        EXPECT_TRUE(closing->bgravarClick());
        EXPECT_EQ(value(QStringLiteral("select SAIDA from c000044")).toDouble(), 20.0);
        // The sale takes the amount actually refunded, so its total is -20 and not the -30 of the
        // lines.
        EXPECT_EQ(value(QStringLiteral("select TOTAL from c000048")).toDouble(), -20.0);
    }
    // The second half expects no sale row at all, so the one written above is removed before it.
    sql(QStringLiteral("delete from c000048"));
    {
        // The walk-in customer must be in the customer table before the sale is made in its name.
        // A credit is refused for it because there is no person whose account could hold it.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('999999', 'CONSUMIDOR')"));
        auto sale = exchange(QStringLiteral("999999"));
        auto closing = closingOf(*sale);
        closing->RadioButton2()->setChecked(true);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(closing->bgravarClick());
        EXPECT_EQ(m_script.calls().last().text, Tfrmvenda_fechamento_especial::walkInText());
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 0);
    }
}

TEST_F(ExchangeClosingTest, TheReturnReceiptOnTheRollInTwoCopies)
{
    // The printer port is set before the closing is built, and must reach the sink factory
    // unchanged as its path.
    m_modulo->porta_impressora = QStringLiteral("/dev/usb/lp0");
    auto sale = exchange();
    sale->session().header.clienteNome = QStringLiteral("JOSE DA SILVA");
    auto closing = closingOf(*sale);
    closing->RadioButton2()->setChecked(true);
    closing->rbobina()->setChecked(true);
    // Both copies go into the same buffer, so the stored file holds the receipt twice and covers
    // the break between them.
    closing->evias()->setValue(2);
    EXPECT_TRUE(closing->bgravarClick());
    // Stops here if no sink was asked for, since the path and the bytes below would then say
    // nothing about the receipt.
    ASSERT_TRUE(m_printed);
    EXPECT_EQ(m_receiptPath, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/printing/devolucao-bobina-2-vias.prn"),
                  m_receipt,
                  artifactFolder(QStringLiteral("TheReturnReceiptOnTheRollInTwoCopies"))),
              QString());
}

} // namespace
} // namespace kd::testing
