// The billing options offscreen: F11 refuses a sold quote and stays, F11 bills the simple sale
// and prints the roll receipt when quotes print at once, F12 bills the NF-e invoice after the
// nature, and neither "Cancelar" on the nature nor closing the window bills anything.
#include "invoicing/entry/tfrmopnatureza.h"
#include "platform/ui/modalrunner.h"
#include "printtest.h"
#include "quotes/printing/tfrmopfaturar.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::printing::TfrmOpFaturar;

// What written() gives when no billing table has a row. Lists compare by position, so the order
// here must be the one written() uses.
const QStringList kNothing{"c000044=0", "c000048=0", "c000032=0", "c000049=0",
                           "c000061=0", "c000062=0", "c000130=0"};

class OpFaturarTest : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The NF-e road asks for the nature through the form registry, so its window is registered
        // here beside those PrintTest adds.
        m_forms.add(QStringLiteral("TfrmOpNatureza"), [this](QWidget *owner) -> QDialog * {
            return new invoicing::TfrmOpNatureza(*m_modulo, owner);
        });
        // 5 x 10 + 2 x 25 = 100, covered by the single cash payment.
        addQuote(QStringLiteral("000100"),
                 {{QStringLiteral("000123"), 5, 10}, {QStringLiteral("000124"), 2, 25}},
                 {{QStringLiteral("DINHEIRO"), 100, 0}});
    }
    std::unique_ptr<TfrmOpFaturar> window()
    {
        auto w = std::make_unique<TfrmOpFaturar>(m_print, QStringLiteral("000100"));
        w->show();
        return w;
    }
    // Triggers the action by its object name. The slots run before trigger() returns, so answers
    // and modal handlers must be set up before the call. A missing action is recorded as a failure
    // but ends only this helper, not the test.
    static void press(TfrmOpFaturar &w, const char *action)
    {
        auto *a = w.findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
};

TEST_F(OpFaturarTest, F11OnASoldQuoteOnlySaysSoAndStays)
{
    sql(QStringLiteral("update c000056 set CODVENDA = '000999'"));
    // Printing at once is on, so the empty printout below is due to the refusal and not to the
    // setting.
    m_modulo->imprimir_orcamento_auto = 1;
    auto w = window();
    m_script.answer(dialogs::Button::Ok);
    press(*w, "VendaSimples1");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).title, "Atenção");
    EXPECT_EQ(m_script.calls().at(0).text, "Já foi gerado venda para este orçamento");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(written(), kNothing);
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(OpFaturarTest, F11BillsTheSaleAndPrintsTheRollWhenQuotesPrintAtOnce)
{
    for (const int automatic : {1, 0}) {
        SCOPED_TRACE(automatic);
        // The first round leaves its sale code on the quote; without this reset the second would
        // be refused as already sold.
        sql(QStringLiteral("update c000056 set CODVENDA = null"));
        // Each round must see only its own output; printed() gives an empty result when the file
        // does not exist.
        QFile::remove(m_printer);
        m_modulo->imprimir_orcamento_auto = automatic;
        auto w = window();
        press(*w, "VendaSimples1");
        EXPECT_FALSE(w->isVisible());
        // The state begins with the bar while the quote has no sale code, so another first
        // character means it was billed.
        EXPECT_FALSE(quoteState(QStringLiteral("000100")).startsWith(u'|'));
        EXPECT_EQ(printed().contains("O R C A M E N T O"), automatic == 1);
    }
    // One row for each of the two rounds: the setting changes the printing, not the billing. A
    // simple sale writes no invoice.
    EXPECT_EQ(count(QStringLiteral("c000048")), 2);
    EXPECT_EQ(count(QStringLiteral("c000061")), 0);
}

TEST_F(OpFaturarTest, F12BillsTheNfeInvoiceWithTheNaturePicked)
{
    auto w = window();
    ui::ModalRunner nature;
    // The nature window opens inside press(), so its handler has to be in place first.
    nature.whenShown<invoicing::TfrmOpNatureza>(
        [](invoicing::TfrmOpNatureza &n) { n.choose(QStringLiteral("venda")); });
    press(*w, "NotaFiscal1");
    EXPECT_TRUE(nature.called());
    // The whole list is compared, so a second invoice would fail too. Model 55 is the NF-e.
    EXPECT_EQ(rows(QStringLiteral("select NUMERO, MODELO_NF, NFE_SITUACAO from c000061")),
              QStringList{"000041|55|3"});
    EXPECT_EQ(count(QStringLiteral("c000062")), 2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(OpFaturarTest, NeitherCancelarOnTheNatureNorTheSystemMenuBillsAnything)
{
    {
        auto w = window();
        ui::ModalRunner nature;
        nature.whenShown<invoicing::TfrmOpNatureza>(
            [](invoicing::TfrmOpNatureza &n) { n.cancel(); });
        // Cancelling the nature also closes the options window, which does not stay open for
        // another choice.
        press(*w, "NotaFiscal1");
        EXPECT_TRUE(nature.called());
        EXPECT_FALSE(w->isVisible());
    }
    {
        auto w = window();
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    // Checked after both blocks, so it covers the cancelled nature and the closed window together.
    EXPECT_EQ(written(), kNothing);
    EXPECT_EQ(quoteState(QStringLiteral("000100")), "|");
}

TEST_F(OpFaturarTest, FuncoesOfTheQuoteWindowOpensTheOptionsAndShowsTheSale)
{
    m_modulo->imprimir_orcamento_auto = 0;
    auto q = quoteWindow();
    ui::ModalRunner options;
    // funcoes() returns only after the options window is done, so the handler that presses F11 is
    // set before it.
    options.whenShown<TfrmOpFaturar>([](TfrmOpFaturar &w) { press(w, "VendaSimples1"); });
    q->funcoes();
    EXPECT_TRUE(options.called());
    const QString sale = value(QStringLiteral("select CODVENDA from c000056")).toString();
    EXPECT_FALSE(sale.isEmpty());
    // The quote window must show the code the billing stored without being reopened.
    EXPECT_EQ(q->findChild<QLineEdit *>(QStringLiteral("ecodvenda"))->text(), sale);
}

TEST_F(OpFaturarTest, TheWalkInCustomerGetsTheSpecialBlock)
{
    // The quote keeps the code S/CLIE while the name becomes the special one; address and CPF stay
    // empty.
    sql(QStringLiteral("update c000056 set CODCLIENTE = 'S/CLIE'"));
    auto w = window();
    EXPECT_EQ(w->customer().nome, "CLIENTE ESPECIAL");
    EXPECT_EQ(w->customer().codigo, "S/CLIE");
    EXPECT_TRUE(w->customer().endereco.isEmpty());
    EXPECT_TRUE(w->customer().cpf.isEmpty());
}

} // namespace
} // namespace kd::testing
