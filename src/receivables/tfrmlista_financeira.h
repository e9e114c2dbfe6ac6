#pragma once

// The finance companies' report ("FINANCEIRA | Relatórios"): the entries of c000123 by
// customer, company, state and the payment or sale period, on rel/f000182.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

class QComboBox;
class QDateEdit;

namespace kd::receivables {

class Tfrmlista_financeira : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_financeira(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                         QWidget *owner = nullptr);

    report::RowSet &rows() { return m_rows; }

protected:
    Run prepareRun() override;

private:
    report::RowSet m_rows; // fsfinanceira
    QComboBox *m_cliente = nullptr;
    QComboBox *m_financeira = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_inicio = nullptr;
    QDateEdit *m_fim = nullptr;
};

} // namespace kd::receivables
