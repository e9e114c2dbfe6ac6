#pragma once

// "CLIENTES - Resumo Financeiro": the overdue instalments with their interest, from which the
// operator blocks, unblocks or puts customers under observation; the per-customer summary with
// the general summary and its chart; the ABC ranking of customers by purchases; the customers
// who stopped buying. "F8 | Relatórios" prints the same selections (Tfrmlista_cliente_financeiro).
// Every row is kept by the window itself: two workstations never see each other's.

#include "receivables/documents/customerfinancial.h"

#include <QDialog>

#include <memory>

class QChartView;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::receivables {

// What the reports window prints of the summary window.
struct FinancialSelection
{
    FinancialFilter filter; // page 1 as last filtered
    InterestSettings settings;
    QDate today;
    QString daysText;         // RDIAS as shown ("5 dias")
    QString customerLine;     // "CLIENTE 000001 ANA" / "REGIÃO …"; empty for "Todos"
    QString inactiveDaysText; // page 4's day count as shown
    const report::RowSet *summary = nullptr;  // "fsresumo"
    const report::RowSet *inactive = nullptr; // "fscliente_inativo"
};

class Tfrmcliente_financeiro : public QDialog
{
    Q_OBJECT

public:
    Tfrmcliente_financeiro(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                           QWidget *owner = nullptr);
    ~Tfrmcliente_financeiro() override;

    // The show: customers reloaded, the overdue list closed.
    void FormShow();
    // Interest counts to the computer's date unless a test sets another.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const;

    // Page 1.
    void filtrar();
    // false when cancelled or failed.
    bool totalizar();
    void stateAction(CustomerStateAction action);
    void relatorios();
    // Page 2.
    void filtrarResumo();
    void totalizarResumo();
    void mostrarResumoGeral();
    // Page 3, page 4.
    void filtrarAbc();
    void filtrarInativos();
    // Legend: "Alterar/Juros".
    void alterarJuros();

    const report::RowSet &overdue() const { return m_overdue; }
    const report::RowSet &summary() const { return m_summary; }
    const report::RowSet &generalSummary() const { return m_general; }
    const report::RowSet &abc() const { return m_abc; }
    const report::RowSet &inactive() const { return m_inactive; }
    FinancialSelection selection() const;
    // The bars of "Gráficos": customers' names as drawn.
    const QStringList &chartNames() const { return m_chartNames; }
    // The ABC grid's colour of a class ("" draws like C).
    static QColor abcColor(const QString &abc);

    QTabWidget *PageControl1() const { return m_pages; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct CustomerFilterBox
    {
        QRadioButton *todos = nullptr, *selecionar = nullptr, *regiao = nullptr;
        QGroupBox *pesquisa = nullptr;
        QLineEdit *codigo = nullptr, *nome = nullptr;
        QPushButton *localizar = nullptr;
        QString customerLookup;
    };
    QWidget *buildOverduePage();
    QWidget *buildSummaryPage();
    QWidget *buildAbcPage();
    QWidget *buildInactivePage();
    QFrame *buildLegend();
    QGroupBox *customerFilter(CustomerFilterBox &box, const QString &suffix, bool withCustomer);
    void leaveCode(CustomerFilterBox &box);
    void lookUp(CustomerFilterBox &box);
    FinancialFilter filterOf(const CustomerFilterBox &box, QSpinBox *days, QRadioButton *byDays,
                             QDateEdit *from, QDateEdit *to) const;
    void reloadCustomers();
    void showLegendSettings();
    void drawChart();
    void fail(const QString &text);

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    CustomerFinancial m_data;
    QDate m_today;
    report::RowSet m_overdue, m_summary, m_general, m_abc, m_inactive;
    FinancialFilter m_lastFilter;
    QStringList m_chartNames;

    QTabWidget *m_pages = nullptr;
    CustomerFilterBox m_box1, m_box2, m_box3;
    QRadioButton *m_porDias = nullptr, *m_porPeriodo = nullptr, *m_ordemData = nullptr;
    QSpinBox *m_rdias = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_localizar = nullptr;
    QLineEdit *m_rvalor = nullptr, *m_rjuro = nullptr, *m_rtotal = nullptr;
    QRadioButton *m_porDias2 = nullptr;
    QSpinBox *m_rdias2 = nullptr;
    QDateEdit *m_date3 = nullptr, *m_date4 = nullptr;
    QTabWidget *m_summaryTabs = nullptr;
    QTableWidget *m_gridResumo = nullptr, *m_gridGeral = nullptr;
    QLineEdit *m_localizar2 = nullptr, *m_rTotalResumo = nullptr;
    QChartView *m_chart = nullptr;
    QDateEdit *m_date5 = nullptr, *m_date6 = nullptr;
    QTableWidget *m_gridAbc = nullptr;
    QSpinBox *m_rdias4 = nullptr;
    QTableWidget *m_gridInativo = nullptr;
    QFrame *m_legend = nullptr;
    QLabel *m_ltaxa = nullptr, *m_lmulta = nullptr, *m_lcarencia = nullptr;
};

} // namespace kd::receivables
