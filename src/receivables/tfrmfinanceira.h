#pragma once

// The finance companies' entries ("FINANCEIRA | Movimento"): filtered by company, period
// and state; manual entries, changes of open ones, deletion, receipt and its reversal, and
// the report window.

#include "receivables/financeentries.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables {

struct FinanceServices
{
    std::function<bool(const QString &funcao, int nivel)> autentica;
    std::function<void(const QString &text, int kind)> logUC;
    // Where "Tfrmlista_financeira" is opened.
    ui::FormRegistry *forms = nullptr;
};

class TfrmFinanceira : public QDialog
{
    Q_OBJECT

public:
    TfrmFinanceira(frame::Tfrmmodulo &modulo, FinanceServices services, QWidget *owner = nullptr);

    void filtrar();
    void enterFinanceira();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();

    const QList<FinanceEntry> &rows() const { return m_rows; }
    // The row the grid stands on; -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);

private:
    frame::Tfrmmodulo &m_modulo;
    FinanceServices m_services;
    QList<FinanceEntry> m_rows;
    QLineEdit *m_financeira = nullptr;
    QLineEdit *m_nomeFinanceira = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_data1 = nullptr;
    QDateEdit *m_data2 = nullptr;
    QComboBox *m_situacao = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_quantidade = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_obs = nullptr;
};

} // namespace kd::receivables
