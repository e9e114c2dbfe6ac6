#pragma once

// The payables report "CONTAS A PAGAR | Relatórios": "RELAÇÃO SINTÉTICA" (rel\f000063.fr3) of
// the payables of a period of due, purchase or payment dates, narrowed by supplier, chart
// account and situation, with the totals of value, paid value and net.

#include "registers/lookups/reportwindow.h"

#include <memory>

class QDateEdit;

namespace kd::payables {

class Tfrmlista_pagar2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_pagar2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     QWidget *owner = nullptr);
    ~Tfrmlista_pagar2() override;

    // The show: every list on its first entry, both dates the general cash's date.
    void FormShow();

    QComboBox *combo_fornecedor() const { return m_fornecedor; }
    QComboBox *combo_conta() const { return m_conta; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QComboBox *combo_periodo() const { return m_periodo; }
    QDateEdit *datai() const { return m_datai; }
    QDateEdit *dataf() const { return m_dataf; }
    const report::RowSet &payables() const { return *m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_fornecedor = nullptr;
    QComboBox *m_conta = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_datai = nullptr;
    QDateEdit *m_dataf = nullptr;
    std::unique_ptr<report::RowSet> m_rows;
};

} // namespace kd::payables
