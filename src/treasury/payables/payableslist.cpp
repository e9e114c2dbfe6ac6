/*
 * Builds the payables query from fixed SQL fragments, runs it and keeps the rows, the two totals
 * and the payment marks in memory. load and sortBy both end in read, which replaces the rows,
 * drops the marks and computes the totals afresh; orderByText, toggle, clearSelection and marked
 * work on the rows already read. Rows are addressed by their position in m_rows, so an index is
 * good only until the next read or reorder.
 */
#include "treasury/payables/payableslist.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace kd::payables {

namespace {

// The enum value is the index into the table, so both must keep the same order. The name goes into
// the SQL as text because a column cannot be a bound parameter.
QString periodColumn(PeriodColumn c)
{
    static const char *const columns[] = {"P.DATA_VENCIMENTO", "P.DATA_EMISSAO",
                                          "P.DATA_PAGAMENTO"};
    return QString::fromLatin1(columns[int(c)]);
}

QString situationClause(SituationFilter s)
{
    switch (s) {
    case SituationFilter::APagar:
        return QStringLiteral(" AND P.SITUACAO = 1");
    case SituationFilter::Pagas:
        return QStringLiteral(" AND P.SITUACAO = 2");
    case SituationFilter::Todas:
        break;
    }
    return {};
}

// The value is pushed together with its ?, and neither is added when no supplier is set.
QString supplierClause(const PayablesFilter &f, QVariantList &params)
{
    if (f.supplier.isEmpty())
        return {};
    params << f.supplier;
    return QStringLiteral(" AND P.CODFORNECEDOR = ?");
}

// The range is half-open: with to = 31/12/2099 the upper bound is before 01/01/2100 00:00, so a
// time within the last day still matches.
QString periodClause(const PayablesFilter &f, QVariantList &params)
{
    const QString column = periodColumn(f.period);
    params << f.from.startOfDay() << f.to.addDays(1).startOfDay();
    return QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column
           + QStringLiteral(" < ?");
}

// Indexed by the enum value, like periodColumn. CODIGO breaks ties, so rows with equal values come
// in the same order at each read.
QString sortOrder(SortColumn c)
{
    static const char *const orders[] = {" ORDER BY P.DATA_VENCIMENTO, P.CODIGO",
                                         " ORDER BY P.CODFORNECEDOR, P.CODIGO",
                                         " ORDER BY P.HISTORICO, P.CODIGO",
                                         " ORDER BY P.NOTAFISCAL, P.CODIGO",
                                         " ORDER BY P.DOCUMENTO, P.CODIGO",
                                         " ORDER BY P.ESPECIE, P.CODIGO",
                                         " ORDER BY P.VALOR, P.CODIGO"};
    return QString::fromLatin1(orders[int(c)]);
}

} // namespace

PayablesList::PayablesList(db::Connection &connection)
    : m_connection(connection)
{
}

void PayablesList::load(const PayablesFilter &filter)
{
    read(filter, true, sortOrder(SortColumn::Vencimento));
}

void PayablesList::sortBy(const PayablesFilter &filter, SortColumn column)
{
    read(filter, false, sortOrder(column));
}

void PayablesList::read(const PayablesFilter &f, bool withFixedBills, const QString &order)
{
    QVariantList params;
    // 1 = 1 lets each fragment start with AND, even when situation and supplier add nothing.
    QString where = QStringLiteral("(1 = 1") + situationClause(f.situation)
                    + supplierClause(f, params) + periodClause(f, params) + QStringLiteral(")");
    // This branch has no period, so a fixed bill dated outside it is listed all the same; a chosen
    // supplier is bound a second time for it.
    if (withFixedBills)
        where += QStringLiteral(" OR (P.CONTA_FIXA = 1") + situationClause(f.situation)
                 + supplierClause(f, params) + QStringLiteral(")");
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT P.*, F.NOME AS NOME_FORNECEDOR, A.CONTA AS NOME_CONTA FROM "
                       "C000046 P LEFT JOIN C000009 F ON F.CODIGO = P.CODFORNECEDOR LEFT JOIN "
                       "C000035 A ON A.CODIGO = P.CODCONTA WHERE ")
            + where + order,
        params);
    m_rows.clear();
    while (q.next()) {
        ListedPayable row;
        row.payable = PayableRepository::fromRow(q);
        row.supplierName = q.value(QStringLiteral("NOME_FORNECEDOR")).toString();
        row.accountName = q.value(QStringLiteral("NOME_CONTA")).toString();
        m_rows << row;
    }
    m_selection = 0;

    // The totals: supplier and period only, whatever the situation chosen.
    QVariantList totalParams;
    const QString totalWhere = supplierClause(f, totalParams) + periodClause(f, totalParams);
    // SUM over no rows is NULL, hence COALESCE. A fixed bill outside the period is listed above
    // but not added here.
    QSqlQuery t = db::exec(
        m_connection,
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN P.SITUACAO = 1 THEN P.VALOR END), 0), "
                       "COALESCE(SUM(CASE WHEN P.SITUACAO = 2 THEN P.VALORPAGO END), 0) FROM "
                       "C000046 P WHERE 1 = 1")
            + totalWhere,
        totalParams);
    m_totals = {};
    if (t.next()) {
        m_totals.aPagar = text::Arredondar(2, t.value(0).toDouble());
        m_totals.pagas = text::Arredondar(2, t.value(1).toDouble());
    }
}

void PayablesList::orderByText(bool byInvoice)
{
    // Stable, so rows with equal text keep their present order, and marks move with their rows.
    // The comparison is by text: "10" comes before "9".
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [byInvoice](const ListedPayable &a, const ListedPayable &b) {
                         return byInvoice ? a.payable.invoice < b.payable.invoice
                                          : a.payable.document < b.payable.document;
                     });
}

void PayablesList::toggle(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    ListedPayable &r = m_rows[index];
    r.marked = !r.marked;
    // Rounding at each step keeps binary remainders out of the sum: 0.1 + 0.2 gives 0.3, not
    // 0.30000000000000004.
    m_selection = text::Arredondar(2, m_selection + (r.marked ? 1 : -1) * r.payable.value);
}

void PayablesList::clearSelection()
{
    for (ListedPayable &r : m_rows)
        r.marked = false;
    m_selection = 0;
}

QList<int> PayablesList::marked() const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].marked)
            out << i;
    return out;
}

} // namespace kd::payables
