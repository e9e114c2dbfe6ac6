/*
 * Checks how an instalment's state, day count, interest and remaining amount follow from its
 * dates, its amount and the interest settings. A table of cases is turned into rows for
 * instalmentFigures with a fixed today, so the results do not depend on the clock. A second test
 * reads the captions that go with the state numbers.
 */
#include "receivables/interest.h"

#include <gtest/gtest.h>

using kd::receivables::Instalment;
using kd::receivables::InterestSettings;

namespace {

struct FigureCase
{
    const char *name;
    int situacao;
    int dueIn;  // days from today to the due date
    int paidIn; // days from today to the last part payment; 99: none
    double valor;
    InterestSettings settings;
    int state;
    int dias;
    double juros; // -1: empty
    double restante;
};

} // namespace

TEST(InstalmentFiguresTest, LateInstalmentsFollowGraceRateAndFine)
{
    const QDate today(2026, 12, 17);
    const InterestSettings usual{10, 0.33, 2};
    // Past the grace the days count from the due date, not from the end of the grace: 100 at 0.33
    // per cent for 12 days is 3.96, and the 2 per cent fine makes 5.96. A part payment restarts
    // the count, so 20 days late but paid 3 days ago gives 3 days, which is inside the grace.
    const FigureCase cases[] = {
        {"inside the grace", 1, -5, 99, 100, usual, 3, 5, -1, 100},
        {"twelve days late", 1, -12, 99, 100, usual, 3, 12, 5.96, 105.96},
        {"part payment three days ago", 1, -20, -3, 100, usual, 3, 3, -1, 100},
        {"due in four days", 1, 4, 99, 100, usual, 1, -4, -1, 100},
        {"due today", 1, 0, 99, 100, usual, 4, 0, -1, 100},
        {"customer credit", 1, -30, 99, -50, usual, 5, 0, 0, -50},
        {"received down payment", 2, -30, -30, 0, usual, 2, 0, 0, 0},
        {"no daily rate past the grace: the fine is collected",
         1,
         -12,
         99,
         100,
         {10, 0, 2},
         3,
         12,
         2,
         102},
    };
    for (const FigureCase &c : cases) {
        SCOPED_TRACE(c.name);
        Instalment row;
        row.situacao = c.situacao;
        row.dataVencimento = today.addDays(c.dueIn);
        if (c.paidIn != 99)
            row.dataPagamento = today.addDays(c.paidIn);
        row.valorAtual = c.valor;
        const auto f = kd::receivables::instalmentFigures(row, c.settings, today);
        EXPECT_EQ(f.situacao2, c.state);
        EXPECT_EQ(f.dias, c.dias);
        // No interest and an interest of zero are different results: the table's -1 expects an
        // empty optional, while the credit and the down payment expect a real 0.
        if (c.juros < 0) {
            EXPECT_FALSE(f.juros.has_value());
        } else {
            ASSERT_TRUE(f.juros.has_value());
            EXPECT_DOUBLE_EQ(*f.juros, c.juros);
        }
        EXPECT_DOUBLE_EQ(f.restante, c.restante);
    }
}

TEST(InstalmentFiguresTest, EachShownStateHasItsLegendCaption)
{
    EXPECT_EQ(kd::receivables::shownStateCaption(1), QStringLiteral("A vencer"));
    EXPECT_EQ(kd::receivables::shownStateCaption(4), QStringLiteral("Vencendo Hoje"));
    EXPECT_EQ(kd::receivables::shownStateCaption(5), QStringLiteral("Crédito do Cliente"));
    EXPECT_EQ(kd::receivables::shownStateCaption(0), QString());
}
