#pragma once

// The rules a closing holds its amounts to before anything is written, written once for the
// sale closing, both pre-sale closings and the legacy invoice's payment: each typed box read
// by its rule (what is no amount, or a negative where none is allowed, refused by the box's
// caption); no payment below zero; store credit and agreement within the total (ten cents of
// slack); nothing less paid than the total; store credit not together with agreement; the
// change only out of the cash tendered. A closing gives the texts its own window shows (a
// rule without a text is not its rule) and runs the steps in its own order. No widget: the
// window shows the refusal and focuses the box it names.

#include "sales/closing/closingamounts.h"

#include "platform/text/numberformat.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace kd::sales {

// What a check refused, to be shown by the window; an empty message when all is well.
struct ClosingRefusal
{
    enum class Kind { Warning, Error };

    QString message;
    QString field; // the box that takes the focus; none when empty
    Kind kind = Kind::Warning;

    bool refused() const { return !message.isEmpty(); }
};

// The refusal shown ("Atenção" for a warning, "Erro" for an error) and its box focused; true
// when there was one.
bool showRefusal(QWidget *window, const ClosingRefusal &refusal);

class ClosingCheck
{
public:
    // A box a person types an amount into, with its caption for refusals.
    struct Box
    {
        const char *field;
        QString caption;
        text::NumberRule rule;
    };
    // The messages of the window; an empty one leaves its rule out.
    struct Texts
    {
        QString negativePayment; // a payment below zero
        QString overTerms;       // store credit and agreement beyond the total
        QString shortfall;       // less paid than the total
        QString bothTerms;       // store credit together with agreement
        QString mismatch;        // more paid than the total and the cash tendered make change of
    };

    // `payments`: the payment boxes in the window's order (the kinds of its ClosingAmounts),
    // the cash ("rdinheiro") among them.
    ClosingCheck(QList<Box> boxes, QList<const char *> payments, Texts texts);

    const QList<Box> &boxes() const { return m_boxes; }
    const QList<const char *> &payments() const { return m_payments; }
    const Texts &texts() const { return m_texts; }
    // The kind of a payment box; -1 when the closing has no such box.
    int kind(const char *field) const;

    // Every box's text (`typed` gives it by field) read by its rule, in the boxes' order;
    // the subtotal, discount, increase, total and payments among them fill `into`.
    ClosingRefusal read(const std::function<QString(const char *field)> &typed,
                        ClosingAmounts &into) const;

    ClosingRefusal negativePayment(const ClosingAmounts &amounts) const;
    ClosingRefusal overTerms(const ClosingAmounts &amounts) const;
    ClosingRefusal shortfall(const ClosingAmounts &amounts) const;
    ClosingRefusal bothTerms(const ClosingAmounts &amounts) const;
    ClosingRefusal changeFromCash(const ClosingAmounts &amounts) const;
    // The steps above that have a text, in that order; the first refusal.
    ClosingRefusal check(const ClosingAmounts &amounts) const;

private:
    text::Money paid(const ClosingAmounts &amounts, const char *field) const;

    QList<Box> m_boxes;
    QList<const char *> m_payments;
    Texts m_texts;
};

} // namespace kd::sales
