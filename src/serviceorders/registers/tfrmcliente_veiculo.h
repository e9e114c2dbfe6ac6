#pragma once

// The customers' vehicles ("Clientes - Cadastro de Veículos") over the data module's
// qrcliente_veiculo. Writes no user log.

#include "serviceorders/registers/vehicleregister.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::ui {
class CodeField;
} // namespace kd::ui

namespace kd::serviceorders {

class Tfrmcliente_veiculo : public VehicleRegister
{
    Q_OBJECT

public:
    Tfrmcliente_veiculo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                        QWidget *owner = nullptr);

    ui::CodeField *ecodcliente() const { return m_ecodcliente; }
    // The customer look-up button.
    void escolherCliente();

protected:
    QString nameColumn() const override { return QStringLiteral("VEICULO"); }
    QString nameMissingText() const override { return invalidNameText(); }
    void openDataset() override;
    QString userLogText(int) const override { return {}; }
    void locate() override;
    QWidget *firstField() const override;
    void currentRecordChanged() override;

private:
    // The name of the customer found, else of the record's.
    void showCustomerName(const QString &found = QString());

    ui::CodeField *m_ecodcliente = nullptr;
    QPushButton *m_bcliente = nullptr;
    QLabel *m_lcliente = nullptr;
    QLineEdit *m_eveiculo = nullptr;
};

} // namespace kd::serviceorders
