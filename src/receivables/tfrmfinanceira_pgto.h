#pragma once

// The receipt of a finance company's entry ("FINANCEIRA | Baixa "): the date and the amount
// received; "Confirmar" marks the row received in one unit of work.

#include "receivables/financeentries.h"

#include <QDialog>

#include <functional>

class QDoubleSpinBox;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables {

class TfrmFinanceira_Pgto : public QDialog
{
    Q_OBJECT

public:
    TfrmFinanceira_Pgto(frame::Tfrmmodulo &modulo, FinanceEntry entry,
                        std::function<void(const QString &, int)> logUC, QWidget *owner = nullptr);

    // False when the date is missing or the row was changed meanwhile (the message shown).
    bool confirmar();

private:
    frame::Tfrmmodulo &m_modulo;
    FinanceEntry m_entry;
    std::function<void(const QString &, int)> m_logUC;
    ui::DateBox *m_data = nullptr;
    QDoubleSpinBox *m_valor = nullptr;
};

} // namespace kd::receivables
