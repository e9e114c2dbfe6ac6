#pragma once

// " Aviso de Impressão": prints a legacy invoice laid out by prepareInvoicePrint through
// the template rel/f000061 ("Fonte Windows"), as text on the pre-printed continuous form
// to NF_IMPRESSORA ("Fonte MS-DOS"), or lays out the custom item list ("Personalizado").
// A print that fails is reported and undoes nothing: the invoice is already stored.

#include "invoicing/printing/invoiceprint.h"
#include "invoicing/printing/printservices.h"
#include "platform/report/report.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;

namespace kd::invoicing::printing {

class Tfrmnotafiscal_impressao : public QDialog
{
    Q_OBJECT

public:
    Tfrmnotafiscal_impressao(PrintServices services, std::unique_ptr<InvoicePrint> print,
                             QWidget *owner = nullptr);
    ~Tfrmnotafiscal_impressao() override;

    static QString className() { return QStringLiteral("Tfrmnotafiscal_impressao"); }

    QComboBox *combo_modelo() const { return m_combo_modelo; }
    InvoicePrint &print() { return *m_print; }
    QString devicePath() const { return m_device; }
    // The rows of "Personalizado", apart from the form's lines.
    const report::RowSet &personalizado() const { return m_personalizado; }
    report::Report &report() { return m_report; }

    // NF_TIPO pre-selects the layout, NF_IMPRESSORA is the device path.
    void FormShow();
    // "Imprimir": the selected layout, then the form closes. False when it failed.
    bool bgravarClick();
    bool tpa4logoClick();
    bool tprazaoClick();
    void Personalizado1Click();
    // "Alterar": the template in the editor after a supervisor's log-in.
    bool BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loadTemplate();

    PrintServices m_services;
    std::unique_ptr<InvoicePrint> m_print;
    report::Report m_report;
    report::RowSet m_headerRows, m_customerRows, m_carrierRows, m_personalizado, m_issuer;
    QString m_device;
    bool m_shown = false;
    QComboBox *m_combo_modelo = nullptr;
    QPushButton *m_bgravar = nullptr;
};

// One row of named values, for the templates.
report::RowSet singleRow(const QVariantMap &row);

} // namespace kd::invoicing::printing
