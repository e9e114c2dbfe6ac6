#pragma once

// The reads of the sales reports (tfrmlista_venda2.h) from the report window's choices: each
// chosen filter becomes a condition with a bound value, the chosen report's datasets are
// filled from the sales, their items and the receivables (names and computed fields filled as
// the rows are read), and the header values the report itself works out are kept for the
// window to put in its header row. No widget: the window fills the choices and says how the
// shops are read.

#include "platform/report/rowset.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <future>
#include <map>
#include <optional>
#include <vector>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::report {
class RowSource;
} // namespace kd::report

namespace kd::salesdocs::reports {

// The filters of a run; a code unset is no filter.
struct SalesReportChoices
{
    int situacao = 0; // 0 all, 1 active, 2 cancelled
    std::optional<QString> produto, cliente, vendedor, fornecedor, marca, grupo, caixa;
    int form = 0;           // the entry of paymentForms(); 0: every form
    bool formShown = false; // the form list is shown: VALOR_SELECIONADO reads the form's amount
    bool baixados = false;
    bool serial = false;
    QDate first, last;
    // The fields the analytic report's template prints of its sales and of its items, in
    // upper case; none: all of them.
    std::optional<QSet<QString>> salePrinted, itemPrinted;
};

class SalesReportQuery
{
public:
    // The entries of the report list, in their order.
    enum Report {
        Sintetica = 0,
        Analitica,
        ResumoProdutos,
        CuponsNfe,
        Lucratividade,
        PorVendedor,
        ResumoRecebimento,
        VendasComissao,
        VendasRecebimento,
        CurvaAbc,
        Comissao,
        Condicional,
        ProdutosPorDia,
        Estatistica,
        EstatisticaHora,
        Nfce,
        Cancelados,
        Grupos,
        FormasPagamento,
        GruposDetalhado,
        MaisVendidos,
    };
    // Runs a read once per shop of the run (the shop switched before each); the read opens
    // its own reading transaction.
    using EachShop = std::function<void(const std::function<void()> &read)>;

    explicit SalesReportQuery(db::Connection &connection);
    ~SalesReportQuery();
    SalesReportQuery(const SalesReportQuery &) = delete;
    SalesReportQuery &operator=(const SalesReportQuery &) = delete;

    // The payment forms the sales can be filtered by, "TODAS" first.
    static QStringList paymentForms();

    // Told the code of the first seller of the commission list who has no commission rate.
    void setSellerWithoutRate(std::function<void(const QString &code)> told)
    {
        m_sellerWithoutRate = std::move(told);
    }

    // Reads the report's datasets, replacing those of the last read; the reports over every
    // chosen shop read through eachShop (none: the current shop). Throws kd::db::Error.
    void read(Report report, const SalesReportChoices &choices, const EachShop &eachShop = {});
    // After read(EstatisticaHora): the sales per hour, with the columns of the header row.
    void byHour(const report::RowSet &header);

    // The rows read under that dataset name (null: none).
    const report::RowSet *rows(const QString &datasetName) const;
    // What the template reads, by name, in the order the report hands them over.
    const QList<QPair<QString, report::RowSource *>> &datasets() const { return m_datasets; }
    // The header values (VALOR30 ..) the report works out.
    const QVariantMap &values() const { return m_values; }

private:
    report::RowSet &set(const QString &name);
    // Empties the set, its rows freed on another thread: a year of them from the run before
    // would hold up the new run.
    report::RowSet &cleared(const QString &name);
    void hand(const QString &name, const QString &source = {});

    db::Connection &m_connection;
    std::function<void(const QString &)> m_sellerWithoutRate;
    std::map<QString, report::RowSet> m_sets;
    // The rows of the runs before, being freed.
    std::vector<std::future<void>> m_released;
    QList<QPair<QString, report::RowSource *>> m_datasets;
    QVariantMap m_values;
    report::RowSet m_hourSales; // HORA, TOTAL of the sales per hour
};

} // namespace kd::salesdocs::reports
