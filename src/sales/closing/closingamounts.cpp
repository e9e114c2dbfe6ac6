/*
 * Does the arithmetic of a closing in memory. The total is stored and moves only through setTotal
 * or recomputeTotal, while paid, owed and change are worked out from the current payments at each
 * call.
 */
#include "sales/closing/closingamounts.h"

namespace kd::sales {

ClosingAmounts::ClosingAmounts(int kinds)
    : m_payments(qMax(kinds, 0))
{
}

text::Money ClosingAmounts::payment(int kind) const
{
    return kind >= 0 && kind < kinds() ? m_payments.at(kind) : text::Money();
}

void ClosingAmounts::setPayment(int kind, text::Money amount)
{
    if (kind >= 0 && kind < kinds())
        m_payments[kind] = amount;
}

text::Money ClosingAmounts::ofSubtotal(double percent) const
{
    return text::Money(m_subtotal.toDouble() * percent / 100.0);
}

double ClosingAmounts::percentOfSubtotal(text::Money part) const
{
    return m_subtotal.isZero() ? 0.0 : part.toDouble() * 100.0 / m_subtotal.toDouble();
}

text::Money ClosingAmounts::paid() const
{
    text::Money sum;
    for (const text::Money &amount : m_payments)
        sum += amount;
    return sum;
}

// With a total of 100.00 and 120.00 paid, owed is -20.00 and the change 20.00; with 80.00 paid,
// owed is 20.00 and the change zero.
text::Money ClosingAmounts::change() const
{
    const text::Money over = -owed();
    return over > text::Money() ? over : text::Money();
}

bool ClosingAmounts::settledWithChangeFrom(int cash) const
{
    return owed() <= text::Money() && change() <= payment(cash);
}

int ClosingAmounts::singlePayment(int passedOver) const
{
    int single = -1;
    for (int kind = 0; kind < kinds(); ++kind) {
        if (kind == passedOver || !(m_payments.at(kind) > text::Money()))
            continue;
        // A second filled kind settles the answer, so the loop stops there.
        if (single >= 0)
            return -1;
        single = kind;
    }
    return single;
}

} // namespace kd::sales
