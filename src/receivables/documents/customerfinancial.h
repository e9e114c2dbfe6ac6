#pragma once

// What the customers' financial summary reads and writes, without a widget: the overdue list
// with its interest, the per-customer summary, the general summary with cheques and
// finance-company credits, the ABC ranking (kept in memory by each window, so two
// workstations never share rows), the customers who stopped buying, and the state changes
// of the listed customers in one unit of work. Statement failures are kd::db::Error.

#include "platform/report/rowset.h"
#include "receivables/interest.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>

class QSqlQuery;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

class ProgressPass;

// "Filtro - Clientes" and "Filtro - Contas a Receber" of the overdue list and the summary.
struct FinancialFilter
{
    enum class Customers { Todos, Selecionar, Regiao };
    Customers customers = Customers::Todos;
    QString code;             // the customer or the region
    bool byDays = true;       // "Por dias"; otherwise "Por período"
    int days = 0;             // due on or before today minus this
    QDate from, to;           // "Inicial", "Final"
    bool orderByDate = false; // "Data"; otherwise "Cliente"
};

struct FinancialTotals
{
    double valor = 0, juros = 0, total = 0;
};

// The four actions of the bottom bar on the customers of the listed instalments.
enum class CustomerStateAction { Bloquear, ColocarObservacao, Desbloquear, TirarObservacao };

struct CustomerStateActionText
{
    QString permission; // autentica at level 4
    QString question;
    QString userLog; // followed by the customer's code, kind 3
};
CustomerStateActionText customerStateActionText(CustomerStateAction action);

// The note of state 2.
inline const QString kObservationNote = QStringLiteral("Cliente com prestações em Atrazo!");

class CustomerFinancial
{
public:
    CustomerFinancial(db::Connection &connection, InterestSettings settings);

    void setSettings(const InterestSettings &settings) { m_settings = settings; }
    const InterestSettings &settings() const { return m_settings; }

    // Open instalments (situacao 1, valor_atual > 0) due in the filter's days or period, with
    // the customer's NOME and CLIENTE_SITUACAO (and, for printouts, CLIENTE_ENDERECO,
    // _BAIRRO, _CIDADE, _UF, _CEP, _TELEFONE, _CELULAR, _REF) and the computed DIAS (only
    // past the grace days), JUROS, RESTANTE and SITUACAO2 (5 for a credit only).
    report::RowSet overdue(const FinancialFilter &filter, const QDate &today,
                           bool withAddress = false) const;

    // "Totalizar:": valor_atual, juros and restante summed row by row; with a pass, each row
    // advances it ("code | name") and a cancelled pass answers false.
    static bool totalize(const report::RowSet &rows, FinancialTotals &totals,
                         ProgressPass *pass = nullptr);

    // Per customer (SITUACAO, NOME, CODIGO): TOTAL = Σ valor_atual and TOTALGERAL = Σ RESTANTE
    // of the open positive instalments under the filter, by name.
    report::RowSet summary(const FinancialFilter &filter, const QDate &today) const;
    // Showing the page: per customer Σ valor_atual of the open instalments due up to today.
    report::RowSet dueSummary(const QDate &today) const;

    // "Resumo": customers with situacao < 3 and their CREDIARIO, CHEQUE and FINANCEIRA of the
    // period, TOTAL their sum, by name.
    report::RowSet generalSummary(const QDate &from, const QDate &to) const;

    // "Curva ABC": per customer (of the region when given) CODIGO, CAMPO1 (name), VALOR1 (sales
    // of the period), VALOR2 (state), PERCENTUAL of all sales of the period and ABC; largest
    // purchases first. No sales in the period: no percentage and no class.
    report::RowSet abc(const QString &region, const QDate &from, const QDate &to) const;
    static QString abcClass(const QVariant &percentual);

    // Customers with situacao < 3 whose last purchase is before today minus the days.
    report::RowSet inactive(int days, const QDate &today) const;

    // The customer of every row, in list order (once per row), in one unit of work; the
    // log callback gets each text after the commit. Answers the rows changed.
    int applyState(CustomerStateAction action, const report::RowSet &rows,
                   const std::function<void(const QString &)> &log) const;

private:
    void customerConditions(const FinancialFilter &filter, const QDate &today, QString &sql,
                            QVariantList &params) const;
    // Each customer's place in the name order, by code.
    QHash<QString, int> namePlaces() const;
    // Walks CODIGO, NOME rows in the name order, giving each code its place.
    static void readNamePlaces(QSqlQuery &q,
                               const std::function<void(const QString &, int)> &take);

    db::Connection &m_connection;
    InterestSettings m_settings;
};

} // namespace kd::receivables
