#pragma once

// The chart report "PLANO DE CONTAS | Relatórios": "RELAÇÃO", each root on a page of its
// own with its groups and accounts in the chosen order ("CLASSIFICACAO" or "CONTA").

#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::payables {

class Tfrmlista_planocontas2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_planocontas2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                           QWidget *owner = nullptr);
    ~Tfrmlista_planocontas2() override;

    QComboBox *combo_ordem() const { return m_combo_ordem; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_combo_ordem = nullptr;
    std::unique_ptr<db::Dataset> m_roots;
    std::unique_ptr<db::Dataset> m_accounts;
    std::unique_ptr<report::DatasetSource> m_rootSource;
    std::unique_ptr<report::DatasetSource> m_accountSource;
};

} // namespace kd::payables
