#pragma once

// "Percentual sobre Venda (Marca/Grupo)": what was sold in a period of each group of each
// supplier, with its share of the supplier's sales and of all sales, in one grouped
// statement.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

namespace kd::salesdocs::reports {

class TfrmLista_Fornecedor_Grupo : public lookups::ReportWindow
{
    Q_OBJECT

public:
    TfrmLista_Fornecedor_Grupo(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                               QWidget *owner = nullptr);
    ~TfrmLista_Fornecedor_Grupo() override;

    static QString className() { return QStringLiteral("TfrmLista_Fornecedor_Grupo"); }

    QComboBox *cb_forn() const { return m_forn; }
    QComboBox *combo_grupo() const { return m_grupo; }
    const report::RowSet &rows() const { return m_rows; }
    double grandTotal() const { return m_total; }

    // Both lists "TODOS", both dates today, grand total 0.
    void FormShow(const QDate &today = QDate::currentDate());

protected:
    Run prepareRun() override;

private:
    report::RowSet m_rows;
    QComboBox *m_forn = nullptr;
    QComboBox *m_grupo = nullptr;
    double m_total = 0;
};

} // namespace kd::salesdocs::reports
