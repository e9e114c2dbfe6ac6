// The amounts of a closing: discount and increase by value or percentage, the payment kinds,
// what is owed, the change out of the cash, rounding to the cent.
#include "sales/closing/closingamounts.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using kd::sales::ClosingAmounts;
using kd::text::Money;

namespace kd::testing {
namespace {

// A discount or increase typed as a value or as a percentage of the subtotal.
struct Adjust
{
    // If both are filled, apply() takes the percentage. If neither is, it uses zero, which is why
    // a case can leave an adjustment as {}.
    std::optional<double> value;
    std::optional<double> percent;
};

// The cases fill this by position, so a field added or moved here shifts the meaning of the values
// in each row of the table.
struct AmountsCase
{
    const char *name;
    double subtotal;
    Adjust discount, increase;
    std::vector<double> payments; // cash first
    // owed is total minus paid and goes below zero on overpayment, while change is that excess as
    // a positive amount: 90 owed and 100 paid give owed -10 and change 10.
    double total, paid, owed, change;
    bool settled;
};

// The subtotal must already be set, since a percentage becomes money here and is not worked out
// again. 10% of 250 is stored as a discount of 25.
void apply(ClosingAmounts &a, const Adjust &adjust, bool discount)
{
    const Money amount = adjust.percent ? a.ofSubtotal(*adjust.percent)
                                        : Money(adjust.value.value_or(0.0));
    if (discount)
        a.setDiscount(amount);
    else
        a.setIncrease(amount);
}

class ClosingAmountsTable : public ::testing::TestWithParam<AmountsCase>
{};

TEST_P(ClosingAmountsTable, GivesTotalOwedAndChange)
{
    const AmountsCase &c = GetParam();
    // The number of payment boxes is fixed here from the case, and a case with no payments builds
    // an object with none.
    ClosingAmounts a(int(c.payments.size()));
    a.setSubtotal(Money(c.subtotal));
    apply(a, c.discount, true);
    apply(a, c.increase, false);
    // The total is recomputed once both adjustments are in. For 10.05 at 50% the discount rounds
    // to 5.03, which leaves 5.02.
    a.recomputeTotal();
    for (int k = 0; k < int(c.payments.size()); ++k)
        a.setPayment(k, Money(c.payments[size_t(k)]));
    EXPECT_EQ(a.total(), Money(c.total));
    EXPECT_EQ(a.paid(), Money(c.paid));
    EXPECT_EQ(a.owed(), Money(c.owed));
    EXPECT_EQ(a.change(), Money(c.change));
    // Box 0 is the cash, and the change has to fit in it: 50 cash and 60 card against 100 settle
    // with 10 back, but 150 on the card alone do not. With no boxes and nothing owed the answer is
    // still true.
    EXPECT_EQ(a.settledWithChangeFrom(0), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Closings, ClosingAmountsTable,
    ::testing::Values(
        AmountsCase{"DiscountByValue", 100.0, {10.0, {}}, {}, {90.0}, 90.0, 90.0, 0.0, 0.0, true},
        AmountsCase{"DiscountByPercent", 250.0, {{}, 10.0}, {}, {225.0}, 225.0, 225.0, 0, 0, true},
        AmountsCase{"IncreaseByValue", 80.0, {}, {5.5, {}}, {85.5}, 85.5, 85.5, 0.0, 0.0, true},
        AmountsCase{"IncreaseByPercent", 80.0, {}, {{}, 2.5}, {82.0}, 82.0, 82.0, 0, 0, true},
        // 10,05 at 50% is 5,025: the half goes away from zero.
        AmountsCase{
            "HalfCentDiscountRoundsUp", 10.05, {{}, 50.0}, {}, {}, 5.02, 0, 5.02, 0, false},
        AmountsCase{
            "HalfCentIncreaseRoundsUp", 1.0, {}, {{}, 0.5}, {1.01}, 1.01, 1.01, 0, 0, true},
        AmountsCase{"SeveralKinds",
                    300.0,
                    {20.0, {}},
                    {},
                    {50.0, 30.0, 0.0, 100.0, 0.0, 100.0},
                    280.0,
                    280.0,
                    0.0,
                    0.0,
                    true},
        AmountsCase{"CashOverGivesChange", 90.0, {}, {}, {100.0}, 90.0, 100.0, -10.0, 10.0, true},
        AmountsCase{"CashAndCardOverGivesChangeFromCash",
                    100.0,
                    {},
                    {},
                    {50.0, 60.0},
                    100.0,
                    110.0,
                    -10.0,
                    10.0,
                    true},
        AmountsCase{"CardOverWithoutCashIsNotSettled",
                    100.0,
                    {},
                    {},
                    {0.0, 150.0},
                    100.0,
                    150.0,
                    -50.0,
                    50.0,
                    false},
        AmountsCase{"ShortIsOwed", 100.0, {}, {}, {60.0, 30.0}, 100.0, 90.0, 10.0, 0.0, false},
        AmountsCase{"EmptyBoxesOweTheTotal", 42.1, {}, {}, {0, 0, 0}, 42.1, 0, 42.1, 0, false},
        AmountsCase{"NoPaymentKinds", 0.0, {}, {}, {}, 0.0, 0.0, 0.0, 0.0, true},
        AmountsCase{"ZeroPercentIsNothing",
                    99.99,
                    {{}, 0.0},
                    {{}, 0.0},
                    {99.99},
                    99.99,
                    99.99,
                    0,
                    0,
                    true}),
    [](const ::testing::TestParamInfo<AmountsCase> &info) {
        // GoogleTest accepts just letters, digits and underscores here and needs the names to be
        // unique within the suite, so a new case must follow that.
        return std::string(info.param.name);
    });

TEST(ClosingAmounts, APercentageOfAZeroSubtotalIsNothing)
{
    // No subtotal is set yet, so both directions start from zero. The second would divide by it,
    // and must give 0 instead of an infinite or undefined number.
    ClosingAmounts a(1);
    EXPECT_EQ(a.ofSubtotal(15.0), Money());
    EXPECT_EQ(a.percentOfSubtotal(Money(10.0)), 0.0);
    a.setSubtotal(Money(200.0));
    EXPECT_DOUBLE_EQ(a.percentOfSubtotal(Money(50.0)), 25.0);
}

TEST(ClosingAmounts, TheChangeLeavesTheCashWhatStaysInTheDrawer)
{
    ClosingAmounts a(2);
    a.setSubtotal(Money(90.0));
    a.recomputeTotal();
    a.setPayment(0, Money(50.0));
    a.setPayment(1, Money(60.0));
    // Paid is 110 against 90, so the 20 of change comes off the 50 in cash and leaves 30. Paid
    // then equals the total, and both owed and change read zero.
    a.giveChangeFrom(0);
    EXPECT_EQ(a.payment(0), Money(30.0));
    EXPECT_TRUE(a.owed().isZero());
    EXPECT_EQ(a.change(), Money());
}

TEST(ClosingAmounts, ASinglePaymentIsFoundPassingOverOneKind)
{
    // -1 stands for two situations, no payment at all and more than one, so a caller cannot tell
    // them apart by this result.
    ClosingAmounts a(3);
    EXPECT_EQ(a.singlePayment(), -1);
    a.setPayment(1, Money(10.0));
    EXPECT_EQ(a.singlePayment(), 1);
    a.setPayment(2, Money(5.0));
    EXPECT_EQ(a.singlePayment(), -1);
    // The argument is the index of the kind to pass over: without box 2, box 1 is the one left
    // with an amount.
    EXPECT_EQ(a.singlePayment(2), 1);
    // An index past the last box is ignored on writing and reads back as zero, so neither call
    // needs a range check before it.
    a.setPayment(7, Money(1.0)); // no such box
    EXPECT_EQ(a.payment(7), Money());
}

} // namespace
} // namespace kd::testing
