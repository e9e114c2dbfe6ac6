// What a quote billing refuses (the checks in their order and texts, nothing written), a
// failure at any point of its unit of work (nothing stays, the quote stays open and the invoice
// counter where it was), the register of the user's own, lots, services of the fiscal-coupon
// road and the treasury forms after the commit.
#include "billingtest.h"

#include "platform/db/error.h"
#include "platform/text/money.h"
#include "quotes/billing/quoteinvoice.h"
#include "support/catalogue_template.h"
#include "treasury/bank/chequeportfolio.h"

#include <gtest/gtest.h>

#include <functional>

namespace kd::testing {
namespace {

using quotes::billing::BillingContext;
using quotes::billing::BillingOutcome;
using namespace quotes::billing;

// Must keep the tables and order of written(), as the two lists are compared whole.
const QStringList kNothing{"c000044=0", "c000048=0", "c000032=0", "c000049=0",
                           "c000061=0", "c000062=0", "c000130=0"};

// The five ways of billing a quote, so that one test body can run over all of them.
enum class Road { Sale, SaleInvoice, Nfe, Return, Coupon };

// Bills the quote on the given road with a new object each time. The return takes its invoice
// number as an argument, 000041 here to follow the fixture's counter, and no remarks. Coupon
// leaves the switch and is billed after it, so every path returns a value.
BillingOutcome billOn(Road road, const BillingContext &c, const QString &quote)
{
    switch (road) {
    case Road::Sale:
        return QuoteSale(c).bill(quote);
    case Road::SaleInvoice:
        return QuoteSaleWithInvoice(c).bill(quote);
    case Road::Nfe:
        return QuoteNfeInvoice(c).bill(quote);
    case Road::Return:
        return QuoteReturnInvoice(c).bill(quote, QStringLiteral("000041"), {});
    case Road::Coupon:
        break;
    }
    return QuoteCouponSale(c).bill(quote);
}

// Two units at 10 paid by 20 in cash on the day of the quote, always under the code 000100 that
// the tests then bill. An empty list of payments leaves the quote without payment rows.
void addPlainQuote(BillingTest &t, const QList<QPay> &pays = {{QStringLiteral("DINHEIRO"), 20, 0}})
{
    t.addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}}, pays);
}

// One refusal: the road to bill on, the setup that breaks a condition, and the exact title and
// text expected. The setup gets the fixture as an argument because it runs inside the test, once
// the database exists.
struct RefusalCase
{
    const char *name;
    Road road;
    std::function<void(BillingTest &)> setup;
    QString title, text;
    QString quoteAfter; // CODVENDA|CODNF
};

// Googletest finds this by its name and prints the case's name in failures, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusalsTest : public BillingTest, public ::testing::WithParamInterface<RefusalCase>
{};

// Each setup starts from a quote that could be billed and spoils one thing, so the text names the
// check that fired. The titles are compared exactly, and "Atenção" and "Atenção!" are different
// titles.
const RefusalCase kRefusals[] = {
    {"SoldQuoteOnTheSale", Road::Sale,
     [](BillingTest &t) {
         addPlainQuote(t);
         // The update has no condition, which is enough because the quote just added is the only
         // one; it has to come after addPlainQuote to find a row.
         t.exec(QStringLiteral("update c000056 set CODVENDA = '000009'"));
     },
     "Atenção!", "Já Foi Gerado Venda Para Esse Orçamento!", "000009|"},
    {"InvoicedQuoteOnTheSale", Road::Sale,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000056 set CODNF = '000001'"));
     },
     "Atenção!", "Já Foi Gerado Nota Fiscal Para Esse Orçamento!", "|000001"},
    {"SoldQuoteOnTheInvoiceRoad", Road::SaleInvoice,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000056 set CODVENDA = '000009'"));
     },
     "Atenção!", "Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!", "000009|"},
    // Sold by "Venda Simples" or "Finalizar": the goods are not invoiced a second time.
    {"SoldQuoteOnTheNfeRoad", Road::Nfe,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000056 set CODVENDA = '000009'"));
     },
     "Atenção!", "Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!", "000009|"},
    {"InvoicedQuoteOnTheReturnRoad", Road::Return,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000056 set CODNF = '000001'"));
     },
     "Atenção!", "Já Foi Emitido Uma Nota Fiscal Para Esse Orçamento!", "|000001"},
    {"NoPaymentRows", Road::Sale, [](BillingTest &t) { addPlainQuote(t, {}); }, "Atenção!",
     " Defina as Formas de Pagamento!", "|"},
    {"OneEmptyKindAmongThree", Road::Nfe,
     [](BillingTest &t) {
         // The three rows still add up to the quote's 20, so only the empty kind can be the reason
         // for the refusal, and the text counts just that one.
         addPlainQuote(t, {{QStringLiteral("DINHEIRO"), 10, 0},
                           {QString(), 5, 30},
                           {QStringLiteral("CARTEIRA"), 5, 60}});
     },
     "Atenção!", "Existe 1 Formas de Pagamento Inválida!", "|"},
    {"AKindOutsideTheSevenTexts", Road::Coupon,
     [](BillingTest &t) {
         // Both rows are counted: PIX is not among the accepted kinds, and "Dinheiro" differs from
         // the accepted DINHEIRO only in case, so the comparison is case-sensitive.
         addPlainQuote(t, {{QStringLiteral("PIX"), 10, 0}, {QStringLiteral("Dinheiro"), 10, 0}});
     },
     "Atenção!", "Existe 2 Formas de Pagamento Inválida!", "|"},
    {"RegisterLogInRefused", Road::Sale,
     [](BillingTest &t) {
         addPlainQuote(t);
         // The log-in callback of the context reads this flag when the billing asks for the
         // register.
         t.m_authorised = false;
     },
     "Aviso", "Não autorizado!", "|"},
    {"RegisterClosed", Road::Return,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000045 set SITUACAO = 2"));
     },
     "Atenção", "Este caixa está fechado! Favor verificar...", "|"},
    {"PartsRegister", Road::Sale,
     [](BillingTest &t) {
         addPlainQuote(t);
         t.exec(QStringLiteral("update c000001 set CADASTRO_PRODUTO = 'PECAS'"));
     },
     "Atenção!", productRegisterText(), "|"},
    {"ServicesOnAnNfe", Road::Nfe,
     [](BillingTest &t) {
         // The unit OS is what marks the second line as a service. The first line is an ordinary
         // product, so a single service among products is enough to refuse the NF-e.
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 1, 10},
                     {QStringLiteral("000900"), 1, 10, 0, QStringLiteral("060"), 0,
                      QStringLiteral("OS")}},
                    {{QStringLiteral("DINHEIRO"), 20, 0}});
     },
     "Atenção!", servicesOnNfeText(), "|"},
    {"UserWithoutADefaultRegister", Road::Coupon,
     [](BillingTest &t) {
         addPlainQuote(t);
         // With this switch on, the register comes from the user's own record, which the next
         // statement empties for all users.
         t.exec(QStringLiteral("update c000001 set USA_CAIXA_PADRAO_USUARIO = 1"));
         t.exec(QStringLiteral("update c000003 set COD_CAIXA = null"));
     },
     "Atenção", "Voce não possui um caixa padrão! Favor verificar com o Administrador!", "|"},
};

TEST_P(RefusalsTest, WritesNothingAndSaysWhy)
{
    const RefusalCase &c = GetParam();
    // The setup runs before the context is taken and the quote billed, so the billing meets the
    // spoiled state from the start.
    c.setup(*this);
    const BillingOutcome outcome = billOn(c.road, context(), QStringLiteral("000100"));
    EXPECT_FALSE(outcome.billed);
    // The lines below dereference the refusal, so its absence has to end the test here.
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(outcome.refusal->title, c.title);
    EXPECT_EQ(outcome.refusal->text, c.text);
    EXPECT_EQ(written(), kNothing);
    // The quote must be as the setup left it: still marked where it was sold or invoiced before,
    // and open in the other cases.
    EXPECT_EQ(quoteState(QStringLiteral("000100")), c.quoteAfter);
    EXPECT_EQ(counterNf(), "41");
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Checks, RefusalsTest, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

class FaultsTest : public BillingTest, public ::testing::WithParamInterface<Road>
{};

// A failure anywhere inside the unit of work, the last write included: nothing of the
// billing stays and the quote can be billed afterwards.
TEST_P(FaultsTest, AFailureAnywhereLeavesNothing)
{
    const Road road = GetParam();
    // One quote serves all five failures and the final billing, so anything a failed attempt left
    // on it would show in the next round.
    addPlainQuote(*this);
    for (const char *point : {"first", "CashRows", "SaleRow", "Movements", "last"}) {
        SCOPED_TRACE(point);
        BillingContext c = context();
        // Accepts the proposed number as it stands, so that the roads which ask for one get as far
        // as the failure point.
        c.invoiceNumber = [](const QString &p) -> std::optional<QString> { return p; };
        // The billing calls the hook with the name of each point it reaches. Throwing there
        // imitates a database error at that moment, and the message must come back as the
        // refusal's text instead of an exception leaving bill.
        c.hook = [point](const QString &at) {
            if (at == QLatin1String(point))
                throw db::Error(QStringLiteral("disco cheio"));
        };
        const BillingOutcome outcome = billOn(road, c, QStringLiteral("000100"));
        EXPECT_FALSE(outcome.billed);
        ASSERT_TRUE(outcome.refusal);
        EXPECT_EQ(outcome.refusal->text, "disco cheio");
        EXPECT_EQ(written(), kNothing);
        EXPECT_EQ(quoteState(QStringLiteral("000100")), "|");
        EXPECT_EQ(counterNf(), "41");
        // The stock of 000123 starts at 50 and the quote moves 2 units, so a movement that was not
        // undone would show as another figure.
        EXPECT_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = "
                                       "'000123'"))
                      .toDouble(),
                  50.0);
    }
    // A new context without the throwing hook: the same quote must now go through, which proves
    // that the failures left it open.
    BillingContext c = context();
    c.invoiceNumber = [](const QString &p) -> std::optional<QString> { return p; };
    EXPECT_TRUE(billOn(road, c, QStringLiteral("000100")).billed);
}

// Every road goes through the same five points, so a new road has to announce them all to be added
// here.
INSTANTIATE_TEST_SUITE_P(Roads, FaultsTest,
                         ::testing::Values(Road::Sale, Road::SaleInvoice, Road::Nfe, Road::Return,
                                           Road::Coupon));

TEST_F(BillingTest, TheNumberDialogCancelledStopsTheInvoiceRoad)
{
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}},
             {{QStringLiteral("DINHEIRO"), 20, 0}}, 0, 0, 1);
    BillingContext c = context();
    QStringList proposed;
    // An empty optional is how the dialog reports that it was cancelled. The proposal is recorded
    // first, to check what the clerk was offered.
    c.invoiceNumber = [&](const QString &p) -> std::optional<QString> {
        proposed << p;
        return std::nullopt;
    };
    const BillingOutcome outcome = QuoteSaleWithInvoice(c).bill(QStringLiteral("000100"));
    EXPECT_FALSE(outcome.billed);
    // Cancelling is not a refusal: neither billed nor refusal is set, so there is no message to
    // show.
    EXPECT_FALSE(outcome.refusal);
    // The counter holds 41 and the proposal is filled with zeros to six digits; cancelling leaves
    // the counter where it was.
    EXPECT_EQ(proposed, QStringList{"000041"});
    EXPECT_EQ(written(), kNothing);
    EXPECT_EQ(counterNf(), "41");
}

TEST_F(BillingTest, ANumberHeldByAnotherInvoiceIsRefused)
{
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}},
             {{QStringLiteral("DINHEIRO"), 20, 0}});
    sql(QStringLiteral(
        "insert into c000061 (CODIGO, NUMERO, CODFILIAL, MODELO_NF, SERIE_NF, "
        "SITUACAO, INDPRES) values ('000900', '000120', '000001', '01', '1', 1, 1)"));
    // The number is passed as 120 while the stored one is 000120. The refusal names the six-digit
    // form, so the number is completed before it is compared.
    const BillingOutcome outcome = QuoteReturnInvoice(context()).bill(QStringLiteral("000100"),
                                                                      QStringLiteral("120"), {});
    EXPECT_FALSE(outcome.billed);
    ASSERT_TRUE(outcome.refusal);
    EXPECT_TRUE(outcome.refusal->text.contains(QStringLiteral("000120")));
    // The one row is the invoice inserted above, so the refused return added none.
    EXPECT_EQ(count(QStringLiteral("c000061")), 1);
    EXPECT_EQ(quoteState(QStringLiteral("000100")), "|");
}

TEST_F(BillingTest, TheDefaultRegisterIsTheUsersOwn)
{
    // The shared dataset stands on register 000001; the user works on 000002.
    sql(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
                       "('000002', 'CAIXA 2', ?, 1)"),
        {kCashDate.startOfDay()});
    // From here on the register comes from the user's record, where the next statement puts
    // 000002.
    sql(QStringLiteral("update c000001 set USA_CAIXA_PADRAO_USUARIO = 1"));
    sql(QStringLiteral("update or insert into c000003 (CODIGO, USUARIO, COD_CAIXA) values (?, "
                       "'CAIXA', '000002') matching (CODIGO)"),
        {m_modulo->codigo_usuario});
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}},
             {{QStringLiteral("DINHEIRO"), 20, 0}});
    const BillingOutcome outcome = QuoteCouponSale(context()).bill(QStringLiteral("000100"));
    ASSERT_TRUE(outcome.billed);
    // The user's own register is taken without a log-in, so the recorder stays empty.
    EXPECT_TRUE(m_asked.isEmpty());
    // Both the cash row and the sale must carry 000002; 000001 here would mean that the shared
    // dataset was used after all.
    EXPECT_EQ(rows(QStringLiteral("select CODCAIXA from c000044")), QStringList{"000002"});
    EXPECT_EQ(rows(QStringLiteral("select CODCAIXA from c000048")), QStringList{"000002"});
}

TEST_F(BillingTest, ALotItemMovesItsOwnLotUnrounded)
{
    product(QStringLiteral("000125"), QStringLiteral("TINTA"))
        .set(QStringLiteral("USA_LOTE"), 1)
        .set(QStringLiteral("UNIDADE"), QStringLiteral("L"))
        .insert(db());
    // Two lots of the same product with equal stock: only the one named on the item may change, so
    // taking the wrong lot shows at once.
    for (const auto &[code, lot] : {std::pair{"000001", "L1"}, {"000002", "L2"}})
        sql(QStringLiteral("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values "
                           "(?, '000125', ?, 10)"),
            {QString::fromLatin1(code), QString::fromLatin1(lot)});
    // The lot is the last argument of QItem, which is why the earlier ones are spelled out. The
    // line is 2.5 at 4, so the payment is 10.
    addQuote(QStringLiteral("000100"),
             {{QStringLiteral("000125"), 2.5, 4, 0, QStringLiteral("060"), 18, QStringLiteral("L"),
               0, QString(), QStringLiteral("L2")}},
             {{QStringLiteral("DINHEIRO"), 10, 0}});
    const BillingOutcome outcome = QuoteSale(context()).bill(QStringLiteral("000100"));
    ASSERT_TRUE(outcome.billed);
    EXPECT_EQ(rows(QStringLiteral("select CODPRODUTO, LOTE, CODORCAMENTO, QTDE, CODVENDA from "
                                  "c000130")),
              QStringList{"000125|L2|000100|2.5|" + outcome.saleCode});
    // 10 less 2.5 leaves 7.5; a quantity rounded to whole units would leave 7 or 8.
    EXPECT_EQ(rows(QStringLiteral("select LOTE, ESTOQUE from c000131 order by LOTE")),
              (QStringList{"L1|10", "L2|7.5"}));
    EXPECT_EQ(rows(QStringLiteral("select LOTE_FABRICACAO, UNIDADE from c000032")),
              QStringList{"L2|L"});
}

TEST_F(BillingTest, ACouponSaleServiceIsOneRowThatMovesNoStock)
{
    // 000123 is a product and, by another sequence, a service code too.
    sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000123', "
                       "'INSTALACAO', 30)"));
    // The same code appears as a service, marked by the unit OS, and as a product. The line
    // between them has a code that belongs to neither, and the payment of 45 covers all three.
    addQuote(QStringLiteral("000100"),
             {{QStringLiteral("000123"), 1, 30, 0, QString(), 0, QStringLiteral("OS")},
              {QStringLiteral("000777"), 1, 5},
              {QStringLiteral("000123"), 1, 10}},
             {{QStringLiteral("DINHEIRO"), 45, 0}});
    ASSERT_TRUE(QuoteCouponSale(context()).bill(QStringLiteral("000100")).billed);
    // The unknown line writes nothing but keeps its place, so the numbers go from 001 to 003. The
    // service gets movement 99 with no tax and no stock. The product's PIS is 1.65% of 10, or
    // 0.165, rounded to 0.17.
    EXPECT_EQ(rows(QStringLiteral("select CUPOM_ITEM, MOVIMENTO, UNIDADE, ALIQUOTA, "
                                  "coalesce(CST, ''), coalesce(CODBARRA, ''), PIS, "
                                  "MOVIMENTO_ESTOQUE from c000032 order by CUPOM_ITEM")),
              (QStringList{"001|99|OS|0|||0|0", "003|2|UN|18|060|7891000000017|0.17|-1"}));
    // 50 less the one product sold; 48 would mean that the service with the same code had moved
    // stock too.
    EXPECT_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = "
                                   "'000123'"))
                  .toDouble(),
              49.0);
}

TEST_F(BillingTest, TheTreasuryFormsOpenOnceEachAfterTheCommit)
{
    sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1, VENDA_CADASTRO_CARTAO = 1"));
    // Two cheques and two kinds of card add up to the 100 of the quote: 30 + 20 + 30 + 20.
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 10, 10}},
             {{QStringLiteral("CHEQUE PRÉ-DATADO"), 30, 30},
              {QStringLiteral("CHEQUE PRÉ-DATADO"), 20, 60},
              {QStringLiteral("CARTÃO DE CRÉDITO"), 30, 0},
              {QStringLiteral("CARTÃO DE DÉBITO"), 20, 0}},
             0, 0, 1);
    BillingContext c = context();
    c.invoiceNumber = [](const QString &p) -> std::optional<QString> { return p; };
    QStringList committedAtOpening;
    // Keeps the fixture's recorder, so that the replacement below can count the sales first and
    // then pass the form on to it.
    auto opened = c.openForm;
    c.openForm = [&](const AfterCommitForm &f) {
        committedAtOpening << QString::number(count(QStringLiteral("c000048")));
        opened(f);
    };
    const BillingOutcome outcome = QuoteSaleWithInvoice(c).bill(QStringLiteral("000100"));
    ASSERT_TRUE(outcome.billed);
    const QString s = outcome.saleCode;
    // The two cheques share one form with their sum, 30 + 20 = 50, while each kind of card gets
    // its own.
    EXPECT_EQ(m_forms_opened, (QStringList{"cheque:50:" + s, "card:30:" + s, "card:20:" + s}));
    // The sale row is already in the table when each of the three forms opens.
    EXPECT_EQ(committedAtOpening, (QStringList{"1", "1", "1"}));

    // The plain sale opens no card form.
    m_forms_opened.clear();
    addQuote(QStringLiteral("000101"), {{QStringLiteral("000123"), 1, 10}},
             {{QStringLiteral("CARTÃO DE CRÉDITO"), 10, 0}});
    ASSERT_TRUE(QuoteSale(context()).bill(QStringLiteral("000101")).billed);
    EXPECT_TRUE(m_forms_opened.isEmpty());
}

// The cheques the form holds are written in the billing's unit of work: a failure after them
// leaves neither them nor the sale, and the next billing writes both.
TEST_F(BillingTest, TheHeldChequesGoWithTheSaleOrNotAtAll)
{
    sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1"));
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}},
             {{QStringLiteral("CHEQUE PRÉ-DATADO"), 20, 30}});
    // The failing round has to come first: it leaves the quote open for the second, whereas a
    // billed quote would be refused.
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failing after the cheques" : "written");
        BillingContext c = context();
        // Stands in for the cheque form: it writes nothing itself and only leaves the cheque in
        // the list the billing lent it. The sale code and the sum come from the form's data, so
        // the cheque matches the sale being written.
        c.openForm = [](const AfterCommitForm &f) {
            ASSERT_NE(f.held, nullptr);
            bank::Cheque cheque;
            // Both rounds use the same code, which works because the first one leaves no cheque
            // behind.
            cheque.code = QStringLiteral("000901");
            cheque.customer = f.customer;
            cheque.document = f.sale;
            cheque.value = f.soma;
            cheque.due = QDate(2027, 1, 20);
            *f.held = {cheque};
        };
        if (failing)
            c.hook = [](const QString &at) {
                // The last point comes after the cheques are written, so this failure must undo
                // them together with the sale.
                if (at == QLatin1String("last"))
                    throw db::Error(QStringLiteral("disco cheio"));
            };
        const BillingOutcome outcome = QuoteSale(c).bill(QStringLiteral("000100"));
        EXPECT_EQ(outcome.billed, !failing);
        // The cheque carries the new sale's code and the full 20 of the quote; after the failure
        // the table is empty.
        EXPECT_EQ(rows(QStringLiteral("select CODVENDA, VALOR, SITUACAO from c000040")),
                  failing ? QStringList{} : QStringList{outcome.saleCode + "|20|1"});
        EXPECT_EQ(count(QStringLiteral("c000048")), failing ? 0 : 1);
    }
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST(QuoteInvoiceMoneyTest, SharesGoInCentsWithTheRemainderOnTheLast)
{
    struct Case
    {
        QList<double> bases;
        double d;
        QList<double> shares;
    };
    // With 20 over 140 and 50, the first share is 14.7368, cut to 14.73 and not rounded to 14.74,
    // and the last takes the remaining 5.27. A discount of zero or less gives zeros, and so do
    // bases that add up to zero, which would otherwise mean a division by zero.
    for (const Case &c : {Case{{150, 50}, 20, {15, 5}},
                          {{140, 50}, 20, {14.73, 5.27}},
                          {{10, 10, 10}, 10, {3.33, 3.33, 3.34}},
                          {{100, 0}, 0, {0, 0}},
                          {{100, 50}, -5, {0, 0}},
                          {{0, 0}, 10, {0, 0}}}) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(quotes::billing::discountShares(c.bases, c.d), c.shares);
    }
    // R$ 1,00 over 150 equal items: shares of 0,00 and 0,01, none negative, summing to 1,00.
    const QList<double> shares = quotes::billing::discountShares(QList<double>(150, 10.0), 1.0);
    // Each exact share is about 0.0067. Rounding every one up to 0.01 would reach 1.49 before the
    // last item and leave it -0.49; cutting every one to zero would load the whole 1.00 on it. The
    // sum is kept in Money so that 150 additions of doubles do not drift.
    text::Money sum;
    for (double share : shares) {
        EXPECT_TRUE(share == 0.0 || share == 0.01) << share;
        sum += text::Money(share);
    }
    EXPECT_EQ(sum, text::Money::fromCents(100));
}

TEST(QuoteInvoiceMoneyTest,
     AnIncreaseAboveTheDiscountGoesToOtherExpensesAndTheLinesPrintBeforeShares)
{
    // The draft is built from plain values with no database, so the arithmetic is tested by
    // itself.
    quotes::billing::InvoiceInput in;
    in.quote.subtotal = 200;
    in.quote.acrescimo = 30;
    in.quote.desconto = 10;
    in.quote.total = 220;
    quotes::QuoteItem a;
    a.codproduto = QStringLiteral("000123");
    a.qtde = 10;
    a.unitario = 15;
    a.total = 150;
    a.cst = QStringLiteral("000");
    quotes::QuoteItem b = a;
    b.qtde = 1;
    b.unitario = 50;
    b.total = 50;
    in.quote.items = {a, b};
    // One empty product record for each of the two items.
    in.products = {{}, {}};
    const quotes::billing::InvoiceDraft raised = quotes::billing::buildInvoice(in);
    // The increase of 30 less the discount of 10 leaves 20 of other expenses and no discount, and
    // 200 of products plus 20 make the total of 220.
    EXPECT_EQ(raised.header.value("OUTRAS_DESPESAS").toDouble(), 20.0);
    EXPECT_EQ(raised.header.value("DESCONTO").toDouble(), 0.0);
    EXPECT_EQ(raised.header.value("VALOR_PRODUTOS").toDouble(), 200.0);
    EXPECT_EQ(raised.header.value("TOTAL_NOTA").toDouble(), 220.0);

    // The same input turned into a plain discount: 200 less 20 is 180.
    in.quote.acrescimo = 0;
    in.quote.desconto = 20;
    in.quote.total = 180;
    const quotes::billing::InvoiceDraft discounted = quotes::billing::buildInvoice(in);
    const QList<QVariantMap> lines = quotes::billing::invoiceLines(discounted, 20);
    ASSERT_EQ(lines.size(), 2);
    QStringList printed;
    for (const QVariantMap &line : lines)
        printed << QStringList{line.value("TEXTO10").toString(), line.value("QTDE").toString(),
                               line.value("UNITARIO").toString(), line.value("TOTAL").toString()}
                       .join(QLatin1Char('|'));
    // The shares of the discount would be 15 and 5, yet the lines keep 150,00 and 50,00 and not
    // 135,00 and 45,00. Both items have the product code 000123, so the first column is the line's
    // sequence number.
    EXPECT_EQ(printed, (QStringList{"000001|10,000|150,00|150,00", "000002|1,000|50,00|50,00"}));
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(BillingTest, TheInvoiceLinesGoToTheWorkstationsOwnDatabaseAfterTheCommit)
{
    TestDatabase local = catalogueDatabase();
    // A line left from an earlier invoice, with the same sequence number as the first new one. It
    // must be gone afterwards, so the billing clears the table before it writes.
    db::exec(local.connection(),
             QStringLiteral("insert into cl00004 (CODPRODUTO, TEXTO10) values ('999999', "
                            "'000001')"));
    // 10 at 15 and 1 at 50 make 200, and the discount of 20 leaves the 180 paid.
    addQuote(QStringLiteral("000100"),
             {{QStringLiteral("000123"), 10, 15, 0, QStringLiteral("000")},
              {QStringLiteral("000124"), 1, 50, 0, QStringLiteral("060")}},
             {{QStringLiteral("DINHEIRO"), 180, 0}}, 20);
    BillingContext c = context();
    // The context only points to this connection, so the local database has to outlive the
    // billing.
    c.local = &local.connection();
    ASSERT_TRUE(QuoteNfeInvoice(c).bill(QStringLiteral("000100")).billed);
    QSqlQuery q = db::exec(
        local.connection(),
        QStringLiteral("select TEXTO10, CODPRODUTO, QTDE, UNITARIO, TOTAL, STR, "
                       "TEXTO8 from cl00004 order by TEXTO10"));
    QStringList lines;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << q.value(i).toString();
        lines << values.join(QLatin1Char('|'));
    }
    // Just the two new lines, at their values before the discount. The last column differs with
    // the CST: 5102 for 000 and 5403 for 060.
    EXPECT_EQ(lines, (QStringList{"000001|000123|10,000|150,00|150,00|000|5102",
                                  "000002|000124|1,000|50,00|50,00|060|5403"}));
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// The workstation's own database refuses the lines: the billing stands, and the clerk is
// told that its print lines are missing.
TEST_F(BillingTest, InvoiceLinesThatCannotBeWrittenAreToldAndTheBillingStands)
{
    TestDatabase local = catalogueDatabase();
    // Without the table the write to the local database fails, while the main database is not
    // affected.
    db::exec(local.connection(), QStringLiteral("drop table cl00004"));
    addQuote(QStringLiteral("000100"),
             {{QStringLiteral("000123"), 10, 15, 0, QStringLiteral("000")}},
             {{QStringLiteral("DINHEIRO"), 150, 0}}, 0);
    BillingContext c = context();
    c.local = &local.connection();
    const BillingOutcome outcome = QuoteNfeInvoice(c).bill(QStringLiteral("000100"));
    // Here billed and refusal are both set, so a caller must not read a refusal as proof that
    // nothing was billed; the warning icon goes with that.
    EXPECT_TRUE(outcome.billed);
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(outcome.refusal->icon, dialogs::Icon::Warning);
    EXPECT_TRUE(outcome.refusal->text.startsWith(
        QString::fromUtf8("O orçamento foi faturado, mas as linhas de impressão")));
    // The invoice is looked up by the code in the outcome, which shows that it stayed in the main
    // database.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061 where CODIGO = ?"),
                    {outcome.invoiceCode})
                  .toInt(),
              1);
}

TEST_F(BillingTest, ASupplierKindItemOfTheCouponRoadMovesByTheNature)
{
    // Each nature is paired with the expected movement code and stock change. The code differs,
    // 22, 24 or 2, but the two units leave the stock in all three.
    for (const auto &[nature, movement] :
         {std::pair{"devolucao", "22|-2"}, {"garantia", "24|-2"}, {"venda", "2|-2"}}) {
        SCOPED_TRACE(nature);
        // The rounds reuse the quote code 000100, so the quote goes with its items and payments
        // first, and the old sale items go too, to leave one row to compare.
        sql(QStringLiteral("delete from c000032"));
        sql(QStringLiteral("delete from c000057"));
        sql(QStringLiteral("delete from c000060"));
        sql(QStringLiteral("delete from c000056"));
        addQuote(QStringLiteral("000100"),
                 {{QStringLiteral("000123"), 2, 10, 0, QStringLiteral("060"), 18,
                   QStringLiteral("UN"), 4}},
                 {{QStringLiteral("DINHEIRO"), 20, 0}});
        BillingContext c = context();
        // The nature belongs to the context and not to the quote, so it is set on each round's own
        // copy.
        c.natoperacao = QString::fromLatin1(nature);
        ASSERT_TRUE(QuoteCouponSale(c).bill(QStringLiteral("000100")).billed);
        EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, MOVIMENTO_ESTOQUE from c000032")),
                  QStringList{QString::fromLatin1(movement)});
    }
}

TEST_F(BillingTest, TheReturnRemarksAreOfferedOnlyWhenAnItemIsAProduct)
{
    // The first quote sells a registered product; the code on the second, 000900, is not one.
    addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 1, 10}},
             {{QStringLiteral("DINHEIRO"), 10, 0}});
    addQuote(QStringLiteral("000101"), {{QStringLiteral("000900"), 1, 10}},
             {{QStringLiteral("DINHEIRO"), 10, 0}});
    // Called on the class with just a connection and a quote code, so the remarks can be offered
    // before any billing starts. The texts are compared letter for letter.
    EXPECT_EQ(QuoteReturnInvoice::offeredRemarks(db(), QStringLiteral("000100")),
              (QStringList{"DOCUMENTO EMITIDO POR ME OU EPP", "OPTANTE PELO SIMPLES NACIOMAL",
                           "NAO GERA DIREITO A CREDITO FISCAL DE ICMS , DE ISS E DE IPI"}));
    // Without a product there are still three entries, all empty, so a caller can rely on the
    // three positions.
    EXPECT_EQ(QuoteReturnInvoice::offeredRemarks(db(), QStringLiteral("000101")),
              (QStringList{"", "", ""}));
}

} // namespace
} // namespace kd::testing
