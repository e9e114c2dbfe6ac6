#pragma once

// "VENDAS | Relatórios": the twenty-one sales reports over one table of entries (title,
// template, whether it reads every chosen shop) and one of the filters each shows. A run
// asks for the shops when the database holds several, gathers the rows shop after shop in
// memory, always returning to the current shop, and shows or exports the template.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"
#include "salesdocs/reports/salesreportquery.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QSpinBox;

namespace kd::companies {
class Tfrmmultiloja_selecao;
} // namespace kd::companies

namespace kd::salesdocs::reports {

// The shops as the main window holds them.
struct ShopContext
{
    bool multiloja = false;
    QStringList names;
    QStringList cnpjs;
    int current = 0;
    // Where the shop databases are; empty: the program's branch folder.
    QString folder;
    // multiloja_cnpjs_sel after a confirmed selection.
    std::function<void(const QStringList &)> storeSelection;
};

class Tfrmlista_venda2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    // The entries of combo_relatorio, in their order.
    using Entry = SalesReportQuery::Report;
    using enum SalesReportQuery::Report;

    Tfrmlista_venda2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     ShopContext shops = {}, QWidget *owner = nullptr);
    ~Tfrmlista_venda2() override;

    static QString className() { return QStringLiteral("Tfrmlista_venda2"); }
    static QStringList reportNames();

    QComboBox *combo_cliente() const { return m_cliente; }
    QComboBox *combo_vendedor() const { return m_vendedor; }
    QComboBox *combo_fornecedor() const { return m_fornecedor; }
    QComboBox *combo_marca() const { return m_marca; }
    QComboBox *combo_forma() const { return m_forma; }
    QComboBox *combo_produto() const { return m_produto; }
    QComboBox *combo_grupo() const { return m_grupo; }
    QComboBox *combo_subgrupo() const { return m_subgrupo; }
    QComboBox *COMBO_SITUACAO() const { return m_situacao; }
    QSpinBox *cod_caixa() const { return m_caixa; }
    QCheckBox *bTodos_Produtos() const { return m_todos; }
    QCheckBox *rserial() const { return m_serial; }

    // A filter list's entry as a look-up would add it, selected.
    static void choose(QComboBox *combo, const QString &item);

    // The rows a template reads under that name after the last run (null: none).
    const report::RowSet *rows(const QString &datasetName) const;

    // How the shop selection is shown; by default modally. Tests tick and confirm.
    void setShopSelectionRunner(std::function<void(companies::Tfrmmultiloja_selecao &)> runner)
    {
        m_shopRunner = std::move(runner);
    }

    // The rows of the chosen report gathered as a run gathers them (shops asked, header
    // filled), without the template. Throws kd::db::Error.
    Run gather();

    // The first show: report 0, every list on its first item, "ATIVAS", the business date.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;
    void variantChanged() override;

private:
    // The shops of this run: none switched (empty cnpj) for a single shop.
    QStringList shopsOfRun();
    // The choices of the lists, the header's filter lines written as they are read.
    SalesReportChoices readFilters();

    ShopContext m_shops;
    SalesReportQuery m_query;
    QComboBox *m_cliente = nullptr;
    QComboBox *m_vendedor = nullptr;
    QComboBox *m_fornecedor = nullptr;
    QComboBox *m_marca = nullptr;
    QSpinBox *m_caixa = nullptr;
    QComboBox *m_forma = nullptr;
    QComboBox *m_produto = nullptr;
    QComboBox *m_grupo = nullptr;
    QComboBox *m_subgrupo = nullptr;
    QComboBox *m_situacao = nullptr;
    QCheckBox *m_todos = nullptr;
    QCheckBox *m_serial = nullptr;
    std::function<void(companies::Tfrmmultiloja_selecao &)> m_shopRunner;
    bool m_shown = false;
};

} // namespace kd::salesdocs::reports
