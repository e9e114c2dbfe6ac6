#pragma once

// The general closing ("CAIXA GERAL | Fechamento"): the state of every individual register
// (each can be closed from here), the day's summary copied by the cash book and the
// withdrawal. The work is CashDay::closeGeneral, which takes the balance from the rows, not
// from the copy shown here; the cash sheet is offered after the commit.

#include "treasury/cash/cashservices.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class Tfrmcaixa_fechamento : public QDialog
{
    Q_OBJECT

public:
    Tfrmcaixa_fechamento(frame::Tfrmmodulo &modulo, CashServices services,
                         QWidget *owner = nullptr);
    ~Tfrmcaixa_fechamento() override;

    // The cash book's totals and its date.
    void setSummary(double entradas, double saidas, double saldo, const QDate &date);
    // The grid "Situação dos Caixas" read again.
    void loadRegisters();
    // "Saldo Atual:" = "Saldo:" minus the withdrawal.
    void recompute();
    // "F2 | Confirmar": true when the general cash was closed (the dialog then closes).
    bool confirmar();
    // "Fechar Caixa Individual" on the grid's selected row.
    void fecharIndividual();

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *rretirada() const { return m_rretirada; }
    QLineEdit *rsaldo_atual() const { return m_rsaldoAtual; }

    // "ABERTO", "FECHADO", "SEM CAIXA" or empty.
    static QString stateCaption(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void offerCashSheet();

    frame::Tfrmmodulo &m_modulo;
    CashServices m_services;
    QLabel *m_ldata = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_rentradas = nullptr;
    QLineEdit *m_rsaidas = nullptr;
    QLineEdit *m_rsaldo = nullptr;
    QLineEdit *m_rretirada = nullptr;
    QLineEdit *m_rsaldoAtual = nullptr;
};

} // namespace kd::cash
