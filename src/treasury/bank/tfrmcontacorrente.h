#pragma once

// The bank-accounts window ("Conta Corrente"): the tree of banks and their accounts, the
// movements of the selected account in a period with "Saldo Atual" (SALDO) and "Saldo
// Período" (their sum), the movement entry, change and deletion, the account register and
// the statement (rel\f000152.fr3). Every write goes through BankMovementWriter and
// AccountRegister, one unit of work per action.

#include "treasury/bank/bankaccounts.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::bank {

class Tfrmcontacorrente : public QDialog
{
    Q_OBJECT

public:
    using PreviewRunner = std::function<void(report::Report &)>;

    Tfrmcontacorrente(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                      QWidget *owner = nullptr);
    ~Tfrmcontacorrente() override;

    // The show: no account selected, the tree built, the period this month.
    void FormShow();
    // A click on a tree node: "C/C" nodes select their account and filter.
    void nodeClicked(QTreeWidgetItem *item);
    void filtrar();
    void incluir();  // "F2 | Incluir"
    void alterar();  // "F3 | Alterar" (double click, Enter)
    void excluir();  // "Del | Excluir"
    void imprimir(); // "F7 | Imprimir"
    void localizar(const QString &document);
    void incluirConta(); // "F10 | Incluir"
    void alterarConta(); // "F11 | Alterar"
    void excluirConta(); // "F5 | Excluir"

    const QString &selectedAccount() const { return m_selected; }
    // The codes of the movements listed, in grid order.
    const QStringList &movementCodes() const { return m_codes; }
    QTreeWidget *arvore() const { return m_arvore; }
    QTableWidget *grid() const { return m_grid; }
    QDateEdit *DateEdit1() const { return m_date1; }
    QDateEdit *DateEdit2() const { return m_date2; }
    QLineEdit *rsaldo_Atual() const { return m_saldoAtual; }
    QLineEdit *rsaldo() const { return m_saldoPeriodo; }
    double saldoPeriodo() const { return m_periodSum; }

    // How the statement is shown; by default the modal preview. Tests export the pages.
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildTree();
    void closeGrid();
    std::optional<BankAccount> selectedRow();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    QString m_selected;
    QStringList m_codes;
    double m_periodSum = 0.0;
    bool m_shown = false;
    QTreeWidget *m_arvore = nullptr;
    QTableWidget *m_grid = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QLineEdit *m_saldoAtual = nullptr;
    QLineEdit *m_saldoPeriodo = nullptr;
    QWidget *m_searchPanel = nullptr;
    QLineEdit *m_search = nullptr;
    PreviewRunner m_previewRunner;
};

} // namespace kd::bank
