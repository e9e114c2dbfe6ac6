#pragma once

// "Fluxo de Caixa": the cash flow of a period (rel\f000200.fr3), lines grouped by date with
// their day's total and the final value.

#include "registers/lookups/reportwindow.h"
#include "treasury/payables/cashflow.h"

class QCheckBox;
class QDateEdit;

namespace kd::payables {

class TfrmFluxo_Caixa : public lookups::ReportWindow
{
    Q_OBJECT

public:
    TfrmFluxo_Caixa(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                    QWidget *owner = nullptr);

    QDateEdit *datai() const { return m_datai; }
    QDateEdit *dataf() const { return m_dataf; }
    // In the order of CashFlowOptions.
    QCheckBox *option(int index) const { return m_options[index]; }
    CashFlowOptions options() const;
    const report::RowSet &lines() const { return m_lines; }

protected:
    Run prepareRun() override;

private:
    QDateEdit *m_datai = nullptr;
    QDateEdit *m_dataf = nullptr;
    QCheckBox *m_options[6] = {};
    report::RowSet m_lines;
};

} // namespace kd::payables
