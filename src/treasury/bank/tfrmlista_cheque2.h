#pragma once

// The cheque reports "CHEQUE | Relatórios": the synthetic list (rel\f000083.fr3) or the list
// grouped by customer (rel\f000082.fr3) of the cheques of a period of due, issue or
// settlement dates, narrowed by customer, drawee bank and situation.

#include "registers/lookups/reportwindow.h"

#include <memory>

class QDateEdit;

namespace kd::bank {

class Tfrmlista_cheque2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_cheque2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                      QWidget *owner = nullptr);
    ~Tfrmlista_cheque2() override;

    // The show: every list on its first entry, both dates the general register's date.
    void FormShow();

    QComboBox *combo_cliente() const { return m_cliente; }
    QComboBox *combo_banco() const { return m_banco; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QComboBox *combo_periodo() const { return m_periodo; }
    QDateEdit *datai() const { return m_datai; }
    QDateEdit *dataf() const { return m_dataf; }
    const report::RowSet &cheques() const { return *m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_cliente = nullptr;
    QComboBox *m_banco = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_datai = nullptr;
    QDateEdit *m_dataf = nullptr;
    std::unique_ptr<report::RowSet> m_rows;
};

} // namespace kd::bank
