/*
 * Gives VehicleRegister the column, message and box its save check needs, and adds the loading,
 * log text and search of the company's own vehicles.
 */
#pragma once

// The company's vehicles ("VEÍCULOS | Ficha de Cadastro") over the data module's qrveiculo.

#include "serviceorders/registers/vehicleregister.h"

class QLineEdit;

namespace kd::serviceorders {

class Tfrmveiculo : public VehicleRegister
{
    Q_OBJECT

public:
    Tfrmveiculo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                QWidget *owner = nullptr);

protected:
    QString nameColumn() const override { return QStringLiteral("NOME"); }
    QString nameMissingText() const override
    {
        return QStringLiteral("Favor informar um nome válido para este veículo!");
    }
    void openDataset() override;
    QString userLogText(int kind) const override;
    void locate() override;
    QWidget *firstField() const override;

private:
    // Null until the constructor has built the panel; validate reaches it through firstField to
    // put the focus back.
    QLineEdit *m_enome = nullptr;
};

} // namespace kd::serviceorders
