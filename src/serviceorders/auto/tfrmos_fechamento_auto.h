#pragma once

// "O.S. AUTO | Fechamento      ": the closing of the workshop's order, the general closing
// with the workshop's rules (cash always posted, an order of nothing to pay closed with every
// payment at 0, the vehicle's fuel kept, no periodic service) and the print window after
// the commit; its instalments in "O.S. AUTO | Gerar Contas a Receber".

#include "serviceorders/closing/tfrmos_fechamento.h"

namespace kd::serviceorders {

class TfrmOS_Auto;

class Tfrmos_fechamento_auto : public Tfrmos_fechamento
{
    Q_OBJECT

public:
    explicit Tfrmos_fechamento_auto(TfrmOS_Auto &order);
};

} // namespace kd::serviceorders
