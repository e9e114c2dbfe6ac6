#pragma once

// "Contas a Pagar": the payables under a filter with the totals to pay and paid, the selection
// for the next payment (in memory, one per window), and every operation on payables: entry,
// change, deletion, payment, reversal, change of the payment date, the purchase invoice behind
// a payable and the report.

#include "treasury/payables/payableslist.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::payables {

// What the window asks of the frame.
struct PayablesServices
{
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // The register log-in; true when qrcaixa_operador stands on the register accepted.
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autentica_caixa;
    std::function<void(const QString &text, int kind)> logUC;
    ui::FormRegistry *forms = nullptr;
    // The clock's date for the due state; tests fix it.
    std::function<QDate()> today;
};

class Tfrmcontaspagar final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontaspagar(frame::Tfrmmodulo &modulo, PayablesServices services,
                    QWidget *owner = nullptr);

    void filtrar();
    // A click on a column title (the grid's column).
    void sortByColumn(int column);
    void toggleCurrent();
    void incluir();
    void alterar();
    void excluir();
    void pagamento();
    void extornar();
    void alterarData();
    void notaFiscal();
    void relatorios();

    const PayablesList &list() const { return m_list; }
    // The current row of the list; -1 when there is none.
    int currentIndex() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PayablesFilter filter() const;
    // autentica at level 4; a refusal is told.
    bool authorised(const QString &funcao);
    void buildList();
    void showTotals();
    void showSelection();
    void currentChanged();
    void locate(const QString &typed);
    void reload();
    QDate today() const;
    void log(const QString &text, int kind);

    frame::Tfrmmodulo &m_modulo;
    PayablesServices m_services;
    PayablesList m_list;

    QTableWidget *m_grid;
    QLabel *m_dataPagamento, *m_juros, *m_desconto, *m_valorPago;
    QLabel *m_dataPagamentoCaption, *m_selecaoCaption;
    QLabel *m_conta, *m_c, *m_e, *m_selecao, *m_aPagar, *m_pagas;
    QComboBox *m_localizarPor, *m_situacao, *m_fornecedor, *m_periodo;
    QLineEdit *m_localizar;
    QDateEdit *m_de, *m_ate;
    QPushButton *m_nf, *m_alterar, *m_pagamento, *m_extornar, *m_filtrar;
};

} // namespace kd::payables
