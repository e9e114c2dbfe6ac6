#pragma once

// The amount boxes of a closing window, found by their names (rsubtotal, rdesconto2,
// racrescimo2, rtotal, the payment boxes, rsoma, rdiferenca), read into ClosingAmounts and
// shown back from it. A window derives from it beside QDialog and keeps its boxes and how
// they read a typed text. While typing, a box whose text is no number yet counts as
// nothing: confirming refuses it by its caption first.

#include "sales/closing/closingamounts.h"
#include "sales/closing/saledescriptor.h"

#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace kd::sales {

class ClosingBoxes
{
public:
    // A box's amount by the window's rule; throws text::NumberError.
    using Reader = std::function<text::Money(const QLineEdit *)>;

    QLineEdit *edit(const char *field) const;
    text::Money value(const char *field) const;
    void setValue(const char *field, text::Money amount);
    // The boxes as the sale writer takes them; a form of payment the window lacks is 0.
    PaymentSplit paymentSplit() const;

    static QString mismatchText()
    {
        return QStringLiteral("Os valores informados nas formas de pagamento não confere com o "
                              "valor total desta venda! Favor verificar!");
    }

protected:
    ClosingBoxes(QWidget *window, QList<const char *> payments, Reader reader);
    virtual ~ClosingBoxes() = default;

    struct AdjustBoxes
    {
        QLineEdit *rdesconto1, *rdesconto2, *racrescimo1, *racrescimo2;
    };
    // The discount and the increase, by percentage (shown as 0,00%) and by value.
    AdjustBoxes makeAdjustBoxes();
    static QString percentText(double value);

    const QList<const char *> &paymentFields() const { return m_payments; }
    ClosingAmounts amounts() const;
    // rdesconto2, racrescimo2, rtotal and the payments where they changed; rsoma and
    // rdiferenca.
    void showAmounts(const ClosingAmounts &amounts);
    // Each payment box shown again as the amount it reads (what is no number as 0,00), then
    // the sums.
    void reshowPayments();
    // The payments as they read, shown again, with their sum and difference.
    void recomputeSums();
    // The total from the subtotal, the discount and the increase, then the sums.
    void recomputeTotal();

private:
    QWidget *m_window;
    QList<const char *> m_payments;
    Reader m_reader;
};

} // namespace kd::sales
