// The four closings (the sale, the pre-sale, the shop's pre-sale and the legacy invoice's
// payment) read the same typed amounts alike: each payment box takes what is an amount and
// refuses the rest by its caption, or by the closing's own text for a negative it lets be typed.
#include "support/typedamounts.h"

#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "presale/tfrmprevenda_fechamento_loja.h"
#include "sales/closing/tfrmvenda_fechamento.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace kd::testing {
namespace {

using sales::ClosingAmounts;
using sales::ClosingCheck;
using sales::ClosingRefusal;
using text::Money;

// Pairs a closing's rules with the name that a failure trace shows for it.
struct Closing
{
    const char *name;
    ClosingCheck check;
};

// Finds a box by its field name, comparing the characters and not the pointers. The check must
// outlive the returned reference.
const ClosingCheck::Box &boxOf(const ClosingCheck &check, const char *field)
{
    for (const ClosingCheck::Box &box : check.boxes())
        if (qstrcmp(box.field, field) == 0)
            return box;
    // A missing box fails the test but does not stop it, since a reference has to be returned; the
    // first box stands in, so the list must not be empty.
    ADD_FAILURE() << "no box " << field;
    return check.boxes().first();
}

// Runs every closing against each of its payment boxes and each entry of kTypedAmounts, with one
// box filled at a time. The nested traces name the closing, the box and the typed text, which is
// what tells one failure from another in the shared assertions.
TEST(ClosingCheckTable, EveryClosingReadsOrRefusesEachTypedAmountInEachPaymentBox)
{
    const Closing closings[] = {
        {"sale", sales::Tfrmvenda_fechamento::closingCheck()},
        {"pre-sale", presale::Tfrmprevenda_fechamento::closingCheck()},
        {"shop pre-sale", presale::Tfrmprevenda_fechamento_loja::closingCheck()},
        {"legacy invoice", invoicing::Tfrmnotafiscal_pagamento::closingCheck()}};
    for (const Closing &closing : closings) {
        SCOPED_TRACE(closing.name);
        const ClosingCheck &check = closing.check;
        // A negative kind would mean that the closing does not know the cash box, and the lookups
        // below would have no valid index to work with.
        ASSERT_GE(check.kind("rdinheiro"), 0);
        for (const char *payment : check.payments()) {
            SCOPED_TRACE(payment);
            const ClosingCheck::Box &box = boxOf(check, payment);
            for (const TypedAmount &c : kTypedAmounts) {
                SCOPED_TRACE(c.typed);
                // The sale's total is what the box should read, so a read amount settles it.
                const QString total = QString::number(c.value, 'f', 2);
                // Plays the window for read(), answering each field by name: the text under test
                // for the chosen box, the matching total for the two total fields and zero for the
                // rest. For a value of 12.5 the total reads "12.50" and the other payments "0,00".
                auto typed = [&](const char *field) {
                    if (qstrcmp(field, payment) == 0)
                        return QString::fromUtf8(c.typed);
                    if (qstrcmp(field, "rtotal") == 0 || qstrcmp(field, "rsubtotal") == 0)
                        return total;
                    return QStringLiteral("0,00");
                };
                ClosingAmounts amounts;
                // Refusals come from two stages: read() turns the texts into amounts and check()
                // applies the closing's rules to them. The second runs only when the first
                // accepts, so the amounts it sees were all read.
                ClosingRefusal refusal = check.read(typed, amounts);
                if (!refusal.refused())
                    refusal = check.check(amounts);
                if (c.refused) {
                    ASSERT_TRUE(refusal.refused());
                    EXPECT_EQ(refusal.field, QString::fromLatin1(payment));
                    // A box whose rule lets a negative be typed refuses it with the closing's
                    // general text; elsewhere the message has to name the box by its caption.
                    const bool negative = QString::fromUtf8(c.typed).startsWith(u'-');
                    if (box.rule.negative && negative)
                        EXPECT_EQ(refusal.message, check.texts().negativePayment);
                    else
                        EXPECT_TRUE(refusal.message.contains(box.caption))
                            << refusal.message.toStdString();
                } else {
                    EXPECT_FALSE(refusal.refused()) << refusal.message.toStdString();
                    // With zero in the other boxes, the amount must show up in its own payment,
                    // make up the whole sum paid and leave nothing owed.
                    EXPECT_EQ(amounts.payment(check.kind(payment)), Money(c.value));
                    EXPECT_EQ(amounts.paid(), Money(c.value));
                    EXPECT_TRUE(amounts.owed().isZero());
                }
            }
        }
    }
}

// What each closing makes of the same split: the rule that refuses it (by the closing's own
// text, dialog kind and box) or none. The shop's closing has no agreement box.
struct SplitCase
{
    const char *name;
    double total;
    std::vector<std::pair<const char *, double>> payments;
    // Per closing (sale, pre-sale, shop pre-sale, legacy invoice): the text that refuses.
    std::array<QString ClosingCheck::Texts::*, 4> refusedBy;
};

// Sets amounts directly, without typed text, so only check() is exercised. In the table, 150 cash
// plus a 20 cheque against 100 passes because the 70 of change fits in the cash, while 5 cash plus
// 110 by card would need 15 of change out of 5. The 60 and 40 split adds up to 100 and is refused
// for mixing the two kinds of credit.
TEST(ClosingCheckTable, EachClosingRefusesASplitByItsOwnRuleTextAndBox)
{
    using T = ClosingCheck::Texts;
    using K = ClosingRefusal::Kind;
    // The order must match the refusedBy arrays, which are read with the same index.
    const ClosingCheck checks[] = {sales::Tfrmvenda_fechamento::closingCheck(),
                                   presale::Tfrmprevenda_fechamento::closingCheck(),
                                   presale::Tfrmprevenda_fechamento_loja::closingCheck(),
                                   invoicing::Tfrmnotafiscal_pagamento::closingCheck()};
    // An empty refusedBy holds null member pointers, meaning that no closing refuses the split.
    const SplitCase cases[] = {
        {"paid in cash", 100, {{"rdinheiro", 100}}, {}},
        {"change out of the cash", 100, {{"rdinheiro", 150}, {"rchequeav", 20}}, {}},
        {"change beyond the cash",
         100,
         {{"rdinheiro", 5}, {"rcartaocred", 110}},
         {&T::mismatch, &T::mismatch, &T::mismatch, &T::mismatch}},
        {"store credit past the total",
         100,
         {{"rcrediario", 100.11}},
         {&T::overTerms, &T::mismatch, &T::mismatch, &T::overTerms}},
        {"less paid than the total",
         100,
         {{"rdinheiro", 90}},
         {&T::shortfall, &T::mismatch, &T::mismatch, &T::shortfall}},
        {"store credit with agreement",
         100,
         {{"rcrediario", 60}, {"rconvenio", 40}},
         {&T::bothTerms, &T::bothTerms, &T::mismatch, &T::bothTerms}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const ClosingCheck &check = checks[i];
            // Sized by this closing's own payments, since the closings do not all have the same
            // boxes.
            ClosingAmounts amounts(int(check.payments().size()));
            amounts.setSubtotal(Money(c.total));
            amounts.setTotal(Money(c.total));
            // The shop's closing has no box for "rconvenio", so of the 60 and 40 split only 60
            // counts against 100 and it expects a mismatch instead of the text about both terms.
            for (const auto &[field, amount] : c.payments)
                amounts.setPayment(check.kind(field), Money(amount));
            const ClosingRefusal refusal = check.check(amounts);
            if (!c.refusedBy[i]) {
                EXPECT_FALSE(refusal.refused()) << refusal.message.toStdString();
                continue;
            }
            // The member pointer picks the same rule's text out of whichever closing is being
            // checked, so each is compared with its own wording.
            const QString &text = check.texts().*c.refusedBy[i];
            // An empty text would equal the message of a split that was not refused at all, and
            // the comparison below would prove nothing.
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(refusal.message, text);
            // Each rule has its box and its dialog kind, whichever closing holds it.
            const bool mismatch = c.refusedBy[i] == &T::mismatch;
            const bool overTerms = c.refusedBy[i] == &T::overTerms;
            const bool shortfall = c.refusedBy[i] == &T::shortfall;
            // A shortfall points at no box; what is left after the three named rules is bothTerms,
            // which points at the agreement box.
            EXPECT_EQ(refusal.field, mismatch    ? QStringLiteral("rdinheiro")
                                     : overTerms ? QStringLiteral("rcrediario")
                                     : shortfall ? QString()
                                                 : QStringLiteral("rconvenio"));
            EXPECT_EQ(refusal.kind, mismatch || overTerms ? K::Warning : K::Error);
        }
    }
}

TEST(ClosingCheckTable, StoreCreditAndAgreementMayPassTheTotalByTenCentsOnly)
{
    const ClosingCheck check = sales::Tfrmvenda_fechamento::closingCheck();
    for (const auto &[credit, refused] : {std::pair{100.10, false}, std::pair{100.11, true}}) {
        ClosingAmounts amounts(int(check.payments().size()));
        amounts.setTotal(Money(100.0));
        amounts.setPayment(check.kind("rcrediario"), Money(credit - 50));
        amounts.setPayment(check.kind("rconvenio"), Money(50.0));
        // Asks this one rule directly, because check() would also refuse credit and agreement
        // being used together, whatever their sum.
        EXPECT_EQ(check.overTerms(amounts).refused(), refused) << credit;
    }
}

} // namespace
} // namespace kd::testing
