#pragma once

// "Duplicata - Impressão": the invoice number and value and the first order number of the
// trade bills a closing is about to print. The caller presets number and value and reads the
// three answers after "OK" (fatura_ordem, fatura_numero, fatura_valor).

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kd::receivables::documents {

class TfrmDuplicata_Impressao final : public QDialog
{
    Q_OBJECT

public:
    TfrmDuplicata_Impressao(const QString &numero, double valor, QWidget *owner = nullptr);

    int fatura_ordem() const { return m_ordemValue; }
    QString fatura_numero() const { return m_numeroValue; }
    double fatura_valor() const { return m_valorValue; }

    void ok();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_numero;
    QDoubleSpinBox *m_valor;
    QSpinBox *m_ordem;
    int m_ordemValue = 0;
    QString m_numeroValue;
    double m_valorValue = 0;
};

} // namespace kd::receivables::documents
