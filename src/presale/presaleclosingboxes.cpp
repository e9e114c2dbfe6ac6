/*
 * Keeps the discount, increase and payment boxes of a pre-sale closing consistent while the clerk
 * types. Each box is registered with a number rule, and every leave handler first runs the check
 * over the registered boxes and stops if one is refused. Percentage and value are two views of one
 * adjustment: leaving either one rewrites the other from the subtotal, then the total is
 * recomputed.
 */
#include "presale/presaleclosingboxes.h"

#include "platform/text/numberformat.h"
#include "treasury/cash/cashformparts.h"

#include <QLineEdit>
#include <QWidget>

namespace kd::presale {

// The base class is built before m_boxes, so the reader passed to it may be called only once
// construction is over.
PreSaleClosingBoxes::PreSaleClosingBoxes(QWidget *window, QList<const char *> payments,
                                         bool zeroSubtotalStops)
    : sales::ClosingBoxes(window, std::move(payments),
                          [this](const QLineEdit *box) { return m_boxes.money(box); })
    , m_window(window)
    , m_zeroSubtotalStops(zeroSubtotalStops)
{
}

QString PreSaleClosingBoxes::percentText(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00%"), value);
}

PreSaleClosingBoxes::Edits PreSaleClosingBoxes::makeEdits(const QStringList &captions)
{
    Edits e;
    e.rdesconto1 = cash::makeAmountEdit(m_window, QStringLiteral("rdesconto1"));
    e.rdesconto2 = cash::makeAmountEdit(m_window, QStringLiteral("rdesconto2"));
    e.racrescimo1 = cash::makeAmountEdit(m_window, QStringLiteral("racrescimo1"));
    e.racrescimo2 = cash::makeAmountEdit(m_window, QStringLiteral("racrescimo2"));
    e.rdesconto1->setText(percentText(0));
    e.racrescimo1->setText(percentText(0));
    for (int i = 0; i < paymentFields().size(); ++i) {
        e.payments << cash::makeAmountEdit(m_window, QString::fromLatin1(paymentFields().at(i)));
        // Captions are paired with the payment fields by position; a list that is too short gives
        // an empty caption, not a failure.
        m_boxes.add(e.payments.last(), captions.value(i), text::NumberRule::amount());
    }
    // Read as they are left and before the sale is written: "abc" is refused with its
    // caption, a negative discount or payment too.
    m_boxes.add(e.rdesconto1, QStringLiteral("Desconto:"), text::NumberRule::percentage());
    m_boxes.add(e.rdesconto2, QStringLiteral("Desconto:"), text::NumberRule::amount());
    m_boxes.add(e.racrescimo1, QStringLiteral("Acréscimo:"), text::NumberRule::percentage());
    m_boxes.add(e.racrescimo2, QStringLiteral("Acréscimo:"), text::NumberRule::amount());

    cash::moveOnEnter(e.rdesconto1, e.rdesconto2);
    cash::moveOnEnter(e.rdesconto2, e.racrescimo1);
    cash::moveOnEnter(e.racrescimo1, e.racrescimo2);
    if (!e.payments.isEmpty())
        cash::moveOnEnter(e.racrescimo2, e.payments.first());
    for (int i = 0; i + 1 < e.payments.size(); ++i)
        cash::moveOnEnter(e.payments[i], e.payments[i + 1]);
    return e;
}

void PreSaleClosingBoxes::leavePercent(const char *percentField, const char *valueField)
{
    if (!m_boxes.check())
        return;
    // The text is read before it is rewritten in percent format. With a subtotal of 200, leaving
    // 10 here puts 20 in the value box.
    const double percent = m_boxes.read(edit(percentField));
    edit(percentField)->setText(percentText(percent));
    // A zero percentage leaves the value as it was typed.
    if (percent != 0.0)
        setValue(valueField, amounts().ofSubtotal(percent).toDouble());
    recomputeTotal();
}

bool PreSaleClosingBoxes::leaveValue(const char *percentField, const char *valueField)
{
    if (!m_boxes.check())
        return false;
    // Writes the typed value back in the box's own format before the amounts are taken, so what
    // follows works from the figure shown.
    setValue(valueField, value(valueField));
    const sales::ClosingAmounts a = amounts();
    // No percentage can be derived from a zero subtotal. Depending on the window, that either ends
    // the work here or skips only the percentage and still updates the total.
    if (a.subtotal().isZero()) {
        if (m_zeroSubtotalStops)
            return false;
    } else {
        edit(percentField)
            ->setText(percentText(a.percentOfSubtotal(text::Money(value(valueField)))));
    }
    recomputeTotal();
    return true;
}

// A payment changes neither the adjustments nor the total, so there is nothing to derive back into
// the other boxes.
void PreSaleClosingBoxes::leavePayment()
{
    if (!m_boxes.check())
        return;
    reshowPayments();
}

} // namespace kd::presale
