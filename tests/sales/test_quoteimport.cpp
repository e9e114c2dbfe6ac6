// F6: an open quote becomes work lines with their reservations, unless its stock or its
// services stop it; the import flags never outlive it.
#include "saletest.h"

#include "sales/counter/counterservices.h"
#include "sales/counter/quoteimport.h"

using kd::dialogs::Button;

namespace kd::testing {
namespace {

// Runs a stored quote through QuoteImport and checks the work lines, the serial state and the
// flags it leaves. SetUp empties the sale and stores the quote header 000500, addQuoteItem puts
// rows under it, and import() turns them into lines of m_table. The importer is built anew for
// each import() but works on the shared m_session and m_table, so the outcome is read there. Items
// have to be stored before import() runs, and a button has to be queued in m_script before an
// import that is expected to show a message.
class QuoteImportTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        m_services = std::make_unique<sales::CounterServices>(sales::CounterServices{*m_modulo});
        addProduct(
            {QStringLiteral("000010"), QStringLiteral("CELULAR"), QString(), 500.0, 5.0, 0, 1});
        addSerial(QStringLiteral("000100"), QStringLiteral("000010"), QStringLiteral("SN-Q"));
        // The stock of 3 is what the shortage case exceeds with its quantity of 4.
        addProduct({QStringLiteral("000030"), QStringLiteral("CANETA"), QString(), 10.0, 3.0});
        sql(QStringLiteral(
            "insert into c000056 (CODIGO, CODCLIENTE, GERA_NF) values ('000500', '000001', 0)"));
        m_table->openSale();
    }
    void addQuoteItem(const QString &product, double qtde,
                      const QString &unit = QStringLiteral("UN"), const QString &serial = {},
                      const QString &codgrade = {})
    {
        // Unit price is fixed at 10 and discount at 0, so a quantity of 2 is stored with a total
        // of 20.
        sql(QStringLiteral(
                "insert into c000057 (CODORCAMENTO, CODPRODUTO, PRODUTO, UNIDADE, QTDE, "
                "UNITARIO, TOTAL, DESCONTO, SERIAL, CODGRADE) values ('000500', ?, 'X', ?, "
                "?, 10, ?, 0, ?, ?)"),
            {product, unit, qtde, qtde * 10, serial, codgrade});
    }
    int import()
    {
        sales::QuoteImport quote(*m_services, m_session, *m_table);
        return quote.importQuote(QStringLiteral("000500"));
    }
    std::unique_ptr<sales::CounterServices> m_services;
};

TEST_F(QuoteImportTest, TheQuoteBecomesLinesAndReservesItsSerial)
{
    addQuoteItem(QStringLiteral("000030"), 2);
    addQuoteItem(QStringLiteral("000010"), 1, QStringLiteral("UN"), QStringLiteral("SN-Q"),
                 QStringLiteral("000100"));
    EXPECT_EQ(import(), 2);
    const auto lines = m_table->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].tipo, 0);
    EXPECT_EQ(lines[1].tipo, 1);
    EXPECT_EQ(serialState(QStringLiteral("000100")), 2);
    EXPECT_EQ(m_modulo->importando_orcamento, 0);
    EXPECT_FALSE(m_session.orcamentoImportado);
}

TEST_F(QuoteImportTest, ASerialSoldMeanwhileStopsTheImportThere)
{
    addQuoteItem(QStringLiteral("000010"), 1, QStringLiteral("UN"), QStringLiteral("SN-Q"),
                 QStringLiteral("000100"));
    // The serial is taken after the quote row was written, so the row still names SN-Q although
    // the serial is no longer free.
    sql(QStringLiteral("update c000022 set situacao = 2 where codigo = '000100'"));
    m_script.answer(Button::Ok);
    EXPECT_EQ(import(), 0);
    EXPECT_EQ(messages().last(), QStringLiteral("Serial não encontrado!"));
    EXPECT_TRUE(m_table->lines().isEmpty());
}

TEST_F(QuoteImportTest, AShortageOrAServiceStopsTheImportUnlessNegativeStockIsAllowed)
{
    struct Row
    {
        const char *name;
        double qtde;
        const char *unit;
        const char *message;
    } rows[] = {
        {"shortage", 4, "UN",
         "Existe produtos sem estoque disponível neste orçamento,\n"
         "E as configurações não permitem vendas sem estoque!!!"},
        {"service", 1, "OS", "Existe Serviços neste orçamento,\nFavor retirar para prosseguir!!!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the service pass would also import the shortage row. openSale drops the
        // line that the earlier pass left in m_table.
        sql(QStringLiteral("delete from c000057"));
        m_table->openSale();
        addQuoteItem(QStringLiteral("000030"), row.qtde, QString::fromLatin1(row.unit));
        m_modulo->estoque_negativo = false;
        m_script.answer(Button::Ok);
        EXPECT_EQ(import(), 0);
        EXPECT_EQ(messages().last(), QString::fromUtf8(row.message));
        EXPECT_TRUE(m_table->lines().isEmpty());
        // The same quote now goes through, with the OS unit as well as with the missing pieces,
        // and gives its one line.
        m_modulo->estoque_negativo = true;
        EXPECT_EQ(import(), 1);
    }
}

TEST_F(QuoteImportTest, ACustomerWithoutOpenQuotesIsTold)
{
    // Quote 000500 belongs to customer 000001, so a search for 000077 finds nothing.
    m_session.header.clienteCodigo = QStringLiteral("000077");
    sales::QuoteImport quote(*m_services, m_session, *m_table);
    m_script.answer(Button::Ok);
    quote.run(nullptr);
    EXPECT_EQ(messages().last(), QStringLiteral("Não foi encontrado nenhum registro!"));
    EXPECT_EQ(m_modulo->importando_orcamento, 0);
}

} // namespace
} // namespace kd::testing
