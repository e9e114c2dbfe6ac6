#pragma once

// "CONTAS A RECEBER | Renegociação de Vencimentos/Valores": the marked instalments' value with
// interest, a surcharge or a discount, a plan of equal instalments at a fixed interval that
// the user may edit in the grid, and "Gravar", which replaces the marked instalments by the
// plan (Renegotiation). The plan lives in the window until it is saved, so two workstations
// never share it and cancelling leaves nothing.

#include "receivables/documents/renegotiation.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QDoubleSpinBox;
class QSpinBox;
class QTableWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables::documents {

struct RenegotiationServices
{
    std::function<void(const QString &text, int kind)> logUC;
};

class Tfrmcontasreceber_renegociar : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_renegociar(frame::Tfrmmodulo &modulo, RenegotiationInput input,
                                 RenegotiationServices services, QWidget *owner = nullptr);

    // Leaving the surcharge or the discount.
    void recalcular();
    // "Gerar Parcelas...".
    void gerar();
    // "Gravar": answers whether the plan was saved (the window then closes).
    bool gravar();

    double liquido() const;
    QList<PlanRow> plan() const;
    const RenegotiationResult &result() const { return m_result; }
    Renegotiation &renegotiation() { return m_renegotiation; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // After the commit; the trade-bill renegotiation prints here.
    virtual void afterSave(const RenegotiationResult &) {}

    frame::Tfrmmodulo &m_modulo;
    RenegotiationInput m_input;

private:
    void showPlan(const QList<PlanRow> &plan);

    RenegotiationServices m_services;
    Renegotiation m_renegotiation;
    RenegotiationResult m_result;
    QDoubleSpinBox *m_valor, *m_juros, *m_atualizado, *m_acrescimo, *m_desconto, *m_liquido;
    QSpinBox *m_prestacao, *m_intervalo;
    ui::DateBox *m_emissao;
    QTableWidget *m_grid;
    QPushButton *m_gravar;
};

} // namespace kd::receivables::documents
