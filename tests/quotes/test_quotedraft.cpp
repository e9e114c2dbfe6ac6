/*
 * Checks the quote's rules on a plain QuoteDraft, with neither window nor database. Small builders
 * make items, drafts with given instalments and payment conditions, and the tests pass them to
 * free functions that change the draft in place or return a refusal. The totals come first, then
 * the way a condition or a typed value spreads money over the instalments, then what saveCheck
 * accepts. An optional refusal that is empty means the draft passes. Amounts are doubles, so the
 * cases stay close to the cent, where rounding matters.
 */
#include "quotes/quotedraft.h"
#include "receivables/instalmentplan.h"

#include <gtest/gtest.h>

using namespace kd::quotes;

namespace {

// The quantity is 1 and the unit price equals the total, so the expected sums in the tests are
// plain additions of the totals passed in.
QuoteItem item(const QString &n, double total, int tipo = 0)
{
    QuoteItem i;
    i.item = n;
    i.qtde = 1;
    i.unitario = total;
    i.total = total;
    i.tipo = tipo;
    return i;
}

// Sets subtotal and total directly and adds no items, so the result suits tests of the instalments
// but not of recount. Instalments are numbered from 1 and carry no due date.
QuoteDraft quoteOf(double total, QList<double> parcels, QStringList kinds = {})
{
    QuoteDraft d;
    d.subtotal = total;
    d.total = total;
    for (int i = 0; i < parcels.size(); ++i) {
        QuoteInstalment p;
        p.prestacao = i + 1;
        p.valor = parcels.at(i);
        // A list of kinds shorter than the parcels is filled up with DINHEIRO. An empty string
        // given explicitly is kept, which is how the case with one empty kind is built.
        p.tipo = i < kinds.size() ? kinds.at(i) : QStringLiteral("DINHEIRO");
        d.instalments << p;
    }
    return d;
}

// Each pair is the days until due and the percentage of the total. The same interest goes on every
// row.
kd::receivables::Condition condition(QList<std::pair<int, double>> rows, double juros = 0)
{
    kd::receivables::Condition c;
    for (auto [dias, pct] : rows)
        c.rows << kd::receivables::ConditionRow{dias, pct, juros, QStringLiteral("CARTEIRA")};
    return c;
}

} // namespace

TEST(QuoteTotals, TheRecountAfterTheItemFormKeepsTheQuoteDiscount)
{
    QuoteDraft d;
    postItem(d, item("001", 100));
    // The percentage is turned into money at once: 10% of 100 is stored as 10.
    setDiscountPercent(d, 10);
    EXPECT_DOUBLE_EQ(d.total, 90);
    // Appending straight to the list bypasses postItem, so subtotal and total are stale until
    // recount runs.
    d.items << item("002", 50); // as the item form leaves it
    recount(d);
    EXPECT_DOUBLE_EQ(d.subtotal, 150);
    // The discount stays at 10 in money. Applying the 10% again to the new subtotal would give 15
    // and a total of 135.
    EXPECT_DOUBLE_EQ(d.desconto, 10);
    EXPECT_DOUBLE_EQ(d.total, 140);
    setIncreaseMoney(d, 5);
    EXPECT_DOUBLE_EQ(d.total, 145);
    setDiscountPercent(d, 0); // a zero percent leaves the money as it was
    EXPECT_DOUBLE_EQ(d.desconto, 10);
}

TEST(QuoteTotals, RemovingAnItemTotalsAndRenumbersTheRestButNeverAnExchangeItem)
{
    QuoteDraft d;
    postItem(d, item("001", 10));
    postItem(d, item("002", 20));
    postItem(d, item("004", 30, 12));
    postItem(d, item("005", 40));
    // Set directly, without a recount. It reaches the total when removeItem adds everything up
    // again.
    d.acrescimo = 1;
    // The items left are worth 20 + 30 + 40, and the increase of 1 makes 91. Their numbers 002,
    // 004 and 005 become 001, 002 and 003, so the earlier gap closes as well.
    removeItem(d, 0);
    ASSERT_EQ(d.items.size(), 3);
    EXPECT_EQ(d.items.at(0).item, "001");
    EXPECT_EQ(d.items.at(2).item, "003");
    EXPECT_DOUBLE_EQ(d.total, 91);

    // Kinds 11 and 21 share the serial message, 12 and 22 the grid message. Kinds 7 and 2 show
    // that a kind other than 0 is not by itself a reason to refuse.
    struct Case
    {
        int tipo;
        bool refused;
        const char *begins;
    } cases[] = {{11, true, "Este produto é integrante de uma troca de serial!"},
                 {21, true, "Este produto é integrante de uma troca de serial!"},
                 {12, true, "Este produto é integrante de uma troca com numeração (Grade)!"},
                 {22, true, "Este produto é integrante de uma troca com numeração (Grade)!"},
                 {7, false, ""},
                 {2, false, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        const auto refusal = removalRefusal(item("001", 1, c.tipo));
        // An ASSERT, because the refusal is dereferenced below and must hold a value by then.
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(refusal->startsWith(QString::fromUtf8(c.begins)));
        }
    }
    // After the first removal the kind-12 item sits at index 1. removeItem refuses it by itself,
    // even when the caller has not asked removalRefusal first.
    removeItem(d, 1); // the kind-12 item stays
    EXPECT_EQ(d.items.size(), 3);
}

TEST(QuoteInstalments, AConditionGivesRowsDueFromTheQuoteDateInCentsWithTheRestOnTheLast)
{
    const QDate date(2023, 1, 10);
    // The days count from the quote date by calendar: 10 January plus 30 is 9 February, plus 60 is
    // 11 March.
    const auto p = instalmentsFrom(condition({{0, 30}, {30, 30}, {60, 40}}), date, 100);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p.at(0).vencimento, QDate(2023, 1, 10));
    EXPECT_EQ(p.at(1).vencimento, QDate(2023, 2, 9));
    EXPECT_EQ(p.at(2).vencimento, QDate(2023, 3, 11));
    EXPECT_DOUBLE_EQ(p.at(2).valor, 40);
    EXPECT_EQ(p.at(1).tipo, "CARTEIRA");

    // A third of 100 is rounded to 33.33 in each row. The cent left over, 100 - 99.99, goes on the
    // last row and makes it 33.34.
    const double third = 100.0 / 3;
    const auto thirds = instalmentsFrom(condition({{30, third}, {60, third}, {90, third}}), date,
                                        100);
    EXPECT_DOUBLE_EQ(thirds.at(0).valor, 33.33);
    EXPECT_DOUBLE_EQ(thirds.at(1).valor, 33.33);
    EXPECT_DOUBLE_EQ(thirds.at(2).valor, 33.34);
}

TEST(QuoteInstalments, InterestOrPercentagesOffAHundredAreRefusedOnSaving)
{
    QuoteDraft withInterest = quoteOf(100, {});
    // Interest of 2% raises each half from 50 to 51, so the rows add up to 102 against a total of
    // 100. The empty date does not matter to the amounts.
    withInterest.instalments = instalmentsFrom(condition({{30, 50}, {60, 50}}, 2), {}, 100);
    EXPECT_DOUBLE_EQ(withInterest.instalments.at(0).valor, 51);
    QuoteDraft short_ = quoteOf(100, {});
    // The rows give 90. The last row takes up rounding cents but is not filled up to the total
    // when the percentages fall short.
    short_.instalments = instalmentsFrom(condition({{30, 50}, {60, 40}}), {}, 100);
    for (const QuoteDraft &d : {withInterest, short_}) {
        const auto refusal = saveCheck(d);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, "Valor total das parcelas difere do total da Venda.!!");
        EXPECT_EQ(refusal->title, "Erro");
    }
}

TEST(QuoteInstalments, EnterOnARowSpreadsTheRestOverTheLaterRows)
{
    QuoteDraft d = quoteOf(100, {33.33, 33.33, 33.34});
    // The 50 left after the first row is split evenly over the two later rows, 25 for each.
    EXPECT_EQ(enterInstalment(d, 0, 50), GridEnter::Spread);
    EXPECT_DOUBLE_EQ(d.instalments.at(1).valor, 25);
    EXPECT_DOUBLE_EQ(d.instalments.at(2).valor, 25);

    QuoteDraft over = quoteOf(100, {30, 30, 40});
    // 30 before it plus 70 makes exactly 100, which leaves nothing for the third row. Reaching the
    // total already counts as too large, and the later row keeps its 40.
    EXPECT_EQ(enterInstalment(over, 1, 70), GridEnter::TooLarge);
    EXPECT_DOUBLE_EQ(over.instalments.at(2).valor, 40);
    EXPECT_EQ(tooLargeText(),
              QString::fromUtf8("A soma das parcelas anteriores + a parcela atual\r"
                                "é maior que o total da venda, verifique.!\r"
                                "Pois irá gerar parcela com valor 0.00"));

    QuoteDraft single = quoteOf(100, {100});
    // With a single row, typing the full total gives the same answer and the value stays as it
    // was.
    EXPECT_EQ(enterInstalment(single, 0, 100), GridEnter::TooLarge);
    EXPECT_DOUBLE_EQ(single.instalments.at(0).valor, 100);
}

TEST(QuoteSaveCheck, RefusesWhatThePlanDoesNotCover)
{
    // The tolerance is one cent in either direction, and two cents are refused. Values such as
    // 49.99 are not exact in binary, so a change to the comparison can tip the one-cent cases over
    // the limit.
    struct Case
    {
        const char *name;
        QuoteDraft draft;
        const char *text; // empty: accepted
    } cases[] = {
        {"no instalment", quoteOf(100, {}), " Defina as Condições de Pagamento!"},
        {"one kind empty", quoteOf(100, {50, 50}, {"DINHEIRO", ""}),
         "Existe 1 Condições de Pagamento Inválida!"},
        {"a cent short", quoteOf(100, {50, 49.99}), ""},
        {"a cent over", quoteOf(100, {50, 50.01}), ""},
        {"two cents short", quoteOf(100, {50, 49.98}),
         "Valor total das parcelas difere do total da Venda.!!"},
        {"exact", quoteOf(100, {33.33, 33.33, 33.34}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = saveCheck(c.draft);
        if (*c.text == 0) {
            // The streamed text is evaluated only when the expectation fails, that is when a
            // refusal exists, so the dereference is valid.
            EXPECT_FALSE(refusal) << refusal->text.toStdString();
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        }
    }
}

// The typed text must match the start of a registered form, with the same letter case. A full name
// counts as its own beginning.
TEST(QuoteSaveCheck, APaymentFormIsTheBeginningOfARegisteredOne)
{
    const QStringList forms{QStringLiteral("DINHEIRO"), QStringLiteral("CARTEIRA")};
    EXPECT_TRUE(isPaymentForm(QStringLiteral("DINH"), forms));
    EXPECT_TRUE(isPaymentForm(QStringLiteral("CARTEIRA"), forms));
    EXPECT_FALSE(isPaymentForm(QStringLiteral("PIX"), forms));
    EXPECT_FALSE(isPaymentForm(QStringLiteral("dinh"), forms));
}

// The semicolon ends an item rather than separating two: the closing one adds no empty item, and a
// text without one gives no items at all.
TEST(QuoteCheckList, EveryPartBeforeASemicolonIsAnItem)
{
    EXPECT_EQ(checkListItems(QStringLiteral("TELA;BATERIA;")),
              (QStringList{QStringLiteral("TELA"), QStringLiteral("BATERIA")}));
    EXPECT_TRUE(checkListItems(QStringLiteral("TELA")).isEmpty());
    EXPECT_TRUE(checkListItems(QString()).isEmpty());
}
