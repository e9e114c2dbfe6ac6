#include "stock/ledger/movementrow.h"

#include "frame/schema/stockbalance.h"

namespace kd::stock {

std::optional<double> MovementRow::signedQuantity() const
{
    // A code outside the rule answers whatever value it is handed; the rule's own answer
    // does not depend on it.
    const double ruled = schema::movimentoEstoque(movimento, qtde, 0.0);
    if (ruled != schema::movimentoEstoque(movimento, qtde, 1.0))
        return movimentoEstoque;
    return ruled;
}

} // namespace kd::stock
