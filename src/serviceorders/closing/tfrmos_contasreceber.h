#pragma once

// "O.S. | Gerar Contas a Receber": the instalments of a closing's credit part, drawn from a
// payment condition or a count of monthly ones and edited in the grid. The plan is held
// here until "Confirmar", which needs a plan whose grid adds up to what was generated (the
// credit with the condition's interest) and keeps the rows as the terminal's work rows
// (cl00002).

#include "receivables/instalmentplan.h"

#include <QDate>
#include <QDialog>
#include <QMap>

#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

class Tfrmos_contasreceber : public QDialog
{
    Q_OBJECT

public:
    struct Context
    {
        QString code;     // the order's CODIGO
        QDate date;       // the order's DATA
        double credit;    // "Crediário:" of the closing
        QString terminal; // the workstation's number (the work rows' TERMINAL)
    };

    Tfrmos_contasreceber(db::Connection &connection, db::Connection &workRows, Context context,
                         QWidget *owner = nullptr);

    // Leaving "Condição de Pgto:" with a name; false after the message when it gives no plan.
    bool escolherCondicao(const QString &name);
    // Leaving "Qtde. Parcelas:" with a count.
    void gerarParcelas(int n);
    void confirmar();
    // A typed due date or amount: refused with the column's caption, the cell then as it was.
    void cellEdited(int row, int column);

    bool parcelasConfirmadas() const { return m_confirmed; }
    QList<receivables::PlanRow> plan() const;
    double soma() const;
    double diferenca() const;

    QComboBox *combocondpgto() const { return m_combo; }
    QSpinBox *rqtde() const { return m_count; }
    QTableWidget *grid() const { return m_grid; }

    static QString mismatchText()
    {
        return QStringLiteral("Os valores informados nas parcelas não confere com o valor total "
                              "desta O.S.! Favor verificar!");
    }

private:
    void showPlan(const QList<receivables::PlanRow> &rows);
    void showSums();

    db::Connection &m_connection;
    db::Connection &m_workRows;
    Context m_context;
    bool m_confirmed = false;
    bool m_filling = false;
    QMap<std::pair<int, int>, QString> m_cells; // (row, column) -> the last text accepted
    double m_planTotal = 0.0;
    QComboBox *m_combo = nullptr;
    QSpinBox *m_count = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_rsoma = nullptr;
    QLineEdit *m_rdiferenca = nullptr;
};

} // namespace kd::serviceorders
