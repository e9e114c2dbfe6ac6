#pragma once

// The supply of change into the current register ("Suprimento de Caixa"), opened by the
// sales list and the service-order menu after the register log-in.

#include "treasury/cash/cashamountform.h"

namespace kd::cash {

class Tfrmsuprimentocaixa : public CashAmountForm
{
    Q_OBJECT

public:
    explicit Tfrmsuprimentocaixa(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr)
        : CashAmountForm(modulo, QStringLiteral("Suprimento de Caixa"),
                         QStringLiteral("Suprimento:"), true, owner)
    {
        setObjectName(QStringLiteral("Tfrmsuprimentocaixa"));
    }
};

} // namespace kd::cash
