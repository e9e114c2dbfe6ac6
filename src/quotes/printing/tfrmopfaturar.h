#pragma once

// "Lumbra | Opções de Faturamento": bills the quote as a simple sale (F11, the fiscal-coupon
// road, then the roll receipt when the configuration prints quotes at once) or with an NF-e
// invoice (F12, after the nature of the operation; "Cancelar" there bills nothing). Closed
// from the system menu it bills nothing.

#include "quotes/printing/printservices.h"
#include "quotes/printing/quoteprintdata.h"

#include <QDialog>

namespace kd::quotes::printing {

class TfrmOpFaturar : public QDialog
{
    Q_OBJECT

public:
    TfrmOpFaturar(PrintServices services, QString quote, QWidget *owner = nullptr);

    void FormShow();
    void VendaSimples1Click();
    void NotaFiscal1Click();
    const QuoteCustomerBlock &customer() const { return m_customer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PrintServices m_services;
    QString m_quote;
    QuoteCustomerBlock m_customer;
};

} // namespace kd::quotes::printing
