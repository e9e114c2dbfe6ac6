// The sale an invoice came from is cancelled after the invoice, as a unit of work of its own.

#include "../../sales/list/listtest.h"

#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "support/windowdriver.h"

namespace kd::testing {
namespace {

class LinkedSaleTest : public ListTest
{
protected:
    // A cash sale of 10,00 with the fiscal number of the invoice 000120, and that invoice.
    void saleAndInvoice()
    {
        sales::SaleDescriptor sale = header();
        sale.payments.subtotal = sale.payments.total = 10.0;
        sale.payments.dinheiro = 10.0;
        sales::SaleLine l = line("000041", "CAMISETA", 1, 10.0);
        l.item = QStringLiteral("001");
        sale.items << l;
        write(sale);
        sql(QStringLiteral("update c000048 set NUMERO_CUPOM_FISCAL = '000120' where CODIGO = "
                           "'000777'"));
        Row(QStringLiteral("C000061"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000900"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("000120"))
            .set(QStringLiteral("DATA"), QDate::currentDate().startOfDay())
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
            .set(QStringLiteral("TOTAL_NOTA"), 10.0)
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("NFE_SITUACAO"), 3)
            .set(QStringLiteral("MOVIMENTO"), QStringLiteral("S"))
            .set(QStringLiteral("INDPRES"), 1)
            .insert(m_modulo->Conexao);
    }
};

TEST_F(LinkedSaleTest, TheLocalCancellationCancelsTheSaleOfTheInvoicesNumber)
{
    saleAndInvoice();
    m_modulo->usa_nfe = QStringLiteral("0");
    const sales::SalesListServices list = listServices();
    invoicing::InvoiceListServices services(*m_modulo, &m_forms);
    services.autentica = [](const QString &, int) { return true; };
    services.userLog = list.userLog;
    services.runDialog = [](QDialog &dialog) {
        WindowDriver(dialog).click(QStringLiteral("bconfirmar"));
        return int(QDialog::Accepted);
    };
    invoicing::Tfrmnotafiscal_menu window(services);
    window.show();
    ASSERT_TRUE(window.selectInvoice(QStringLiteral("000900")));
    m_script.answerText(QStringLiteral("Cliente devolveu"));
    window.bcancelarClick();

    EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || NFE_SITUACAO || '|' || MOTIVO from "
                                   "c000061"))
                  .toString(),
              QStringLiteral("2|8|Cliente devolveu"));
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000048 where CODIGO = '000777'")).toInt(), 2);
    EXPECT_FALSE(counterRows().empty());
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);
}

} // namespace
} // namespace kd::testing
