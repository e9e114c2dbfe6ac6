#pragma once

// The amount boxes both pre-sale closings share: the discount and the increase, each by
// percentage or by value, and the payment boxes, read by the typed-number rules ("abc" or a
// negative amount is refused with the box's caption when it is left, and nothing is
// computed from it). A closing window derives from it beside QDialog and lays the boxes out.

#include "platform/ui/numberboxes.h"
#include "sales/closing/closingboxes.h"

#include <QStringList>

class QLineEdit;
class QWidget;

namespace kd::presale {

class PreSaleClosingBoxes : public sales::ClosingBoxes
{
public:
    void leaveDiscountPercent() { leavePercent("rdesconto1", "rdesconto2"); }
    void leaveDiscountValue() { leaveValue("rdesconto1", "rdesconto2"); }
    void leaveIncreasePercent() { leavePercent("racrescimo1", "racrescimo2"); }
    void leaveIncreaseValue() { leaveValue("racrescimo1", "racrescimo2"); }
    void leavePayment();

protected:
    struct Edits
    {
        QLineEdit *rdesconto1 = nullptr, *rdesconto2 = nullptr;
        QLineEdit *racrescimo1 = nullptr, *racrescimo2 = nullptr;
        QList<QLineEdit *> payments;
    };
    // zeroSubtotalStops: a value typed over a zero subtotal changes neither its percentage
    // nor the total.
    PreSaleClosingBoxes(QWidget *window, QList<const char *> payments, bool zeroSubtotalStops);

    // The discount, increase and payment boxes under their rules (payments by `captions`),
    // Enter moving from each to the next.
    Edits makeEdits(const QStringList &captions);
    // False when a refused box or a zero subtotal stopped it.
    bool leaveValue(const char *percentField, const char *valueField);
    void leavePercent(const char *percentField, const char *valueField);
    static QString percentText(double value);

    ui::NumberBoxes m_boxes;

private:
    QWidget *m_window;
    bool m_zeroSubtotalStops;
};

} // namespace kd::presale
