#pragma once

// The instalment grid of a sale ("PEDIDO DE VENDA | Gerar Contas a Receber"): the cashier
// picks a payment condition, adjusts the values and kinds of the rows and confirms. The
// window takes the sale's code, date and amount and hands back the rows and their sums by
// kind; it reads no other window. The rows are kept in the workstation's cl00002 rows, each
// change saved in a short unit of work of its own.

#include "receivables/instalmentplan.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

// Asks the cashier for the kind of a down payment ("Tipo Entrada") and answers "1" cash,
// "2" cheque at sight or "3" debit card.
using EntryKindPicker = std::function<QString(QWidget *owner)>;

// The grid window shared by the sale's and the pre-sale's: the grid, its kind list and the
// footer, the rows and their cl00002 store.
class PlanGridWindow : public QDialog
{
    Q_OBJECT

public:
    const QList<PlanRow> &rows() const { return m_rows; }
    bool confirmed() const { return m_confirmed; }
    // The amount the plan distributes, and that less the sum of the rows.
    double rsoma() const { return m_soma; }
    double rdiferenca() const;

    // Leaving the condition list: the plan of the typed condition.
    void leaveCondition();
    // "Confirmar".
    void confirm();

    QTableWidget *grid() const { return m_grid; }

    static QString differenceText()
    {
        return QStringLiteral("Os valores informados nas parcelas não confere com o valor total "
                              "desta venda! Favor verificar!");
    }

protected:
    PlanGridWindow(frame::Tfrmmodulo &modulo, PlanInput input, QWidget *owner);

    // Builds the header line, the grid of those fields with their titles and the footer.
    void build(const QString &caption, const QStringList &fields, const QStringList &titles);
    QWidget *header() const { return m_header; }

    // The rows of a found condition; an empty list leaves the plan as it is.
    virtual QList<PlanRow> planOf(const Condition &condition) = 0;
    // Leaving the list with no text.
    virtual void emptyCondition() = 0;
    virtual void afterPlan() {}
    // Confirm has checked the difference; true lets the window close.
    virtual bool confirmRows() { return true; }
    // The last row is not typed into: it holds what the others leave.
    virtual bool lastRowTakesRest() const { return false; }
    // A key in the grid on that row; true when the window took it.
    virtual bool gridKey(int /*row*/, int /*key*/) { return false; }

    void setRows(const QList<PlanRow> &rows);
    void showRows();
    void storeRows();
    int currentRow() const;

    frame::Tfrmmodulo &m_modulo;
    PlanInput m_input;
    PlanStore m_store;
    QList<PlanRow> m_rows;
    double m_soma = 0;
    QComboBox *m_combocondpgto = nullptr;
    QComboBox *m_combotipo = nullptr;
    QLineEdit *m_rsoma = nullptr;
    QLineEdit *m_rdiferenca = nullptr;
    QPushButton *m_bgravar = nullptr;
    QTableWidget *m_grid = nullptr;
    bool m_confirmed = false;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadConditions();
    void loadPaymentForms();
    void rowChosen();
    void kindTyped(const QString &text);
    void cellEdited(int row, int column);
    int columnOf(const QString &field) const;

    QWidget *m_header = nullptr;
    QStringList m_fields;
    bool m_showing = false;
};

class Tfrmvenda_contasreceber final : public PlanGridWindow
{
    Q_OBJECT

public:
    Tfrmvenda_contasreceber(frame::Tfrmmodulo &modulo, PlanInput input, EntryKindPicker picker,
                            QWidget *owner = nullptr);

    // The sums by kind for the closing's payment fields, valid once confirmed.
    const SaleGridTotals &totals() const { return m_totals; }
    // Whether a plan was built here: the closing's payment fields then start from 0.
    bool planBuilt() const { return m_planBuilt; }
    // The chosen condition's text, printed on the sale note.
    const QString &condicaoPagamento() const { return m_condicao; }

    // Enter on a row of the grid (not the last): checks its kind and shares the rest.
    void enterOnRow(int row);

    static QString invalidKindText() { return QStringLiteral("Forma de Pagamento Inválida!"); }

protected:
    QList<PlanRow> planOf(const Condition &condition) override;
    void emptyCondition() override;
    void afterPlan() override;
    bool confirmRows() override;
    bool gridKey(int row, int key) override;
    bool lastRowTakesRest() const override { return true; }

private:
    EntryKindPicker m_picker;
    SaleGridTotals m_totals;
    QString m_condicao;
    bool m_planBuilt = false;
};

} // namespace kd::receivables
