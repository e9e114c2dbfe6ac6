#pragma once

// The instalment grid of a pre-sale ("PRÉ-VENDA - Lançamento de Contas a Receber"): the part
// on terms split by a payment condition or into equal monthly instalments, all of one kind
// ("CARTEIRA", or "CONVENIO" for an agreement), due from the cash register's business date.
// The rows stay in the workstation's cl00002 rows for the closing to write.

#include "receivables/tfrmvenda_contasreceber.h"

class QSpinBox;

namespace kd::receivables {

class Tfrmprevenda_contasreceber final : public PlanGridWindow
{
    Q_OBJECT

public:
    // input: the code of the sale being created, and the amount on terms (B).
    Tfrmprevenda_contasreceber(frame::Tfrmmodulo &modulo, PlanInput input, QString kind,
                               QWidget *owner = nullptr);

    // Leaving the quantity: n equal monthly instalments.
    void leaveQuantity();

protected:
    QList<PlanRow> planOf(const Condition &condition) override;
    void emptyCondition() override;
    bool gridKey(int row, int key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate businessDate() const;

    QString m_kind;
    QSpinBox *m_rqtde = nullptr;
};

} // namespace kd::receivables
