/*
 * Declares a report window that holds its filter boxes as pointers set in the constructor and its
 * latest result by value, filled by prepareRun().
 */
#pragma once

// "CARTÃO | Relatórios": the card receivables by customer, card, state and period,
// grouped by card with its totals (rel/f000192).

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

class QDateEdit;

namespace kd::cards {

class Tfrmlista_cartao : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_cartao(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     QWidget *owner = nullptr);

    // The accessors hand out the live boxes, so a choice made through them counts in the next
    // prepareRun().
    QComboBox *combo_cliente() const { return m_cliente; }
    QComboBox *combo_bandeira() const { return m_bandeira; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QComboBox *combo_periodo() const { return m_periodo; }
    QDateEdit *edata1() const { return m_first; }
    QDateEdit *edata2() const { return m_last; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_cliente = nullptr;
    QComboBox *m_bandeira = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    // Rewritten by prepareRun() and referred to by pointer from the returned Run, so the window
    // must outlive the use of that Run.
    report::RowSet m_rows;
};

} // namespace kd::cards
