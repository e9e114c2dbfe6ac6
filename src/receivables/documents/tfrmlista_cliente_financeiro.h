#pragma once

// "CLIENTES - FINANCEIRO | Relatórios": the overdue list of the financial summary (synthetic
// and by customer), the three collection letters, the per-customer summary and the customers
// who stopped buying, each from what the summary window last selected.

#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::receivables {

class Tfrmcliente_financeiro;

class Tfrmlista_cliente_financeiro : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_cliente_financeiro(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                 const Tfrmcliente_financeiro &summary, QWidget *owner = nullptr);
    ~Tfrmlista_cliente_financeiro() override;

    // ", quinta-feira, 17 de dezembro de 2026": the letters' date after the city.
    static QString longDate(const QDate &day);
    const report::RowSet &contasReceber() const { return *m_rows; }

protected:
    Run prepareRun() override;

private:
    const Tfrmcliente_financeiro &m_summary;
    std::unique_ptr<report::RowSet> m_rows, m_resumo, m_inativo;
};

} // namespace kd::receivables
