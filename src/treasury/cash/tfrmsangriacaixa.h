#pragma once

// The bleed of cash out of the current register ("Sangria (Retirada)"), opened by the
// sales list and the service-order menu after the register log-in.

#include "treasury/cash/cashamountform.h"

namespace kd::cash {

class Tfrmsangriacaixa : public CashAmountForm
{
    Q_OBJECT

public:
    explicit Tfrmsangriacaixa(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr)
        : CashAmountForm(modulo, QStringLiteral("Sangria (Retirada)"),
                         QStringLiteral("Valor da Retirada:"), false, owner)
    {
        setObjectName(QStringLiteral("Tfrmsangriacaixa"));
    }
};

} // namespace kd::cash
