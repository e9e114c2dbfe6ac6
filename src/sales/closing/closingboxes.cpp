/*
 * Moves amounts between a window's line edits and a ClosingAmounts. Boxes are looked up by object
 * name at each access, so one the window lacks reads as zero and ignores writes. Both
 * recomputeSums and recomputeTotal read everything through amounts and write back through
 * showAmounts; only the second derives the total afresh.
 */
#include "sales/closing/closingboxes.h"

#include "platform/text/numberformat.h"
#include "treasury/cash/cashformparts.h"

#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace kd::sales {

// The order of the payment names defines the payment kinds. Only the pointers are kept, so the
// names must outlive this object, as string literals do.
ClosingBoxes::ClosingBoxes(QWidget *window, QList<const char *> payments, Reader reader)
    : m_window(window)
    , m_payments(std::move(payments))
    , m_reader(std::move(reader))
{
}

ClosingBoxes::AdjustBoxes ClosingBoxes::makeAdjustBoxes()
{
    AdjustBoxes b{cash::makeAmountEdit(m_window, QStringLiteral("rdesconto1")),
                  cash::makeAmountEdit(m_window, QStringLiteral("rdesconto2")),
                  cash::makeAmountEdit(m_window, QStringLiteral("racrescimo1")),
                  cash::makeAmountEdit(m_window, QStringLiteral("racrescimo2"))};
    // All four boxes are made as amount boxes; the two percentage ones then have their text
    // replaced by the percent form.
    b.rdesconto1->setText(percentText(0));
    b.racrescimo1->setText(percentText(0));
    return b;
}

QString ClosingBoxes::percentText(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00%"), value);
}

QLineEdit *ClosingBoxes::edit(const char *field) const
{
    return m_window->findChild<QLineEdit *>(QString::fromLatin1(field));
}

text::Money ClosingBoxes::value(const char *field) const
{
    const QLineEdit *e = edit(field);
    if (!e)
        return {};
    try {
        return m_reader(e);
    } catch (const text::NumberError &) {
        // Not a number yet: the sums count it as nothing until confirming refuses it.
        return {};
    }
}

void ClosingBoxes::setValue(const char *field, text::Money amount)
{
    if (QLineEdit *e = edit(field))
        cash::setAmount(e, amount.toDouble());
}

PaymentSplit ClosingBoxes::paymentSplit() const
{
    // Pairs box names with the members they fill. The names are fixed here and do not come from
    // m_payments, so a new form of payment needs its own row as well.
    static const std::pair<const char *, text::Money PaymentSplit::*> boxes[] = {
        {"rsubtotal", &PaymentSplit::subtotal},    {"rdesconto2", &PaymentSplit::desconto},
        {"racrescimo2", &PaymentSplit::acrescimo}, {"rtotal", &PaymentSplit::total},
        {"rdinheiro", &PaymentSplit::dinheiro},    {"rchequeav", &PaymentSplit::chequeav},
        {"rchequeap", &PaymentSplit::chequeap},    {"rcartaocred", &PaymentSplit::cartaocred},
        {"rcartaodeb", &PaymentSplit::cartaodeb},  {"rcrediario", &PaymentSplit::crediario},
        {"rconvenio", &PaymentSplit::convenio},    {"rfinanceira", &PaymentSplit::financeira}};
    PaymentSplit p;
    for (const auto &[field, member] : boxes)
        p.*member = value(field);
    return p;
}

// Kind k is the box named at position k of m_payments, the same mapping showAmounts uses to write
// back.
ClosingAmounts ClosingBoxes::amounts() const
{
    ClosingAmounts a(int(m_payments.size()));
    a.setSubtotal(value("rsubtotal"));
    a.setDiscount(value("rdesconto2"));
    a.setIncrease(value("racrescimo2"));
    a.setTotal(value("rtotal"));
    for (int kind = 0; kind < a.kinds(); ++kind)
        a.setPayment(kind, value(m_payments.at(kind)));
    return a;
}

// The amounts must not have more kinds than m_payments has names, since each kind is used as an
// index into that list. The subtotal is read by amounts but not written back here.
void ClosingBoxes::showAmounts(const ClosingAmounts &a)
{
    // Only what changed is written: a box still holding what is no number keeps it, to be
    // refused by its caption.
    auto change = [this](const char *field, text::Money amount) {
        // A box holding "abc" reads as zero, and so does the amount taken from it; the two match
        // and the text stays.
        if (value(field) != amount)
            setValue(field, amount);
    };
    change("rdesconto2", a.discount());
    change("racrescimo2", a.increase());
    change("rtotal", a.total());
    for (int kind = 0; kind < a.kinds(); ++kind)
        change(m_payments.at(kind), a.payment(kind));
    // These two are results, so they are always rewritten. The difference goes negative on
    // overpayment: a total of 100.00 with 120.00 paid shows -20.00.
    setValue("rsoma", a.paid());
    setValue("rdiferenca", a.owed());
}

void ClosingBoxes::reshowPayments()
{
    // A box holding what is no number keeps it, to be refused by its caption on confirming.
    for (const char *field : std::as_const(m_payments)) {
        const QLineEdit *e = edit(field);
        if (!e)
            continue;
        try {
            // Calls the reader directly because value would turn an unreadable text into zero,
            // which would then overwrite it.
            setValue(field, m_reader(e));
        } catch (const text::NumberError &) {
        }
    }
    recomputeSums();
}

void ClosingBoxes::recomputeSums()
{
    showAmounts(amounts());
}

// A subtotal of 100.00 with 10.00 discount and 5.00 increase gives 95.00; the payments stay as
// typed, so the difference absorbs the new total.
void ClosingBoxes::recomputeTotal()
{
    ClosingAmounts a = amounts();
    a.recomputeTotal();
    showAmounts(a);
}

} // namespace kd::sales
