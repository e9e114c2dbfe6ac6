#pragma once

// The cheque portfolio window ("CHEQUES | Relação"): the cheques of a customer, number,
// due period and situation, with their count and total, and the entry, change, deletion,
// state change and reports.

#include "treasury/bank/chequeportfolio.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class Tfrmcheque_menu : public QDialog
{
    Q_OBJECT

public:
    Tfrmcheque_menu(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                    QWidget *owner = nullptr);

    void filtrar();
    // Enter in "Cliente:": the customer's code and name, or "Cliente não encontrado!...".
    bool customerEntered();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();

    const QList<Cheque> &cheques() const { return m_cheques; }
    // The cheque on the current grid row; nullptr when none.
    const Cheque *current() const;
    QLineEdit *ecliente() const { return m_cliente; }
    QLineEdit *ENUMERO() const { return m_numero; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *box(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCurrent();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    ChequePortfolio m_portfolio;
    QList<Cheque> m_cheques;
    QLineEdit *m_cliente = nullptr;
    QLineEdit *m_numero = nullptr;
    ui::DateBox *m_de = nullptr;
    ui::DateBox *m_ate = nullptr;
    QComboBox *m_situacao = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace kd::bank
