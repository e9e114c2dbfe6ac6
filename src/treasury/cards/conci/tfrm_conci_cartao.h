#pragma once

// "Conciliação de Cartão | Movimento": the card receivables by administrator, period and
// state; entry, change, deletion, settlement into a bank account and its reversal.

#include "treasury/cards/conci/cardledger.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::cards {

class Tfrm_conci_cartao : public QDialog
{
    Q_OBJECT

public:
    Tfrm_conci_cartao(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                      QWidget *owner = nullptr);

    // How the window shows its forms modally; tests drive them instead.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    void filtrar();
    // Enter in "Administradora:".
    void leaveAdmin();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();

    const QList<CardRow> &rows() const { return m_rows; }
    // The grid's current row; -1 for none.
    int currentIndex() const;
    void setCurrentIndex(int index);
    double totalLiquido() const { return m_total; }

    QLineEdit *eadmin() const { return m_admin; }
    QLineEdit *enome_admin() const { return m_adminName; }
    QComboBox *comboperiodo() const { return m_period; }
    QComboBox *combosituacao() const { return m_situation; }
    QDateEdit *edata1() const { return m_first; }
    QDateEdit *edata2() const { return m_last; }
    QTableWidget *grid() const { return m_grid; }
    QLabel *lquantidade() const { return m_count; }
    QLabel *ltotal() const { return m_totalLabel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseAdmin();
    void showRows(const QString &keep);
    const CardRow *current() const;

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    CardLedger m_ledger;
    DialogRunner m_run;
    QList<CardRow> m_rows;
    double m_total = 0;
    QLineEdit *m_admin = nullptr;
    QLineEdit *m_adminName = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_situation = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_totalLabel = nullptr;
};

} // namespace kd::cards
