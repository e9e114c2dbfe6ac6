#pragma once

#include "fiscalfiles/nfse/rpsfile.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::fiscalfiles::nfse {

// "Exportar RPS NFS-e": the RPS file of the coupon sales of a period for the current company
// (the data module's qrFilial). The whole file is built before the save dialog; a refusal
// or a database error is shown and nothing is written.
class TfrmExportarArquivoRPS : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExportarArquivoRPS(frame::Tfrmmodulo &modulo, QWidget *parent = nullptr);

    // "Gerar Arquivo": true when a file was written.
    bool btnGerarClick();
    RpsOptions options() const;

private:
    frame::Tfrmmodulo &m_modulo;
    QDateEdit *dtinicio = nullptr;
    QDateEdit *dtfim = nullptr;
    QTimeEdit *hrinicio = nullptr;
    QTimeEdit *hrfim = nullptr;
    QComboBox *cbopcaosimples = nullptr;
    QLineEdit *edtservfed = nullptr;
    QLineEdit *edtservmun = nullptr;
    QPushButton *btnGerar = nullptr;
    QPushButton *bfechar = nullptr;
};

} // namespace kd::fiscalfiles::nfse
