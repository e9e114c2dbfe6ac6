#pragma once

// The reads of the product reports (productreports.h) from the report window's choices: each
// chosen filter becomes a condition with a bound value, the chosen report's datasets are
// filled from single statements in a reading transaction of its own (computed fields filled
// as the rows are read), and the header lines and values the report itself writes are kept
// for the window to put in its header row. No widget: the window only fills the choices.

#include "platform/report/rowset.h"
#include "stock/reports/productreports.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::report {
class RowSource;
} // namespace kd::report

namespace kd::stock::reports {

class DetailRows;

// The filters of a run; a code unset is no filter.
struct ProductReportChoices
{
    std::optional<QString> produto, grupo, subgrupo, fornecedor, marca, cst;
    int estoque = 0;   // TODOS, COM ESTOQUE, ESTOQUE NEGATIVO, SEM ESTOQUE
    int situacao = 0;  // Ativo, Inativo, Todos
    QString tipo;      // empty: TODOS
    int ordem = 0;     // PRODUTO, CÓDIGO, CÓDIGO DE BARRAS
    bool custo = true; // the inventories priced at cost, else at the sale price
    QDate first, last;
    double juros = 0; // the labels' interest rate, a fraction
    // The product fields the purchase suggestion's template prints, in upper case; none: all of
    // them, as for a template that cannot be read.
    std::optional<QSet<QString>> printed;
};

class ProductReportQuery
{
public:
    // main: the reads; committed: the second connection, on which the stock position sees
    // only what is committed.
    ProductReportQuery(db::Connection &main, db::Connection &committed);
    ~ProductReportQuery();
    ProductReportQuery(const ProductReportQuery &) = delete;
    ProductReportQuery &operator=(const ProductReportQuery &) = delete;

    // Told how far the long reads are (rows done of a total).
    void setProgress(std::function<void(int done, int total)> progress)
    {
        m_progress = std::move(progress);
    }

    // Reads the report's datasets, replacing those of the last read. Throws kd::db::Error.
    void read(ProductReport report, const ProductReportChoices &choices);

    // The rows read under that dataset name (null: none), before any detail link.
    const report::RowSet *rows(const QString &datasetName) const;
    // What the template reads, by name, in the order the report hands them over.
    const QList<QPair<QString, report::RowSource *>> &datasets() const { return m_datasets; }
    // The header lines (LINHA2 ..) and values (VALOR1 ..) the report writes over the
    // filters' lines.
    const QMap<int, QString> &lines() const { return m_lines; }
    const QVariantMap &values() const { return m_values; }

private:
    using Choices = ProductReportChoices;
    report::RowSet &set(const QString &name);
    // The rows of the statement, kept under that name.
    report::RowSet &selectInto(db::Connection &c, const QString &name, const QString &sql,
                               const QVariantList &values);
    DetailRows &detail(const QString &name, std::unique_ptr<DetailRows> rows);
    void hand(const QString &name, report::RowSource &rows);
    void progress(int done, int total) const;
    QString periodLine() const;
    void products(const Choices &f, ProductReport position);
    void nested(const Choices &f, ProductReport position);
    void movements(const Choices &f, ProductReport position);
    void suggestion(const Choices &f);
    void stockPosition(const Choices &f);
    void inventoryAtDate(const Choices &f);
    void taxSummary(const Choices &f);
    void entries(const Choices &f);
    void grid(const Choices &f);
    void serials(const Choices &f);
    void prices(const Choices &f);
    void validity();
    void costHistory(const Choices &f);
    void pisCofins(const Choices &f, bool with);
    void production(const Choices &f);

    db::Connection &m_main;
    db::Connection &m_committed;
    std::function<void(int, int)> m_progress;
    std::map<QString, report::RowSet> m_sets;
    std::map<QString, std::unique_ptr<DetailRows>> m_details;
    QList<QPair<QString, report::RowSource *>> m_datasets;
    QMap<int, QString> m_lines;
    QVariantMap m_values;
    QDate m_first, m_last;
    double m_pis = 0;
    double m_cofins = 0;
};

} // namespace kd::stock::reports
