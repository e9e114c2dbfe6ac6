#pragma once

// "CONTAS A PAGAR | Ficha de Pagamento": the selected open payables with a discount and
// interest each, paid at once from the safe, a bank account and customers' cheques (chosen in
// "CONTAS A PAGAR | Pagamento com Cheque de Terceiros"). "Gravar" hands everything to
// PayablePayment, which keeps all of it or nothing.

#include "treasury/payables/payablepayment.h"
#include "treasury/payables/payableslist.h"

#include <QDialog>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::payables {

using PaymentLogWriter = std::function<void(const QString &text, int kind)>;

class Tfrmcontaspagar_cheque final : public QDialog
{
    Q_OBJECT

public:
    // chosen: the cheques already chosen for this payment, marked again.
    Tfrmcontaspagar_cheque(frame::Tfrmmodulo &modulo, const QStringList &chosen,
                           QWidget *owner = nullptr);

    // Double click: marks or unmarks the cheque of that row.
    void toggle(int row);
    // "F2 | Gravar".
    void gravar();
    QStringList chosen() const;
    double total() const { return m_total; }

private:
    void locate(const QString &typed);

    struct Cheque
    {
        QString code, number, holder;
        QDate due;
        double value = 0;
        bool marked = false;
    };
    QList<Cheque> m_cheques;
    double m_total = 0;
    QTableWidget *m_grid;
    QComboBox *m_por;
    QLineEdit *m_localizar;
    QLabel *m_ltotal;
};

class Tfrmcontaspagar_pgto final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontaspagar_pgto(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                         PaymentLogWriter logUC, QList<ListedPayable> payables,
                         QWidget *owner = nullptr);

    // "Baixar Cheques...".
    void baixarCheques();
    // "F2 | Gravar": true when paid (and closed).
    bool gravar();
    double paidTotal() const;
    double soma() const;
    const PaymentResult &result() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rowEdited(int row, int column);
    void showTotals();
    void bankAccountLeft();
    void localizarConta();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    PaymentLogWriter m_logUC;
    QList<ListedPayable> m_payables;
    QList<double> m_discounts, m_surcharges;
    QStringList m_cheques;
    PaymentResult m_result;
    bool m_filling = false;

    QTableWidget *m_grid;
    QLabel *m_rvalor, *m_rdesconto, *m_rjuros, *m_rpago, *m_soma;
    ui::CodeField *m_plano;
    QLineEdit *m_nomePlano, *m_historico, *m_conta, *m_agencia, *m_documento;
    ui::DateBox *m_data;
    QDoubleSpinBox *m_caixa, *m_banco, *m_cheque;
    QPushButton *m_bgravar, *m_bcheques;
};

} // namespace kd::payables
