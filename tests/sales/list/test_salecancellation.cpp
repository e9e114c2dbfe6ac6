// The cancellation undoes what the closing wrote, all at once or not at all.
#include "listtest.h"

#include "sales/list/salecancellation.h"

#include <QDialog>

using kd::dialogs::Button;
using kd::sales::CancellationWriter;
using kd::sales::SaleCancellation;

namespace kd::testing {
namespace {

// Each test writes a sale as the closing does, cancels it and reads the tables to see what is
// left. cancel() returns the cancelled sale, or nothing on a refusal; m_script gives the user's
// answers and keeps the dialog texts. m_fault, set before cancel(), makes the writer fail at one
// chosen step. The successful cases compare counter rows, balances and serials, and the refused
// ones check that the sale is still in state 1.
class CancellationTest : public ListTest
{
protected:
    // Builds a new SaleCancellation on each call, so a second cancel() in the same test learns of
    // the first only through the database and the shared module.
    std::optional<sales::CancelledSale> cancel(const QString &code = QStringLiteral("000777"))
    {
        SaleCancellation cancellation(listServices().cancellation());
        // The error is thrown from inside the writer's own run, as a failing statement would do.
        // Without m_fault no hook is set.
        if (m_fault)
            cancellation.writer().setStepHook([this](CancellationWriter::Step s) {
                if (s == *m_fault)
                    throw db::Error(QStringLiteral("falha injetada"));
            });
        return cancellation.cancel(code);
    }

    // 1 is an active sale and 2 a cancelled one.
    int situacao(const QString &code = QStringLiteral("000777"))
    {
        return value(QStringLiteral("select SITUACAO from c000048 where CODIGO = ?"), {code})
            .toInt();
    }

    std::optional<CancellationWriter::Step> m_fault;
};

TEST_F(CancellationTest, ACashAndCardSaleWithASerialAndACellIsUndoneWhole)
{
    // Read before the closing, so that the comparison at the end covers both movements: the stock
    // taken by the sale and the same amount given back.
    const double serialBalance = balance("000040"), cellBalance = balance("000041");
    write(serialAndCellSale());
    // Proves that there is something to delete. Without it the count of zero after the
    // cancellation would also pass if the closing had written no rows here.
    ASSERT_EQ(
        value(QStringLiteral("select count(*) from c000124 where COD_VENDA = '000777'")).toInt(),
        2);

    const auto done = cancel();
    ASSERT_TRUE(done.has_value()) << m_script.calls().value(0).text.toStdString();

    // The sale was paid 30 in cash and 70 by card. The cash row, kind 3, has 30 in the third
    // column as money going out and -30 in the fourth; the card row, kind 7, leaves both cash
    // columns at 0 and has only the signed -70.
    EXPECT_EQ(counterRows(), "3|0|30|-30|000001|2026-12-17|1.01\n"
                             "7|0|0|-70|000001|2026-12-17|1.02");
    EXPECT_EQ(situacao(), 2);
    for (const char *statement : {"select count(*) from c000049 where CODVENDA = '000777'",
                                  "select count(*) from c000124 where COD_VENDA = '000777'",
                                  "select count(*) from c000032 where CODNOTA = '000777'"}) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(value(QString::fromLatin1(statement)).toInt(), 0);
    }
    EXPECT_DOUBLE_EQ(balance("000040"), serialBalance);
    EXPECT_DOUBLE_EQ(balance("000041"), cellBalance);
    // coalesce turns null into empty text, so the check accepts either. The expected text is state
    // 1 followed by four empty columns: the serial is no longer tied to a customer or a sale.
    EXPECT_EQ(
        rows(QStringLiteral("select SITUACAO, coalesce(CLIENTE, ''), coalesce(CODCLIENTE, ''), "
                            "coalesce(CODVENDA, ''), coalesce(DATAVENDA, '') "
                            "from c000022 where CODIGO = '000501'")),
        "1||||");
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000601'")).toDouble(),
        5.0);
    EXPECT_EQ(rows(QStringLiteral("select TABELA, FUNCAO, CODREGISTRO, HISTORICO from c000101 "
                                  "where TABELA = 'VENDA'")),
              "VENDA|EXCLUIU|000777|JOSE DA SILVA");
    EXPECT_EQ(userLogEntries(QStringLiteral("Cancelou Venda Nr: 000777"), 3), 1);
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Cancelar Venda/4")});

    // Once cancelled, never again.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel().has_value());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Esta venda já foi cancelada!"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro"));
}

TEST_F(CancellationTest, EveryKindTheClosingBookedGetsItsCounterRow)
{
    // An agreement sale: its kind-40 row is mirrored too.
    sales::SaleDescriptor agreement = header();
    // 50 on agreement and 30 by cheque make up the 80. Neither is cash, so both counter rows below
    // have 0 in the second and third columns and only the signed amount filled.
    agreement.payments.subtotal = agreement.payments.total = 80.0;
    agreement.payments.convenio = 50.0;
    agreement.payments.chequeav = 30.0;
    agreement.items << line("000030", "CANETA", 8, 10.0);
    write(agreement);
    ASSERT_TRUE(cancel().has_value());
    EXPECT_EQ(counterRows(), "5|0|0|-30|000001|2026-12-17|1.01\n"
                             "40|0|0|-50|000001|2026-12-17|1.02");

    // A refund exchange: the money paid back comes back into the drawer.
    sql(QStringLiteral("delete from c000044"));
    sales::SaleDescriptor refund = header(QStringLiteral("000778"));
    refund.variant = sales::SaleVariant::ExchangeRefund;
    refund.payments.subtotal = refund.payments.total = -30.0;
    refund.exchangeCredit = 30.0;
    // Three returned units at 10.00 give the -30 of the total, the same amount that exchangeCredit
    // holds as a positive number.
    refund.items << line("000030", "CANETA", -3, 10.0, sales::Returned);
    const double before = balance("000030");
    write(refund);
    ASSERT_TRUE(cancel(QStringLiteral("000778")).has_value());
    // The reverse of a cash sale: 30 stands in the second column, money coming in, and the signed
    // amount is positive.
    EXPECT_EQ(counterRows(), "3|30|0|30|000001|2026-12-17|1.09");
    EXPECT_DOUBLE_EQ(balance("000030"), before);
}

TEST_F(CancellationTest, AFaultAtTheCardRowsLeavesTheSaleActiveAndNothingWritten)
{
    write(serialAndCellSale());
    m_fault = CancellationWriter::Step::CardRows;
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel().has_value());

    EXPECT_TRUE(m_script.calls()[0].text.startsWith(
        QStringLiteral("Não foi possível cancelar a venda. Nada foi gravado.")));
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(counterRows(), "");
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000032 where CODNOTA = '000777'")).toInt(), 2);
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000022 where CODIGO = '000501'")).toInt(), 2);
    EXPECT_EQ(userLogEntries(QStringLiteral("Cancelou Venda Nr: 000777"), 3), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101 where TABELA = 'VENDA'")).toInt(),
              0);
    // A cancellation that failed must not leave this flag set, because the next cancel() would
    // take it as the sign that the invoice is already cancelled.
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);
}

TEST_F(CancellationTest, TheCounterRowsGoOnlyIntoAnOpenRegister)
{
    // The same sale is tried four times below, which works only because each refusal leaves it
    // active.
    sales::SaleDescriptor sale = header();
    sale.payments.subtotal = sale.payments.total = sale.payments.dinheiro = 20.0;
    sale.items << line("000030", "CANETA", 2, 10.0);
    write(sale);

    // The same day, the sale's register closed.
    sql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000001'"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel().has_value());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, CancellationWriter::registerClosedText());

    // Another day: after the question, into the general cash, which must be open.
    sql(QStringLiteral("update c000045 set SITUACAO = 1, DATA = ? where CODIGO = '000001'"),
        {QDate(2026, 12, 18).startOfDay()});
    // Both registers move to the 18th, so the sale of the 17th is now from another day. 000001 is
    // open again, yet that does not help: the row would go to 000099, which is closed.
    sql(QStringLiteral("update c000045 set SITUACAO = 2, DATA = ? where CODIGO = '000099'"),
        {QDate(2026, 12, 18).startOfDay()});
    m_script.clear();
    m_script.answer(Button::No);
    EXPECT_FALSE(cancel().has_value());
    EXPECT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Esta venda não foi feita nesta data! Deseja continuar?"));
    EXPECT_EQ(m_script.calls()[0].defaultButton, Button::No);

    m_script.clear();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel().has_value());
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[1].text, CancellationWriter::generalCashClosedText());
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(counterRows(), "");

    sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '000099'"));
    m_script.clear();
    m_script.answer(Button::Yes);
    ASSERT_TRUE(cancel().has_value());
    EXPECT_EQ(counterRows(), "3|0|20|-20|000099|2026-12-18|1.01");
}

TEST_F(CancellationTest, AnInstalmentReceivedAfterTheClosingRefusesTheCancellation)
{
    sales::SaleDescriptor sale = header();
    sale.payments.subtotal = sale.payments.total = 100.0;
    sale.payments.dinheiro = 20.0;
    sale.payments.crediario = 80.0;
    sale.downPaymentKind = QStringLiteral("CARTEIRA");
    sale.instalments = {
        {1, QDate(2027, 1, 17), 40.0, QStringLiteral("000777/01"), QStringLiteral("CARTEIRA")},
        {2, QDate(2027, 2, 17), 40.0, QStringLiteral("000777/02"), QStringLiteral("CARTEIRA")}};
    sale.items << line("000030", "CANETA", 10, 10.0);
    write(sale);
    ASSERT_GE(
        value(QStringLiteral("select count(*) from c000049 where CODVENDA = '000777'")).toInt(),
        2);

    // The first instalment received at the counter after the closing.
    sql(QStringLiteral("update c000049 set VALOR_PAGO = 40, SITUACAO = 2 "
                       "where CODIGO = '000777/01'"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel().has_value());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, CancellationWriter::receivedInstalmentsText());
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(counterRows(), "");
    EXPECT_EQ(userLogEntries(QStringLiteral("Cancelou Venda Nr: 000777"), 3), 0);

    // Undoing the receipt is the sole change before the next attempt, which shows that the
    // received instalment alone caused the refusal.
    sql(QStringLiteral("update c000049 set VALOR_PAGO = 0, SITUACAO = 1 "
                       "where CODIGO = '000777/01'"));
    m_script.clear();
    ASSERT_TRUE(cancel().has_value());
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000049 where CODVENDA = '000777'")).toInt(),
        0);
}

// The invoice window, as the invoice engineer's will answer the Tag-100 contract.
class InvoiceWindow : public QDialog
{
public:
    InvoiceWindow(frame::Tfrmmodulo &modulo, bool cancels, QWidget *owner)
        : QDialog(owner)
        , m_modulo(modulo)
        , m_cancels(cancels)
    {
    }
    // Runs no event loop: it does at once what the user would do in the window. The result is
    // Accepted in both cases, so the caller can tell a cancelled invoice only by the flag in the
    // module.
    int exec() override
    {
        // Tag must be set before exec() is called. With another Tag, seen is empty and the test's
        // comparison fails, so one check covers both the Tag and the number.
        seen = property("Tag").toInt() == 100 ? m_modulo.NUMERO_CUPOM_FISCAL : QString();
        if (m_cancels)
            m_modulo.cancelou_venda_nf = true;
        return QDialog::Accepted;
    }
    static inline QString seen;

private:
    frame::Tfrmmodulo &m_modulo;
    bool m_cancels;
};

TEST_F(CancellationTest, ASaleWithAnInvoiceIsCancelledOnlyAfterItsInvoice)
{
    sales::SaleDescriptor sale = header();
    sale.payments.subtotal = sale.payments.total = sale.payments.dinheiro = 10.0;
    sale.items << line("000030", "CANETA", 1, 10.0);
    write(sale);
    sql(QStringLiteral(
        "update c000048 set NUMERO_CUPOM_FISCAL = '001234' where CODIGO = '000777'"));
    // Captured by reference in the factory below, so changing it later alters the next window
    // without registering it again.
    bool cancels = false;
    m_forms.add(SaleCancellation::invoiceWindow(), [this, &cancels](QWidget *owner) -> QDialog * {
        return new InvoiceWindow(*m_modulo, cancels, owner);
    });

    m_script.answer(Button::Yes);
    EXPECT_FALSE(cancel().has_value());
    EXPECT_EQ(InvoiceWindow::seen, QStringLiteral("001234"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Esta venda possui Nota fiscal!\nDeseja abrir a tela de Notas "
                             "Fiscais para seu cancelamento?"));
    EXPECT_EQ(situacao(), 1);

    cancels = true;
    m_script.clear();
    m_script.answer(Button::Yes);
    ASSERT_TRUE(cancel().has_value());
    // The flag is used up by the cancellation; left at true it would let the next sale through
    // without its questions.
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);

    // The invoice cancellation's own entry: admitted without a question, flag cleared after.
    sales::SaleDescriptor second = header(QStringLiteral("000779"));
    second.payments.subtotal = second.payments.total = second.payments.dinheiro = 10.0;
    write(second);
    // With permission refused, success shows that this entry does not depend on the authorisation.
    m_authorised = false;
    m_script.clear();
    m_modulo->cancelou_venda_nf = true;
    ASSERT_TRUE(cancel(QStringLiteral("000779")).has_value());
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);

    // Refused authorisation.
    sales::SaleDescriptor third = header(QStringLiteral("000780"));
    third.payments.subtotal = third.payments.total = third.payments.dinheiro = 10.0;
    write(third);
    // m_authorised is still false, but the flag was cleared by the call before, so this sale takes
    // the normal path and is refused.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(cancel(QStringLiteral("000780")).has_value());
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(situacao(QStringLiteral("000780")), 1);
}

} // namespace
} // namespace kd::testing
