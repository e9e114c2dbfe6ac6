#pragma once

// The bank list "BANCOS | Relatórios": "RELAÇÃO" of c000013 ordered by name or number.

#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::bank {

class Tfrmlista_banco2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_banco2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     QWidget *owner = nullptr);
    ~Tfrmlista_banco2() override;

    QComboBox *combo_ordem() const { return m_combo_ordem; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_combo_ordem = nullptr;
    std::unique_ptr<db::Dataset> m_banks;
    std::unique_ptr<report::DatasetSource> m_source;
};

} // namespace kd::bank
