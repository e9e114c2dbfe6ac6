#pragma once

// " Relatório de Produtos": the thirty product, stock, period and tax reports over one
// table of entries (productreports.h). A run reads every filter into the choices and header
// lines, has ProductReportQuery read the chosen report's datasets, then previews or exports
// the template. Nothing of the window is stored in the database.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"
#include "stock/reports/productreportquery.h"

#include <QStringList>

class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QProgressBar;
class QWidget;

namespace kd::stock::reports {

class Tfrmlista_produto2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_produto2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                       QWidget *owner = nullptr);
    ~Tfrmlista_produto2() override;

    static QString className() { return QStringLiteral("Tfrmlista_produto2"); }
    static QStringList reportNames();

    QComboBox *combo_produto() const { return m_produto; }
    QComboBox *combo_grupo() const { return m_grupo; }
    QComboBox *combo_subgrupo() const { return m_subgrupo; }
    QComboBox *combo_fornecedor() const { return m_fornecedor; }
    QComboBox *combo_marca() const { return m_marca; }
    QComboBox *combo_estoque() const { return m_estoque; }
    QComboBox *COMBO_ORDEM() const { return m_ordem; }
    QComboBox *combo_inventario() const { return m_inventario; }
    QComboBox *combo_tipo() const { return m_tipo; }
    QComboBox *combo_cst() const { return m_cst; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QGroupBox *grem() const { return m_grem; }
    QDateEdit *ldataini_remarcado() const { return m_dataini; }
    QDateEdit *ldatafim_remarcado() const { return m_datafim; }
    QWidget *pdesconto() const { return m_pdesconto; }
    QDoubleSpinBox *edesconto() const { return m_edesconto; }
    QProgressBar *bar() const { return m_bar; }

    // "Ok" of the interest panel: the typed percentage becomes the monthly rate.
    void bdescontoClick();
    double interestRate() const { return m_juros; }

    // A filter list's entry as a look-up adds it, selected.
    static void choose(QComboBox *combo, const QString &item);

    // The rows a template reads under that name after the last run (null: none).
    const report::RowSet *rows(const QString &datasetName) const;

    // The chosen report's rows and header lines as a run makes them, without the template.
    // Throws kd::db::Error.
    Run gather();

    // The show: the first item of the lists, both dates on the business date.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;
    void variantChanged() override;

private:
    ProductReportChoices readFilters();

    ProductReportQuery m_query;
    QComboBox *m_produto = nullptr;
    QComboBox *m_grupo = nullptr;
    QComboBox *m_subgrupo = nullptr;
    QComboBox *m_fornecedor = nullptr;
    QComboBox *m_marca = nullptr;
    QComboBox *m_estoque = nullptr;
    QComboBox *m_ordem = nullptr;
    QComboBox *m_inventario = nullptr;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_cst = nullptr;
    QComboBox *m_situacao = nullptr;
    QGroupBox *m_grem = nullptr;
    QDateEdit *m_dataini = nullptr;
    QDateEdit *m_datafim = nullptr;
    QLabel *m_ltext_remarcado = nullptr;
    QWidget *m_pdesconto = nullptr;
    QDoubleSpinBox *m_edesconto = nullptr;
    QProgressBar *m_bar = nullptr;
    double m_juros = 0;
    bool m_shown = false;
};

} // namespace kd::stock::reports
