#pragma once

// "DRE | Demonstração do Resultado do Exercício ": the income statement of a period, summed
// (rel\f000201.fr3) or day by day (rel\f000201_1.fr3).

#include "registers/lookups/reportwindow.h"
#include "treasury/payables/incomestatement.h"

class QDateEdit;

namespace kd::payables {

class TfrmDRE : public lookups::ReportWindow
{
    Q_OBJECT

public:
    TfrmDRE(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
            QWidget *owner = nullptr);

    QDateEdit *datai() const { return m_datai; }
    QDateEdit *dataf() const { return m_dataf; }
    const report::RowSet &result() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QDateEdit *m_datai = nullptr;
    QDateEdit *m_dataf = nullptr;
    bool m_logged = false;
    report::RowSet m_result;
    IncomeByDay m_days;
};

} // namespace kd::payables
