// "Finalizar" (F5) of the quote window driven offscreen: the quote of 100,00 paid 50,00 in
// cash and three store-credit rows becomes exactly its sale, and a second F5 is refused; the
// sale then cancelled from the sales list leaves none of its rows.
#include "billingtest.h"

#include "platform/ui/modalrunner.h"
#include "quotes/billing/registerforms.h"
#include "quotes/tfrmorcamento.h"
#include "sales/list/tfrmnotas_venda.h"
#include "salesdocs/printing/tfrmvenda_nf.h"
#include "support/chequeform.h"
#include "support/failure.h"
#include "support/windowdriver.h"
#include "treasury/bank/tfrmcheque_avulso.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

// Wires the real Finalizar action into the form registry and opens the quote window on it, so a
// test goes the way a user's F5 does. The register's password question is replaced by a recorder,
// and message boxes go through m_script.
class FinalizarTest : public BillingTest
{
public:
    void SetUp() override
    {
        // Has to come first: the services below take m_modulo, which the base fixture provides.
        BillingTest::SetUp();
        quotes::billing::FinalizarServices s;
        s.modulo = m_modulo.get();
        s.forms = &m_forms;
        // Notes the function and level asked for, then answers with m_authorised, so a test can
        // check what was asked as well as the outcome.
        s.autenticaCaixa = [this](QWidget *, const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        s.clock = [] { return kNow; };
        quotes::billing::addFinalizar(m_forms, s);
        // Items of 50 and 50 against 50 in cash and 16.67 + 16.67 + 16.66 = 50 on credit; the last
        // instalment takes the odd cent.
        addQuote(QStringLiteral("000100"),
                 {{QStringLiteral("000123"), 5, 10}, {QStringLiteral("000124"), 2, 25}},
                 {{QStringLiteral("DINHEIRO"), 50, 0},
                  {QStringLiteral("CARTEIRA"), 16.67, 30},
                  {QStringLiteral("CARTEIRA"), 16.67, 60},
                  {QStringLiteral("CARTEIRA"), 16.66, 90}});
    }

    // Shares m_forms with SetUp, which is how the window reaches Finalizar. Its today is the
    // quote's date, not kNow, and the first test relies on quote 000100 being shown with no
    // search.
    std::unique_ptr<quotes::TfrmOrcamento> window()
    {
        quotes::QuoteServices s(*m_modulo);
        s.autentica = [](const QString &, int) { return true; };
        s.forms = &m_forms;
        s.today = [] { return kQuoteDate; };
        auto w = std::make_unique<quotes::TfrmOrcamento>(s, *m_services);
        w->show();
        return w;
    }

    // F5 of the browse mode, as the window's menu holds it.
    static void pressF5(quotes::TfrmOrcamento &w)
    {
        auto *finalizar = w.findChild<QAction *>(QStringLiteral("Finalizar1"));
        ASSERT_NE(finalizar, nullptr);
        ASSERT_EQ(finalizar->shortcut(), QKeySequence(Qt::Key_F5));
        finalizar->trigger();
    }
};

// Follows one quote through two presses of F5: the first must write every row without a message,
// the second must be refused and write nothing more.
TEST_F(FinalizarTest, F5BillsTheQuoteShownOnceAndShowsItsSale)
{
    auto w = window();
    ASSERT_EQ(w->draft().codigo, "000100");
    pressF5(*w);
    // A refusal would show up as a message, so an empty script means the billing went through. On
    // an empty list value(0) gives a default entry, so the failure text can be built without a
    // bounds problem.
    ASSERT_TRUE(m_script.calls().isEmpty()) << m_script.calls().value(0).text.toStdString();
    const QString sale
        = value(QStringLiteral("select CODVENDA from c000056 where CODIGO = '000100'")).toString();
    ASSERT_FALSE(sale.isEmpty());
    EXPECT_EQ(m_asked, QStringList{"Pedido de Venda/0"});

    // ENTRADA repeats the amount for money taken now and is 0 for the 50 on credit, which reached
    // no drawer yet.
    EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, ENTRADA, VALOR, CODCAIXA, DATA from c000044 "
                                  "order by CODIGO")),
              (QStringList{"3|50|50|000001|17/12/2026", "4|0|50|000001|17/12/2026"}));
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, DATA, MEIO_DINHEIRO, MEIO_CREDIARIO, "
                                  "MEIO_CHEQUEAP, NRVENDA, TOTAL, SUBTOTAL from c000048")),
              QStringList{sale + "|18/12/2026|50|50|0|" + sale + "|100|100"});
    EXPECT_EQ(rows(QStringLiteral("select CUPOM_ITEM, CODNOTA, NUMERONOTA, CODPRODUTO, QTDE, "
                                  "CFOP, MOVIMENTO from c000032 order by CUPOM_ITEM")),
              (QStringList{"001|" + sale + "|000100|000123|5|5403|2",
                           "002|" + sale + "|000100|000124|2|5403|2"}));
    // The down payment is settled, situation 2, and carries the last instalment's due date; the
    // three open ones are in situation 1 and fall due 30, 60 and 90 days after the quote's date.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, DOCUMENTO, VALOR_ORIGINAL, SITUACAO, "
                                  "DATA_EMISSAO, DATA_VENCIMENTO from c000049 order by CODIGO")),
              (QStringList{sale + "|ENTRADA|50|2|10/01/2023|10/04/2023",
                           "CR" + sale + "/01|CR" + sale + "/01|16.67|1|10/01/2023|09/02/2023",
                           "CR" + sale + "/02|CR" + sale + "/02|16.67|1|10/01/2023|11/03/2023",
                           "CR" + sale + "/03|CR" + sale + "/03|16.66|1|10/01/2023|10/04/2023"}));
    EXPECT_EQ(rows(QStringLiteral("select DATA_ULTIMACOMPRA from c000007 where CODIGO = "
                                  "'000007'")),
              QStringList{"18/12/2026"});
    // The window shows the quote again, with its sale.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("ecodvenda"))->text(), sale);

    // The answer must be queued before F5, since the message is asked while the action is still
    // running.
    m_script.answer(dialogs::Button::Ok);
    pressF5(*w);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Já Foi Gerado Venda Para Esse Orçamento!");
    EXPECT_EQ(m_script.calls()[0].title, "Atenção!");
    // Still one sale and two cash rows: the refusal came before any second write.
    EXPECT_EQ(count(QStringLiteral("c000048")), 1);
    EXPECT_EQ(count(QStringLiteral("c000044")), 2);
}

TEST_F(FinalizarTest, TheCashQuoteSaleCancelledFromTheSalesListLeavesNoneOfItsRows)
{
    // Update or insert with matching overwrites register 000099 if it is already there, so the
    // test doesn't depend on what the base fixture holds.
    sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                       "values ('000099', 'CAIXA GERAL', ?, 1) matching (CODIGO)"),
        {kNow.date().startOfDay()});
    // Reduces the plan to its first instalment and raises that to 100, so that the payment still
    // matches the items' total. Billing then writes a single receivable, the down payment.
    sql(QStringLiteral("delete from c000060 where PRESTACAO > 1"));
    sql(QStringLiteral("update c000060 set VALOR = 100"));
    // Billed directly, not through the window: this test is about what the sales list undoes.
    const quotes::billing::BillingOutcome billed = quotes::billing::QuoteSale(context()).bill(
        QStringLiteral("000100"));
    ASSERT_TRUE(billed.billed);
    ASSERT_EQ(count(QStringLiteral("c000049")), 1);

    sales::SalesListServices s(*m_modulo);
    s.autentica = [](const QString &, int) { return true; };
    s.forms = &m_forms;
    s.clock = [] { return QTime(16, 0); };
    sales::Tfrmnotas_venda list(s);
    list.abrir();
    ASSERT_TRUE(list.selectSale(billed.saleCode));
    // Dated by the workstation, not by the register's day: the list asks first.
    m_script.answer(dialogs::Button::Yes);
    list.bcancelarClick();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Esta venda não foi feita nesta data! Deseja continuar?");

    // The sale row itself stays, marked 2; it is the receivables and the stock movements that are
    // deleted.
    EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000048")).toInt(), 2);
    for (const char *table : {"c000049", "c000032"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QString::fromLatin1(table)), 0);
    }
    // The cash came back out of the drawer; the stock back on the shelf.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(VALOR) from c000044")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO "
                                          "= '000123'"))
                         .toDouble(),
                     50.0);
}

// Uses one quote twice: cancelling the number must leave it billable, and the second F5 proves
// that by billing it.
TEST_F(FinalizarTest, F5OnAQuoteToBeInvoicedAsksTheNumberAndCancelStopsIt)
{
    // This flag is what makes F5 take the invoice road and open the number dialog.
    sql(QStringLiteral("update c000056 set GERA_NF = 1"));
    auto w = window();
    ui::ModalRunner number;
    // The handler is set before F5 because the dialog is modal: pressF5 doesn't return until the
    // handler has closed it.
    number.whenShown<salesdocs::Tfrmvenda_nf>([](salesdocs::Tfrmvenda_nf &d) {
        EXPECT_EQ(d.enf()->text(), "000041");
        EXPECT_EQ(d.property("Tag").toInt(), 50);
        d.bcancelar()->click();
    });
    pressF5(*w);
    EXPECT_TRUE(number.called());
    // Cancelling is a quiet stop: no message, no sale, no invoice, and the counter still at 41, so
    // the number offered is not used up.
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_EQ(count(QStringLiteral("c000048")), 0);
    EXPECT_EQ(count(QStringLiteral("c000061")), 0);
    EXPECT_EQ(counterNf(), "41");

    number.whenShown<salesdocs::Tfrmvenda_nf>([](salesdocs::Tfrmvenda_nf &d) {
        // Typed without zeros, the number is stored as 000041, the same form as the proposal.
        // Using it moves the counter to 42.
        d.enf()->setText(QStringLiteral("41"));
        d.bok()->click();
    });
    pressF5(*w);
    EXPECT_TRUE(number.called());
    EXPECT_EQ(rows(QStringLiteral("select NUMERO, MODELO_NF from c000061")),
              QStringList{"000041|01"});
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("ecodnf"))->text(), "000041");
    EXPECT_EQ(counterNf(), "42");
}

// Checks what the cheque form is given when it opens, then rejects it.
TEST_F(FinalizarTest, PostDatedChequesAreTypedInOneChequeFormAfterTheCommit)
{
    sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1"));
    // Instalment 1 stays in cash; the other three become cheques, and their sum is the 50,00 the
    // form shows.
    sql(QStringLiteral("update c000060 set TIPO = 'CHEQUE PRÉ-DATADO' where PRESTACAO > 1"));
    m_forms.add(QStringLiteral("Tfrmcheque_avulso"), [this](QWidget *owner) -> QDialog * {
        return new bank::Tfrmcheque_avulso(*m_modulo, owner);
    });
    auto w = window();
    ui::ModalRunner cheques;
    QStringList seen;
    cheques.whenShown<bank::Tfrmcheque_avulso>([&](bank::Tfrmcheque_avulso &f) {
        // Values are collected inside the handler because the form is gone afterwards. The count
        // of 1 shows that the sale row is already written when the form opens, and the code in
        // cheque_coddocumento ties the cheques to it.
        seen << f.rsoma()->text() << m_modulo->cheque_coddocumento
             << QString::number(count(QStringLiteral("c000048")));
        f.reject();
    });
    pressF5(*w);
    EXPECT_TRUE(cheques.called());
    // The quote still has its sale after the form was rejected, so giving up on the cheques
    // doesn't undo the billing.
    const QString sale
        = value(QStringLiteral("select CODVENDA from c000056 where CODIGO = '000100'")).toString();
    EXPECT_EQ(seen, (QStringList{"50,00", sale, "1"}));
}

// The post-dated cheques typed in their form are written in the billing's unit of work:
// beside the sale, or neither when the cheques' own write is refused.
class FinalizarChequesTest : public FinalizarTest
{
public:
    void SetUp() override
    {
        // The base SetUp inserts the quote whose instalments are changed below; run earlier, the
        // update would find no rows to change.
        FinalizarTest::SetUp();
        sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1"));
        sql(QStringLiteral("update c000060 set TIPO = 'CHEQUE PRÉ-DATADO' where PRESTACAO > 1"));
        addChequeForm(m_forms, *m_modulo);
    }

    // F5 with two cheques typed in the form it opens.
    void billWithTwoCheques()
    {
        auto w = window();
        ui::ModalRunner cheques;
        cheques.whenShown<bank::Tfrmcheque_avulso>([](bank::Tfrmcheque_avulso &f) {
            typeCheques(f, {{QStringLiteral("25,00"), QStringLiteral("16012027")},
                            {QStringLiteral("25,00"), QStringLiteral("16022027")}});
        });
        pressF5(*w);
        EXPECT_TRUE(cheques.called());
    }
    // Null becomes an empty string and padding is trimmed, so an open quote compares equal to "".
    QString saleOfTheQuote()
    {
        return value(QStringLiteral("select coalesce(CODVENDA, '') from c000056 where CODIGO = "
                                    "'000100'"))
            .toString()
            .trimmed();
    }
};

TEST_F(FinalizarChequesTest, TheChequesAreWrittenWithTheSale)
{
    billWithTwoCheques();
    const QString sale = saleOfTheQuote();
    ASSERT_FALSE(sale.isEmpty());
    // Read from the sale, so the check is that cheque and sale agree on the customer, whatever
    // code the fixture uses.
    const QString customer = value(
                                 QStringLiteral("select CODCLIENTE from c000048 where CODIGO = ?"),
                                 {sale})
                                 .toString();
    EXPECT_EQ(rows(QStringLiteral("select CODCLIENTE, CODVENDA, VALOR, VENCIMENTO, SITUACAO "
                                  "from c000040 order by VENCIMENTO")),
              (QStringList{customer + "|" + sale + "|25|16/01/2027|1",
                           customer + "|" + sale + "|25|16/02/2027|1"}));
}

TEST_F(FinalizarChequesTest, AChequeRefusedLeavesNoSaleAndTheQuoteOpen)
{
    // Makes the write to the cheque table fail with this text. It comes after the sale's rows in
    // the billing, so the zero counts below show those rows being rolled back.
    failOn(m_modulo->Conexao, QStringLiteral("c000040"), QStringLiteral("cheque recusado"));
    // Queued ahead for the error message that the refused write brings up.
    m_script.answer(dialogs::Button::Ok);
    billWithTwoCheques();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("cheque recusado")));
    EXPECT_EQ(saleOfTheQuote(), "");
    EXPECT_EQ(written(), (QStringList{"c000044=0", "c000048=0", "c000032=0", "c000049=0",
                                      "c000061=0", "c000062=0", "c000130=0"}));
    // Counted separately because the list from written() doesn't include the cheque table.
    EXPECT_EQ(count(QStringLiteral("c000040")), 0);
}

} // namespace
} // namespace kd::testing
