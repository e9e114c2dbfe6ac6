#pragma once

#include "fuelstation/fuelregister.h"

class QComboBox;
class QLineEdit;

namespace kd::fuelstation {

// The nozzle register "BICO | Ficha de Cadastro" over p000003, mirrored into the
// automation's `bicos` by the nozzle number `Num_Bico`. Choosing the tank copies its fuel.
class Tfrm_bico : public FuelRegister
{
    Q_OBJECT

public:
    Tfrm_bico(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // Choosing a tank: its fuel becomes the nozzle's Descricao (empty for an unknown tank).
    void tankChosen(const QString &text);

protected:
    void openDataset() override;
    bool validate() override;
    void writeMirror() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;

private:
    QLineEdit *m_numero = nullptr;
    QComboBox *m_tanque = nullptr;
    QComboBox *m_bomba = nullptr;
};

} // namespace kd::fuelstation
