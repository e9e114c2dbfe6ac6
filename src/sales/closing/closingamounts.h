#pragma once

// The amounts of a sale or pre-sale closing: the subtotal, the discount and the increase on
// it, the total, what each payment box holds, their sum, what is still owed and the change.
// Cents throughout (text::Money); a percentage is of the subtotal and enters an amount by
// Arredondar's rule. No widget: a closing window reads its boxes into one, changes it and
// shows it back. Payment kinds are the window's box positions; a kind outside them is
// nothing.

#include "platform/text/money.h"

#include <QList>

namespace kd::sales {

class ClosingAmounts
{
public:
    explicit ClosingAmounts(int kinds = 0);

    text::Money subtotal() const { return m_subtotal; }
    void setSubtotal(text::Money amount) { m_subtotal = amount; }
    text::Money discount() const { return m_discount; }
    void setDiscount(text::Money amount) { m_discount = amount; }
    text::Money increase() const { return m_increase; }
    void setIncrease(text::Money amount) { m_increase = amount; }
    text::Money total() const { return m_total; }
    void setTotal(text::Money amount) { m_total = amount; }

    int kinds() const { return int(m_payments.size()); }
    text::Money payment(int kind) const;
    void setPayment(int kind, text::Money amount);

    // The total again: the subtotal less the discount plus the increase.
    void recomputeTotal() { m_total = m_subtotal - m_discount + m_increase; }
    // `percent` of the subtotal, to the cent (halves away from zero).
    text::Money ofSubtotal(double percent) const;
    // What `part` is of the subtotal, in percent; 0 of a zero subtotal.
    double percentOfSubtotal(text::Money part) const;

    // The payment boxes together.
    text::Money paid() const;
    // What the payments leave of the total; below zero, what they pay over it.
    text::Money owed() const { return m_total - paid(); }
    // What is paid over the total, handed back; 0 when nothing is over.
    text::Money change() const;
    // Nothing owed, and what is paid over comes out of the cash box `cash` alone.
    bool settledWithChangeFrom(int cash) const;
    // The change handed back: the cash box keeps what stays in the drawer.
    void giveChangeFrom(int cash) { setPayment(cash, payment(cash) - change()); }
    // The one kind (other than `passedOver`) holding more than zero; -1 for none or several.
    int singlePayment(int passedOver = -1) const;

private:
    text::Money m_subtotal, m_discount, m_increase, m_total;
    QList<text::Money> m_payments;
};

} // namespace kd::sales
