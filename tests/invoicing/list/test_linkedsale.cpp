// The sale an invoice came from is cancelled after the invoice, as a unit of work of its own.

#include "../../sales/list/listtest.h"

#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/ui/modalrunner.h"
#include "sales/list/salecancellation.h"
#include "support/documentrows.h"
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
        InvoiceRows(m_modulo->Conexao, QStringLiteral("000900"))
            .number(QStringLiteral("000120"))
            .customer(QStringLiteral("000001"))
            .total(10.0)
            .nfeState(3)
            .set(QStringLiteral("INDPRES"), 1)
            .insert();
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

// The sale cancellation opens the list by class name with Tag 100 on the sale's invoice; the
// invoice's cancellation there marks it, sets the flag and closes the list, and the sale is
// then cancelled by the sale cancellation itself, once.
TEST_F(LinkedSaleTest, OpenedByTheSaleCancellationTheListCancelsTheInvoiceAndCloses)
{
    saleAndInvoice();
    // An invoice listed before the sale's.
    InvoiceRows(m_modulo->Conexao, QStringLiteral("000899"))
        .number(QStringLiteral("000119"))
        .customer(QStringLiteral("000001"))
        .nfeState(3)
        .set(QStringLiteral("INDPRES"), 1)
        .insert();
    m_modulo->usa_nfe = QStringLiteral("0");
    const sales::SalesListServices list = listServices();
    int opened = 0;
    // As the list registers itself: it frees itself on closing, and the sale cancellation
    // that created it frees it too.
    m_forms.add(invoicing::Tfrmnotafiscal_menu::className(), [&](QWidget *owner) -> QDialog * {
        ++opened;
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        services.autentica = [](const QString &, int) { return true; };
        services.userLog = list.userLog;
        services.runDialog = [](QDialog &dialog) {
            WindowDriver(dialog).click(QStringLiteral("bconfirmar"));
            return int(QDialog::Accepted);
        };
        auto *window = new invoicing::Tfrmnotafiscal_menu(services, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });

    QString positioned;
    bool closedItself = false;
    int saleWhileOpen = 0;
    ui::ModalRunner runner;
    runner.whenShown<invoicing::Tfrmnotafiscal_menu>([&](invoicing::Tfrmnotafiscal_menu &window) {
        positioned = window.selectedInvoice();
        window.bcancelarClick();
        saleWhileOpen = value(
                            QStringLiteral("select SITUACAO from c000048 where CODIGO = '000777'"))
                            .toInt();
        closedItself = !window.isVisible();
        if (!closedItself)
            window.reject();
    });
    m_script.answer(dialogs::Button::Yes); // "Esta venda possui Nota fiscal!..."
    m_script.answerText(QStringLiteral("Cliente devolveu"));
    const auto done
        = sales::SaleCancellation(list.cancellation()).cancel(QStringLiteral("000777"));

    EXPECT_TRUE(runner.called());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(positioned, QStringLiteral("000900"));
    EXPECT_TRUE(closedItself);
    EXPECT_EQ(saleWhileOpen, 1); // the window leaves the sale to its caller
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || NFE_SITUACAO || '|' || MOTIVO from "
                                   "c000061 where CODIGO = '000900'"))
                  .toString(),
              QStringLiteral("2|8|Cliente devolveu"));
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000061 where CODIGO = '000899'")).toInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000048 where CODIGO = '000777'")).toInt(), 2);
    EXPECT_FALSE(counterRows().empty());
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
}

} // namespace
} // namespace kd::testing
