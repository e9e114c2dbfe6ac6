#pragma once

// "Relátorio - Conferência de Caixa": the active or inactive conferences of a period with
// the totals of their amounts (rel/F000216).

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

class QDateEdit;

namespace kd::cash {

class TFrm_Conf_Rel : public lookups::ReportWindow
{
    Q_OBJECT

public:
    TFrm_Conf_Rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                  QWidget *owner = nullptr);

    QComboBox *combo_situacao() const { return m_situacao; }
    QDateEdit *edata1() const { return m_first; }
    QDateEdit *edata2() const { return m_last; }

protected:
    Run prepareRun() override;

private:
    QComboBox *m_situacao = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    report::RowSet m_rows;
};

} // namespace kd::cash
