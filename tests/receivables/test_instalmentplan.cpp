/*
 * Checks how an amount becomes instalment rows and how those rows are kept per workstation. Plans
 * are built from a payment condition or by months, redistribute() reworks them after one value is
 * edited, and sumByKind() totals them for the sale grid. The split works in cents: equal shares
 * put the remainder on the last row, and a split that would leave a row of 0.00 is refused. Most
 * tests are plain arithmetic; those on the workstation fixture use its database.
 */
#include "receivables/instalmentplan.h"

#include "platform/text/money.h"

#include "receivablesworkstation.h"

#include <gtest/gtest.h>

using namespace kd::receivables;

namespace {

// Reduces a plan to its amounts so it can be compared as one list. That comparison is exact, so a
// row must hold the very double of 33.33 and not a sum that is merely close to it.
QList<double> values(const QList<PlanRow> &rows)
{
    QList<double> out;
    for (const PlanRow &row : rows)
        out << row.valor;
    return out;
}

// Builds n equal rows numbered from 1. The amounts are not rounded here, which lets a test pass
// 33.333 and see what the store makes of it.
QList<PlanRow> plainRows(int n, double each)
{
    QList<PlanRow> rows;
    for (int i = 0; i < n; ++i)
        rows << PlanRow{i + 1, QDate(2026, 3, 10), each, QStringLiteral("X/%1").arg(i + 1),
                        QStringLiteral("CARTEIRA")};
    return rows;
}

} // namespace

TEST(SalePlanTest, ThirdsAreRoundedToCentsWithTheRemainderOnTheLastRow)
{
    const PlanInput input{QStringLiteral("000123"), QDate(2026, 3, 10), 100};
    // A condition row gives days, percentage, interest and payment form. The percentages add up to
    // 99.999, yet the plan must reach 100: two rows of 33.33 make 66.66 and the last takes 33.34.
    const QList<ConditionRow> thirds{{30, 33.333, 0, QStringLiteral("CARTEIRA")},
                                     {60, 33.333, 0, QStringLiteral("CARTEIRA")},
                                     {90, 33.333, 0, QStringLiteral("CARTEIRA")}};
    int asked = 0;
    // The callback supplies the down payment kind. Counting its calls shows that a plan without a
    // 0-day row does not trouble the user.
    const QList<PlanRow> rows = salePlan(input, thirds, [&] {
        ++asked;
        return QStringLiteral("1");
    });
    EXPECT_EQ(values(rows), (QList<double>{33.33, 33.33, 33.34}));
    EXPECT_EQ(rows.at(0).prestacao, 1);
    EXPECT_EQ(rows.at(2).documento, QStringLiteral("000123/3"));
    EXPECT_EQ(asked, 0); // no 0-day row, no down payment
    EXPECT_DOUBLE_EQ(planDifference(rows, 100), 0);
}

// A 0-day row is the down payment: it gets number 0, and its kind comes from the answer instead of
// the condition's CARTEIRA.
TEST(SalePlanTest, TheDownPaymentKindIsAskedAndNamed)
{
    const struct
    {
        const char *answer;
        const char *kind;
    } cases[] = {{"1", "DINHEIRO"}, {"2", "CHEQUE A VISTA"}, {"3", "CARTAO DE DEBITO"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        const QList<PlanRow> rows = salePlan({QStringLiteral("000001"), QDate(2026, 3, 10), 50},
                                             {{0, 100, 0, QStringLiteral("CARTEIRA")}},
                                             [&] { return QString::fromLatin1(c.answer); });
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).prestacao, 0);
        EXPECT_EQ(rows.at(0).tipo, QString::fromLatin1(c.kind));
    }
}

TEST(RedistributionTest, LaterRowsShareTheRestWithTheRemainderOnTheLast)
{
    QList<PlanRow> rows = plainRows(4, 25);
    // The arguments are the edited row, its new value and the total. 50 is left for three rows,
    // 16.666 is cut to 16.66, and the last row takes 50 - 33.32 = 16.68.
    ASSERT_EQ(redistribute(rows, 0, 50, 100), Redistribution::Done);
    EXPECT_EQ(values(rows), (QList<double>{50, 16.66, 16.66, 16.68}));

    // A value that reaches the total with the earlier rows is refused; only it is kept.
    rows = plainRows(4, 25);
    // Row 0 keeps its 25, and 25 + 75 leaves nothing for the two rows after it.
    EXPECT_EQ(redistribute(rows, 1, 75, 100), Redistribution::TooLarge);
    EXPECT_EQ(values(rows), (QList<double>{25, 75, 25, 25}));
    rows = plainRows(4, 25);
    EXPECT_EQ(redistribute(rows, 0, 100, 100), Redistribution::TooLarge);
    // 0,02 left for three rows would make a row of 0,00.
    rows = plainRows(4, 25);
    EXPECT_EQ(redistribute(rows, 0, 99.98, 100), Redistribution::TooLarge);
    EXPECT_EQ(values(rows), (QList<double>{99.98, 25, 25, 25}));
    rows = plainRows(4, 25);
    EXPECT_EQ(redistribute(rows, 0, 99.97, 100), Redistribution::Done);
    EXPECT_EQ(values(rows), (QList<double>{99.97, 0.01, 0.01, 0.01}));
}

TEST(SaleGridTotalsTest, RowsAreSummedByKind)
{
    const QList<PlanRow> rows{
        {0, {}, 20, {}, QStringLiteral("DINHEIRO")},
        {1, {}, 40, {}, QStringLiteral("CARTAO DE CREDITO")},
        {2, {}, 40, {}, QStringLiteral("CARTAO DE CREDITO")},
        {3, {}, 15, {}, QStringLiteral("CARTEIRA")},
        {4, {}, 5, {}, QStringLiteral("CARTAO DE DEBITO")},
        {5, {}, 7, {}, QStringLiteral("BOLETO BANCARIO")},
        {6, {}, 9, {}, QStringLiteral("VALE")},
    };
    const SaleGridTotals t = sumByKind(rows);
    EXPECT_DOUBLE_EQ(t.rdinheiro, 20);
    EXPECT_DOUBLE_EQ(t.rcartaocred, 80);
    // The spin_ fields count rows where the r fields add amounts: two card rows of 40 give 80 and
    // 2.
    EXPECT_EQ(t.spin_credito, 2);
    EXPECT_DOUBLE_EQ(t.rcrediario, 15);
    EXPECT_DOUBLE_EQ(t.rcartaodeb, 5);
    EXPECT_EQ(t.spin_debito, 1);
    EXPECT_DOUBLE_EQ(t.rboleto, 7);
    // 20 + 80 + 15 + 5 + 7 = 127, so the 9 of the unknown kind is missing from the overall sum as
    // well.
    EXPECT_DOUBLE_EQ(t.rsoma, 127); // "VALE" adds to no field
}

TEST(PresalePlanTest, MonthlyInstalmentsKeepTheDayOrTakeTheMonthsLast)
{
    const QList<PlanRow> rows = presaleMonthlyPlan({QStringLiteral("000900"), {}, 100}, 3,
                                                   QDate(2027, 1, 31), QStringLiteral("CARTEIRA"));
    ASSERT_EQ(rows.size(), 3);
    // Months are counted from the start date, not from the previous row. That is why 28/02 is
    // followed by 31/03 and not by 28/03.
    EXPECT_EQ(rows.at(0).vencimento, QDate(2027, 2, 28));
    EXPECT_EQ(rows.at(1).vencimento, QDate(2027, 3, 31));
    EXPECT_EQ(rows.at(2).vencimento, QDate(2027, 4, 30));
    EXPECT_EQ(values(rows), (QList<double>{33.33, 33.33, 33.34}));
    EXPECT_EQ(rows.at(2).documento, QStringLiteral("000900/3"));
    EXPECT_EQ(rows.at(1).tipo, QStringLiteral("CARTEIRA"));
    // Zero instalments give an empty plan, not an exception.
    EXPECT_EQ(presaleMonthlyPlan({QStringLiteral("000900"), {}, 100}, 0, QDate(2027, 1, 31),
                                 QStringLiteral("CARTEIRA"))
                  .size(),
              0);
}

// Shares are cut down to the cent: 1000 / 7 gives 142.85, six of them make 857.10 and the last row
// takes 142.90. 0.10 in 12 would cut to 0.00 and is refused, whereas 0.12 just gives twelve rows
// of 0.01. The double nearest to 1.005 lies slightly below it, so 1.01 also shows that this is
// compensated when rounding.
TEST(PresalePlanTest, MonthlyInstalmentsFloorToTheCentWithTheRestLastOrAreRefused)
{
    struct Case
    {
        const char *name;
        double amount;
        int n;
        QList<double> values; // empty: refused
    };
    const Case cases[] = {
        {"0.10 in 12", 0.10, 12, {}},
        {"0.05 in 6", 0.05, 6, {}},
        {"nothing in 2", 0, 2, {}},
        {"0.12 in 12", 0.12, 12, QList<double>(12, 0.01)},
        {"100.00 in 3", 100.00, 3, {33.33, 33.33, 33.34}},
        {"1000.00 in 7", 1000.00, 7, {142.85, 142.85, 142.85, 142.85, 142.85, 142.85, 142.90}},
        {"1.005 in 1", 1.005, 1, {1.01}}, // as in payables
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanInput input{QStringLiteral("000900"), {}, c.amount};
        // An empty list can mark a refusal because the cases ask for at least one instalment.
        if (c.values.isEmpty()) {
            EXPECT_THROW(presaleMonthlyPlan(input, c.n, QDate(2027, 1, 31), QStringLiteral("X")),
                         kd::text::SplitRefused);
        } else {
            EXPECT_EQ(
                values(presaleMonthlyPlan(input, c.n, QDate(2027, 1, 31), QStringLiteral("X"))),
                c.values);
        }
    }
}

TEST(SalePlanTest, AConditionThatWouldGiveARowOfNothingIsRefusedBeforeAskingAnything)
{
    // The first row would be 20% of 0.02, which is 0.004 and rounds to nothing. It is also a 0-day
    // row, so the count of zero proves that the check comes before the question about the down
    // payment.
    int asked = 0;
    EXPECT_THROW(salePlan({QStringLiteral("000001"), QDate(2026, 3, 10), 0.02},
                          {{0, 20, 0, QStringLiteral("CARTEIRA")},
                           {30, 40, 0, QStringLiteral("CARTEIRA")},
                           {60, 40, 0, QStringLiteral("CARTEIRA")}},
                          [&] {
                              ++asked;
                              return QStringLiteral("1");
                          }),
                 kd::text::SplitRefused);
    EXPECT_EQ(asked, 0);
}

// Half of 200 is 100, and 10% interest makes the first row 110. The rows then add up to 210, so
// the last one is not adjusted back to 200. Unlike salePlan(), a 0-day row here is numbered 1, and
// the kind passed in replaces the condition's own.
TEST(PresalePlanTest, AConditionRowsInterestRaisesItsValue)
{
    const QList<PlanRow> rows = presalePlan(
        {QStringLiteral("000900"), {}, 200},
        {{0, 50, 10, QStringLiteral("X")}, {30, 50, 0, QStringLiteral("X")}}, QDate(2027, 1, 31),
        QStringLiteral("CONVENIO"));
    EXPECT_EQ(values(rows), (QList<double>{110, 100}));
    EXPECT_EQ(rows.at(0).prestacao, 1);
    EXPECT_EQ(rows.at(0).vencimento, QDate(2027, 1, 31));
    EXPECT_EQ(rows.at(1).tipo, QStringLiteral("CONVENIO"));
}

namespace {
class PlanStoreTest : public kd::testing::ReceivablesWorkstation
{};
} // namespace

TEST_F(PlanStoreTest, EachWorkstationSeesAndReplacesOnlyItsOwnRows)
{
    // Both stores share one connection and one table, so the workstation number is what separates
    // their rows.
    PlanStore mine(m_modulo->econexao2, QStringLiteral("0001"));
    PlanStore other(m_modulo->econexao2, QStringLiteral("0002"));
    QList<PlanRow> others = plainRows(2, 10);
    others[0].documento = QStringLiteral("000002/1");
    others[1].documento = QStringLiteral("000002/2");
    other.replace(others);
    QList<PlanRow> rows = plainRows(3, 33.333);
    rows[0].documento = QStringLiteral("000001/1");
    mine.replace(rows);
    // The second call passes a single row. Finding one row afterwards shows that replace() removes
    // the earlier three instead of adding to them.
    mine.replace(rows.mid(0, 1));
    EXPECT_EQ(mine.load().size(), 1);
    // 33.333 comes back as 33.33, because amounts are stored in cents.
    EXPECT_DOUBLE_EQ(mine.load().at(0).valor, 33.33);
    EXPECT_EQ(other.load().size(), 2);
    // Committed at once, never waiting for a closing.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CL00002")).toInt(), 3);
}

TEST_F(PlanStoreTest, TheConditionAndFormBoxesOfferEveryNameInNameOrder)
{
    // The codes run against the names on purpose: in code order "30/60/90" would come first. Names
    // sort as text, so digits precede letters.
    addCondition(QStringLiteral("000001"), QStringLiteral("30/60/90"), {{30, 100, 0, "CARTEIRA"}});
    addCondition(QStringLiteral("000002"), QStringLiteral("A VISTA"), {{0, 100, 0, "DINHEIRO"}});
    addCondition(QStringLiteral("000003"), QStringLiteral("10/20"), {{10, 100, 0, "CARTEIRA"}});
    EXPECT_EQ(conditionNames(m_modulo->Conexao),
              (QStringList{QStringLiteral("10/20"), QStringLiteral("30/60/90"),
                           QStringLiteral("A VISTA")}));
    // Registered in code order DINHEIRO, CHEQUE A VISTA, CARTAO DE DEBITO, ...
    EXPECT_EQ(paymentFormNames(m_modulo->Conexao),
              (QStringList{QStringLiteral("CARTAO DE CREDITO"), QStringLiteral("CARTAO DE DEBITO"),
                           QStringLiteral("CARTEIRA"), QStringLiteral("CHEQUE A VISTA"),
                           QStringLiteral("CONVENIO"), QStringLiteral("DINHEIRO")}));
}
