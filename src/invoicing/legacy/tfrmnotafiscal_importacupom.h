#pragma once

// "NOTAS FISCAIS | Importa Cupom Fiscal": a fiscal coupon's lines (c000032, model "2D") become
// the header and items of the legacy invoice form's draft. Nothing is written; the form's save
// stores the invoice.

#include "invoicing/legacy/legacyservices.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace kd::invoicing {

class Tfrmnotafiscal;

class Tfrmnotafiscal_importacupom : public QDialog
{
    Q_OBJECT

public:
    Tfrmnotafiscal_importacupom(LegacyInvoiceServices &services, Tfrmnotafiscal &invoice,
                                QWidget *owner = nullptr);

    void cupomLeft();
    // False when the coupon was refused (the dialog stays open).
    bool Importar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    LegacyInvoiceServices &m_services;
    Tfrmnotafiscal &m_invoice;
    QLineEdit *m_ecupom = nullptr;
    QComboBox *m_combo_ecf = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_memo = nullptr;
};

} // namespace kd::invoicing
