#pragma once

// The cash reports ("CAIXA | Relatórios"): the cash sheet, the summaries of exits and
// receipts, the summary of the sheet and the points-of-sale summary over the movements of a
// period, by register and account. The totals are CashReportTotals'; the header row lives in
// memory (lookups::ReportHeader), never in L000003.

#include "registers/lookups/reportwindow.h"
#include "treasury/cash/cashreporttotals.h"

#include <memory>

class QCheckBox;
class QDateEdit;

namespace kd::cash {

class Tfrmlista_caixa2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_caixa2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     QWidget *owner = nullptr);
    ~Tfrmlista_caixa2() override;

    // The show: the general cash's business date in both dates, "FOLHA DE CAIXA", every
    // register and account.
    void FormShow();
    // "Visualizar": the separator entry only writes its user-log line.
    bool visualizarCaixa();
    // The filter of the current choices.
    CashReportFilter filter() const;

    QComboBox *combo_caixa() const { return m_combo_caixa; }
    QComboBox *combo_conta() const { return m_combo_conta; }
    QDateEdit *edata1() const { return m_edata1; }
    QDateEdit *edata2() const { return m_edata2; }
    QCheckBox *cbpagar() const { return m_cbpagar; }
    QCheckBox *cbreceber() const { return m_cbreceber; }

    static constexpr int kSeparator = 3;

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QString reportName() const;

    QComboBox *m_combo_caixa = nullptr;
    QComboBox *m_combo_conta = nullptr;
    QDateEdit *m_edata1 = nullptr;
    QDateEdit *m_edata2 = nullptr;
    QCheckBox *m_cbpagar = nullptr;
    QCheckBox *m_cbreceber = nullptr;
    std::unique_ptr<db::Dataset> m_fscaixa;
    std::unique_ptr<db::Dataset> m_fssangria;
    std::unique_ptr<report::DatasetSource> m_caixaSource;
    std::unique_ptr<report::DatasetSource> m_sangriaSource;
};

} // namespace kd::cash
