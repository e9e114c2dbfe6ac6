#pragma once

#include "receivables/documents/renegotiation.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables::boleto {

// "CONTAS A RECEBER | Gerar Boletos": the selected instalments renegotiated into a new
// series collected by slip on the chosen billing account, printed after the save.
class Tfrmcontasreceber_boleto : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_boleto(frame::Tfrmmodulo &modulo, documents::RenegotiationInput input,
                             QWidget *owner = nullptr);

    void recalcular();
    void gerarParcelas();
    void gravar();
    const QList<PlanRow> &plan() const { return m_plan; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPlan();
    // A cell of the grid typed: the plan row takes it; a date or amount that does not read
    // puts the cell back.
    void cellEdited(int row, int column);

    frame::Tfrmmodulo &m_modulo;
    documents::RenegotiationInput m_input;
    QList<PlanRow> m_plan;
    QDoubleSpinBox *m_desconto, *m_acrescimo, *m_liquido;
    QLineEdit *m_prestacoes, *m_intervalo;
    ui::DateBox *m_emissao;
    QComboBox *m_cedente;
    QLineEdit *m_instrucoes[3];
    QLineEdit *m_notas[2];
    QTableWidget *m_grid;
    QStringList m_formas;
    QPushButton *m_gerar = nullptr;
    QPushButton *m_gravar = nullptr;
    bool m_showing = false;
};

} // namespace kd::receivables::boleto
