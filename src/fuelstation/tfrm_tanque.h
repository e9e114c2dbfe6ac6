#pragma once

#include "fuelstation/fuelregister.h"

class QComboBox;
class QLineEdit;

namespace kd::fuelstation {

// The tank register "TANQUE | Ficha de Cadastro" over p000001, mirrored into the
// automation's `tanque` by the tank number `Ref`.
class TFrm_tanque : public FuelRegister
{
    Q_OBJECT

public:
    TFrm_tanque(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                QWidget *owner = nullptr);

protected:
    void openDataset() override;
    bool validate() override;
    void writeMirror() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;

private:
    QLineEdit *m_ref = nullptr;
    QComboBox *m_combustivel = nullptr;
};

} // namespace kd::fuelstation
