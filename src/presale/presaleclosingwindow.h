#pragma once

// What both pre-sale closings share: the window of amounts (the discount and the increase,
// each by percentage or by value, the payment boxes, their sum and difference), read by the
// typed-number rules ("abc" or a negative amount is refused with the box's caption when it is
// left, and nothing is computed from it); the customer's credit check; the change only out of
// the cash; the sale code given back when nothing was written; and the write through the one
// sale writer, whose refusals are shown and end the closing as Failed.

#include "platform/ui/numberboxes.h"
#include "presale/presaleclosing.h"
#include "sales/closing/closingboxes.h"
#include "sales/closing/closingcheck.h"
#include "sales/closing/closingservices.h"
#include "salesdocs/printing/salecontext.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kd::sales {
class SaleWriter;
} // namespace kd::sales

namespace kd::presale {

// What the list hands to a closing window.
struct PreSaleContext
{
    PreSaleHeader header;
    QVector<PreSaleItem> items;
    PreSaleCustomer customer;
    text::Money saldoLimite; // saldo_limite_prevenda
    QString dataTexto;       // lvenda_data: the pre-sale's date as text
};

class PreSaleClosingWindow : public QDialog, public sales::ClosingBoxes
{
    Q_OBJECT

public:
    enum class Outcome { Editing, Written, Failed };

    // What a closing window is made of: its payment boxes (cash first) with their captions,
    // the caption of its confirm button and whether a value typed over a zero subtotal
    // changes neither its percentage nor the total.
    struct Shape
    {
        QList<const char *> payments;
        QStringList captions;
        QString confirmCaption;
        bool zeroSubtotalStops = false;
        sales::ClosingCheck::Texts texts;
    };
    // The boxes of a window of this shape, with their captions and rules, and its checks.
    static sales::ClosingCheck closingCheck(const Shape &shape);

    ~PreSaleClosingWindow() override;

    // The confirm button. Editing when a check stopped it (the window stays open).
    virtual Outcome confirmar() = 0;

    void leaveDiscountPercent() { leavePercent("rdesconto1", "rdesconto2"); }
    virtual void leaveDiscountValue() { leaveValue("rdesconto1", "rdesconto2"); }
    void leaveIncreasePercent() { leavePercent("racrescimo1", "racrescimo2"); }
    void leaveIncreaseValue() { leaveValue("racrescimo1", "racrescimo2"); }
    void leavePayment();

    Outcome outcome() const { return m_outcome; }
    const QString &saleCode() const { return m_code; }
    // A test's fault inside the writer.
    void setStepHook(std::function<void(int step)> hook) { m_stepHook = std::move(hook); }

    static QString failureText()
    {
        return QStringLiteral("Esta venda não poder ser concluída por ter gerado erros! Todos os "
                              "lançamentos feitos nela serão cancelados!");
    }

public slots:
    void reject() override;

protected:
    PreSaleClosingWindow(sales::ClosingServices services, PreSaleContext context,
                         const Shape &shape, QWidget *owner);

    // What a payment box runs when it is left.
    virtual void paymentLeft(const QLineEdit *) { leavePayment(); }
    // The pre-sale's amounts into the boxes; the increase as given.
    void showPreSale(text::Money increase);
    // False when a refused box or a zero subtotal stopped it.
    bool leaveValue(const char *percentField, const char *valueField);
    void leavePercent(const char *percentField, const char *valueField);

    // The customer's credit when `planned` is on terms and the branch limits it: blocked
    // (and, with refuseSpc, in the SPC) refuses; in observation and over the limit ask.
    bool checkCustomer(bool limited, bool planned, bool refuseSpc);
    bool checkNegativePayments();
    // The change comes only out of the cash handed over: shown, and the cash keeps the rest.
    bool settleChange();
    // The instalment window for `amount` of `kind`; the plan it stored.
    bool planInstalments(text::Money amount, const QString &kind,
                         const std::function<void(QDialog &)> &prepare = {});
    // The cheques, typed in their own window before the sale and held for its unit of work.
    void registerCheques(bool cadastroCheque);
    PreSaleClosingInput closingInput() const;
    Outcome writeSale(sales::SaleWriter &writer, const sales::SaleDescriptor &sale);
    void giveCodeBack();

    sales::ClosingServices m_services;
    PreSaleContext m_context;
    QString m_code;
    bool m_codeUsed = false;
    Outcome m_outcome = Outcome::Editing;
    salesdocs::SalePrintContext m_written;
    QList<receivables::PlanRow> m_plan;
    QList<bank::Cheque> m_cheques;
    std::function<void(int)> m_stepHook;
    ui::NumberBoxes m_boxes;
    sales::ClosingCheck m_check;
    QPushButton *m_bconfirmar = nullptr;

private:
    bool m_zeroSubtotalStops;
};

} // namespace kd::presale
