/*
 * Decides whether a closing may go ahead and gives the first reason against it. The typed texts go
 * through read into a ClosingAmounts, check runs its rules over those amounts, and showRefusal
 * displays the outcome and moves the focus. A default ClosingRefusal means no objection, and an
 * empty message in m_texts switches its rule off. Payment kinds are positions in m_payments, so
 * the amounts checked must be filled in that same order.
 */
#include "sales/closing/closingcheck.h"

#include "platform/dialogs/dialogs.h"

#include <QWidget>

#include <utility>

namespace kd::sales {

namespace {

const char kCash[] = "rdinheiro";
const char kStoreCredit[] = "rcrediario";
const char kAgreement[] = "rconvenio";

ClosingRefusal refusal(const QString &message, const QString &field,
                       ClosingRefusal::Kind kind = ClosingRefusal::Kind::Warning)
{
    return {message, field, kind};
}

} // namespace

// True means a refusal was shown and the caller should stop. The focus moves only if the refusal
// names a box and the window has it.
bool showRefusal(QWidget *window, const ClosingRefusal &refusal)
{
    if (!refusal.refused())
        return false;
    if (refusal.kind == ClosingRefusal::Kind::Error)
        dialogs::error(QStringLiteral("Erro"), refusal.message);
    else
        dialogs::warning(QStringLiteral("Atenção"), refusal.message);
    if (!refusal.field.isEmpty())
        if (QWidget *box = window->findChild<QWidget *>(refusal.field))
            box->setFocus(Qt::OtherFocusReason);
    return true;
}

ClosingCheck::ClosingCheck(QList<Box> boxes, QList<const char *> payments, Texts texts)
    : m_boxes(std::move(boxes))
    , m_payments(std::move(payments))
    , m_texts(std::move(texts))
{
}

// Compares the characters, not the pointers, since equal names may lie at different addresses.
int ClosingCheck::kind(const char *field) const
{
    for (int k = 0; k < m_payments.size(); ++k)
        if (qstrcmp(m_payments.at(k), field) == 0)
            return k;
    return -1;
}

// A name the window does not offer gives kind -1, which payment answers with zero, so the rules
// need no special case for missing boxes.
text::Money ClosingCheck::paid(const ClosingAmounts &amounts, const char *field) const
{
    return amounts.payment(kind(field));
}

// Reads the boxes in list order and stops at the first bad one. The result is gathered in a local
// object and copied to the output only at the end, so a refusal leaves the caller's amounts
// untouched.
ClosingRefusal ClosingCheck::read(const std::function<QString(const char *)> &typed,
                                  ClosingAmounts &into) const
{
    using Setter = void (ClosingAmounts::*)(text::Money);
    const std::pair<const char *, Setter> sums[] = {{"rsubtotal", &ClosingAmounts::setSubtotal},
                                                    {"rdesconto2", &ClosingAmounts::setDiscount},
                                                    {"racrescimo2", &ClosingAmounts::setIncrease},
                                                    {"rtotal", &ClosingAmounts::setTotal}};
    ClosingAmounts amounts(int(m_payments.size()));
    for (const Box &box : m_boxes) {
        const int payment = kind(box.field);
        Setter sum = nullptr;
        for (const auto &[field, set] : sums)
            if (qstrcmp(field, box.field) == 0)
                sum = set;
        try {
            if (payment < 0 && !sum) {
                // A percentage: read for its refusal, its amount is the window's.
                text::readNumber(typed(box.field), box.caption, box.rule);
                continue;
            }
            text::NumberRule rule = box.rule;
            // Amounts are held to two decimals whatever the box's rule says; the percentage boxes
            // above keep their own number of decimals.
            rule.decimals = 2;
            const text::Money amount = text::readMoney(typed(box.field), box.caption, {}, rule);
            if (payment >= 0)
                amounts.setPayment(payment, amount);
            else
                (amounts.*sum)(amount);
        } catch (const text::NumberError &error) {
            return refusal(error.text(), QString::fromLatin1(box.field));
        }
    }
    into = amounts;
    return {};
}

ClosingRefusal ClosingCheck::negativePayment(const ClosingAmounts &amounts) const
{
    // A negative payment would be written as money leaving the drawer.
    if (m_texts.negativePayment.isEmpty())
        return {};
    for (int k = 0; k < m_payments.size(); ++k)
        if (amounts.payment(k) < text::Money())
            return refusal(m_texts.negativePayment, QString::fromLatin1(m_payments.at(k)));
    return {};
}

ClosingRefusal ClosingCheck::overTerms(const ClosingAmounts &amounts) const
{
    if (m_texts.overTerms.isEmpty())
        return {};
    // Allows ten cents over the total: for 100.00, credit and agreement together may reach 100.10,
    // while 100.11 is refused.
    if (paid(amounts, kStoreCredit) + paid(amounts, kAgreement)
        > amounts.total() + text::Money::fromCents(10))
        return refusal(m_texts.overTerms, QString::fromLatin1(kStoreCredit));
    return {};
}

// Names no box, as the missing amount could go into several, so the focus stays where it is. With
// this message empty, an underpaid sale still falls to changeFromCash, which also requires nothing
// owed.
ClosingRefusal ClosingCheck::shortfall(const ClosingAmounts &amounts) const
{
    if (m_texts.shortfall.isEmpty() || !(amounts.owed() > text::Money()))
        return {};
    return refusal(m_texts.shortfall, {}, ClosingRefusal::Kind::Error);
}

ClosingRefusal ClosingCheck::bothTerms(const ClosingAmounts &amounts) const
{
    // Both on terms would need two plans; the instalment window makes one.
    if (m_texts.bothTerms.isEmpty() || !(paid(amounts, kStoreCredit) > text::Money())
        || !(paid(amounts, kAgreement) > text::Money()))
        return {};
    return refusal(m_texts.bothTerms, QString::fromLatin1(kAgreement),
                   ClosingRefusal::Kind::Error);
}

ClosingRefusal ClosingCheck::changeFromCash(const ClosingAmounts &amounts) const
{
    // Change may only come out of cash. For a total of 100.00, card 80.00 and cash 50.00 pass, as
    // the change of 30.00 fits in the cash; card 120.00 and cash 10.00 are refused, as 20.00 does
    // not. Without a cash box only an exact payment passes.
    if (m_texts.mismatch.isEmpty() || amounts.settledWithChangeFrom(kind(kCash)))
        return {};
    return refusal(m_texts.mismatch, QString::fromLatin1(kCash));
}

// The order decides which message the user sees. Negative payments come first because the later
// rules add payments up, where a negative one could offset another. The shortfall comes before
// changeFromCash, which would otherwise report it with the general mismatch text.
ClosingRefusal ClosingCheck::check(const ClosingAmounts &amounts) const
{
    for (auto step :
         {&ClosingCheck::negativePayment, &ClosingCheck::overTerms, &ClosingCheck::shortfall,
          &ClosingCheck::bothTerms, &ClosingCheck::changeFromCash}) {
        ClosingRefusal r = (this->*step)(amounts);
        if (r.refused())
            return r;
    }
    return {};
}

} // namespace kd::sales
