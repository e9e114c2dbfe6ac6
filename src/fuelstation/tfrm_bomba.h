#pragma once

#include "fuelstation/fuelregister.h"

class QLineEdit;

namespace kd::fuelstation {

// The pump register "BOMBA | Ficha de Cadastro" over p000002; the automation knows no pumps.
class Tfrm_bomba : public FuelRegister
{
    Q_OBJECT

public:
    Tfrm_bomba(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
               QWidget *owner = nullptr);

protected:
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;

private:
    QLineEdit *m_numero = nullptr;
};

} // namespace kd::fuelstation
