#pragma once

// The safe window ("COFRE"): the safe's whole balance and, for a period, the sum of each
// kind of movement with the period's entries, exits and balance (SafePeriod).

#include <QDialog>

class QDateEdit;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class TFrm_Cofre : public QDialog
{
    Q_OBJECT

public:
    TFrm_Cofre(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
               QWidget *owner = nullptr);

    // The show: both dates today, "Saldo Total:" the sum of every row.
    void FormShow();
    // "Filtrar".
    void filtrar();
    // "F7 | Relatórios".
    void relatorios();

    QDateEdit *dt_inicial() const { return m_first; }
    QDateEdit *dt_final() const { return m_last; }
    // The read-only boxes by object name: "edt_saldo_total", "edt_vendas",
    // "edt_recebimentos", "edt_pagamentos", "edt_entradas_diversas", "edt_saidas_diversas",
    // "edt_entradas", "edt_saidas", "edt_saldo".
    QLineEdit *box(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    bool m_shown = false;
};

} // namespace kd::bank
