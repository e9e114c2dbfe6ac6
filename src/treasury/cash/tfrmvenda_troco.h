#pragma once

// The change dialog ("Troco") of the sale, pre-sale and service-order closings: it shows
// the change its caller gives and waits for "OK"; it computes nothing and answers nothing.

#include <QDialog>

class QLabel;

namespace kd::cash {

class Tfrmvenda_troco : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmvenda_troco(QWidget *owner = nullptr);

    // ltroco shows the change as "###,###,##0.00" (changeText).
    void setTroco(double troco);
    QLabel *ltroco() const { return m_ltroco; }

    // Creates the dialog over the caller, shows the change modally and frees it.
    static void mostrar(QWidget *owner, double troco);

private:
    QLabel *m_ltroco = nullptr;
};

} // namespace kd::cash
