#pragma once

// "NFE | Pagamento": how a legacy invoice is paid, split over nine forms. The dialog checks
// the split and the customer's credit and hands the result to the invoice's save, which
// writes it with the invoice; it writes nothing itself.

#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/legacyservices.h"
#include "platform/text/money.h"
#include "sales/closing/closingcheck.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::invoicing {

class Tfrmnotafiscal_pagamento : public QDialog
{
    Q_OBJECT

public:
    // `stored`: the invoice's c000061_1 row, shown again (empty when there is none).
    Tfrmnotafiscal_pagamento(LegacyInvoiceServices &services, const LegacyInvoiceDraft &draft,
                             const QVariantMap &stored, QWidget *owner = nullptr);

    // The dialog's boxes, with their captions and rules, and the checks of the split.
    static sales::ClosingCheck closingCheck();

    bool bFinalizado = false;
    const LegacyPayment &payment() const { return m_payment; }

    void recompute();
    bool Confirmar();
    void SemPagamento();
    void descontoLeft(bool percent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Throws text::NumberError naming the box.
    text::Money amount(const char *name) const;
    void setAmount(const char *name, text::Money v);
    bool creditAllowed(text::Money crediario);

    LegacyInvoiceServices &m_services;
    const LegacyInvoiceDraft &m_draft;
    QMap<QString, QLineEdit *> m_edits;
    QLabel *m_rsoma = nullptr, *m_rdiferenca = nullptr;
    QPushButton *m_bconfirmar = nullptr;
    text::Money m_soma, m_diferenca;
    LegacyPayment m_payment;
    sales::ClosingCheck m_check;
};

} // namespace kd::invoicing
