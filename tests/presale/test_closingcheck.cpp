// The four closings (the sale, the pre-sale, the shop's pre-sale and the legacy invoice's
// payment) read the same typed amounts alike: each payment box takes what is an amount and
// refuses the rest by its caption, or by the closing's own text for a negative it lets be typed.
#include "support/typedamounts.h"

#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "presale/tfrmprevenda_fechamento_loja.h"
#include "sales/closing/tfrmvenda_fechamento.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using sales::ClosingAmounts;
using sales::ClosingCheck;
using sales::ClosingRefusal;
using text::Money;

struct Closing
{
    const char *name;
    ClosingCheck check;
};

const ClosingCheck::Box &boxOf(const ClosingCheck &check, const char *field)
{
    for (const ClosingCheck::Box &box : check.boxes())
        if (qstrcmp(box.field, field) == 0)
            return box;
    ADD_FAILURE() << "no box " << field;
    return check.boxes().first();
}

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
        ASSERT_GE(check.kind("rdinheiro"), 0);
        for (const char *payment : check.payments()) {
            SCOPED_TRACE(payment);
            const ClosingCheck::Box &box = boxOf(check, payment);
            for (const TypedAmount &c : kTypedAmounts) {
                SCOPED_TRACE(c.typed);
                // The sale's total is what the box should read, so a read amount settles it.
                const QString total = QString::number(c.value, 'f', 2);
                auto typed = [&](const char *field) {
                    if (qstrcmp(field, payment) == 0)
                        return QString::fromUtf8(c.typed);
                    if (qstrcmp(field, "rtotal") == 0 || qstrcmp(field, "rsubtotal") == 0)
                        return total;
                    return QStringLiteral("0,00");
                };
                ClosingAmounts amounts;
                ClosingRefusal refusal = check.read(typed, amounts);
                if (!refusal.refused())
                    refusal = check.check(amounts);
                if (c.refused) {
                    ASSERT_TRUE(refusal.refused());
                    EXPECT_EQ(refusal.field, QString::fromLatin1(payment));
                    const bool negative = QString::fromUtf8(c.typed).startsWith(u'-');
                    if (box.rule.negative && negative)
                        EXPECT_EQ(refusal.message, check.texts().negativePayment);
                    else
                        EXPECT_TRUE(refusal.message.contains(box.caption))
                            << refusal.message.toStdString();
                } else {
                    EXPECT_FALSE(refusal.refused()) << refusal.message.toStdString();
                    EXPECT_EQ(amounts.payment(check.kind(payment)), Money(c.value));
                    EXPECT_EQ(amounts.paid(), Money(c.value));
                    EXPECT_TRUE(amounts.owed().isZero());
                }
            }
        }
    }
}

} // namespace
} // namespace kd::testing
