#include "receivables/receivableslist.h"

#include "frame/codenames.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/money.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

namespace kd::receivables {

namespace {

QString situationClause(SituationFilter s, QVariantList &params, const QDate &today)
{
    switch (s) {
    case SituationFilter::Abertas:
        return QStringLiteral(" AND R.SITUACAO = 1 ");
    case SituationFilter::Vencidas:
        // Due today counts: compared to the start of tomorrow so a time of day does too.
        params << today.addDays(1).startOfDay();
        return QStringLiteral(" AND R.SITUACAO = 1 AND R.DATA_VENCIMENTO < ? ");
    case SituationFilter::Recebidas:
        return QStringLiteral(" AND R.SITUACAO = 2 ");
    case SituationFilter::Todas:
        break;
    }
    return {};
}

QString dateClause(const ListFilter &f, QVariantList &params)
{
    static const char *const columns[] = {"R.DATA_EMISSAO", "R.DATA_VENCIMENTO",
                                          "R.DATA_PAGAMENTO"};
    const QString column = QString::fromLatin1(columns[int(f.dateField)]);
    params << f.from.startOfDay() << f.to.addDays(1).startOfDay();
    return QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column
           + QStringLiteral(" < ? ");
}

QString operationClause(OperationFilter o)
{
    switch (o) {
    case OperationFilter::Venda:
        return QStringLiteral(" AND R.OPERACAO = 0 ");
    case OperationFilter::Servico:
        return QStringLiteral(" AND R.OPERACAO = 1 ");
    case OperationFilter::Todas:
        break;
    }
    return {};
}

// The list runs by due date, then by the order chosen. A sort on the server moves whole
// rows about (every text column at its full width), so a date order is done here over a
// key the server gives in milliseconds (no local date-times to work out); the codes are
// left to the server's own collation.
struct OrderKey
{
    QString clause; // the statement's ORDER BY, or empty
    QString key;    // a BIGINT key column, or empty
};

OrderKey orderKey(const db::Dialect &d, ListOrder o)
{
    const auto millis = [&d](const char *column) {
        return OrderKey{{},
                        d.millisecondsBetween(QStringLiteral("TIMESTAMP '1900-01-01 00:00:00'"),
                                              QStringLiteral("R.") + QLatin1String(column))};
    };
    switch (o) {
    case ListOrder::DataVenda:
        return millis("DATA_EMISSAO");
    case ListOrder::VendaNumero:
        return {QStringLiteral(" ORDER BY CAST(R.DATA_VENCIMENTO AS DATE), R.CODVENDA"), {}};
    case ListOrder::Documento:
        return {QStringLiteral(" ORDER BY CAST(R.DATA_VENCIMENTO AS DATE), R.CODIGO"), {}};
    case ListOrder::Vencimento:
        return millis("DATA_VENCIMENTO");
    case ListOrder::DataPagto:
        break;
    }
    return millis("DATA_PAGAMENTO");
}

struct Fetched
{
    QDate due;
    std::optional<qint64> key; // nothing: NULL, which the server sorts first
    int index = 0;
};

bool fetchedBefore(const Fetched &a, const Fetched &b)
{
    if (a.due != b.due)
        return a.due < b.due;
    if (a.key.has_value() != b.key.has_value())
        return !a.key.has_value();
    return a.key.value_or(0) < b.key.value_or(0);
}

} // namespace

QString carneCode(const QString &typed)
{
    QString code = typed;
    const int semicolon = code.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        code[semicolon] = QLatin1Char('/');
    return code;
}

ReceiptLine ListedRow::receiptLine() const
{
    ReceiptLine l;
    l.key = key();
    l.documento = row.documento;
    l.situacao = row.situacao;
    l.valorAtual = row.valorAtual;
    l.juros = juros;
    l.restante = restante;
    return l;
}

InstalmentKey ListedRow::key() const
{
    return InstalmentKey{row.codigo, row.codcliente, row.codvenda};
}

ReceivablesList::ReceivablesList(db::Connection &connection)
    : m_connection(connection)
{
}

void ReceivablesList::load(const ListFilter &f, const InterestSettings &settings,
                           const QDate &today)
{
    QVariantList params;
    QString where;
    m_byCode = false;
    if (f.customer.isEmpty() && !f.carne.trimmed().isEmpty()) {
        m_byCode = true;
        const QString carne = f.carne.trimmed();
        if (!carne.contains(QLatin1Char(';')) && !carne.contains(QLatin1Char('/'))) {
            where = QStringLiteral("R.NOSSONUMERO LIKE ?");
            params << QStringLiteral("%") + carne + QStringLiteral("%");
            where += situationClause(f.situation, params, today);
        } else {
            where = QStringLiteral("R.CODIGO = ?");
            params << carneCode(carne);
            where += situationClause(f.situation, params, today);
            where += dateClause(f, params);
        }
    } else if (f.customer.isEmpty() && !f.boleto.trimmed().isEmpty()) {
        m_byCode = true;
        where = QStringLiteral("R.CONTROLE_INTERNO = ?");
        params << f.boleto.trimmed();
        where += situationClause(f.situation, params, today);
        where += dateClause(f, params);
    } else {
        if (f.customer.isEmpty()) {
            where = QStringLiteral("1=1");
        } else {
            where = QStringLiteral("R.CODCLIENTE = ?");
            params << f.customer;
        }
        // One after the other: the parameters follow the order of the fragments.
        where += situationClause(f.situation, params, today);
        where += dateClause(f, params);
        where += operationClause(f.operation);
    }
    // Only the columns the copy shows, read by position: the whole list is read at once.
    constexpr int kExtra = kInstalmentColumnCount;
    const OrderKey order = orderKey(db::Dialect(m_connection), f.order);
    // Every customer's list takes the names from one read of the customers; a narrower one
    // joins them (a join, not a sub-select per row: CODIGO is the customers' key, so the rows
    // are the same either way).
    const bool everyCustomer = f.customer.isEmpty() && !m_byCode;
    const QHash<QString, QString> names = everyCustomer ? frame::namesByCode(
                                              m_connection,
                                              QStringLiteral("SELECT CODIGO, NOME FROM C000007"))
                                                        : QHash<QString, QString>();
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT ") + instalmentColumns(QStringLiteral("R"))
            + (everyCustomer ? QStringLiteral(", R.CONTROLE_INTERNO, R.RETIRADO_POR, NULL, ")
                             : QStringLiteral(", R.CONTROLE_INTERNO, R.RETIRADO_POR, C.NOME, "))
            + (order.key.isEmpty() ? QStringLiteral("NULL") : order.key)
            + (everyCustomer ? QStringLiteral(" FROM C000049 R WHERE ")
                             : QStringLiteral(" FROM C000049 R LEFT JOIN C000007 C ON C.CODIGO = "
                                              "R.CODCLIENTE WHERE "))
            + where + order.clause,
        params);
    m_rows.clear();
    m_totals = {};
    // Built in place and never moved while reading: a row is two dozen strings.
    std::deque<ListedRow> read;
    std::vector<Fetched> keys;
    while (q.next()) {
        ListedRow &listed = read.emplace_back();
        listed.row = instalmentAt(q);
        listed.controleInterno = q.value(kExtra).toString();
        listed.retiradoPor = q.value(kExtra + 1).toString();
        if (!everyCustomer)
            listed.nomeCliente = q.value(kExtra + 2).toString();
        else if (!listed.row.codcliente.isNull())
            listed.nomeCliente = names.value(frame::codeKey(listed.row.codcliente));
        listed.filtro = 0;
        listed.figures = instalmentFigures(listed.row, settings, today);
        listed.juros = text::roundToCents(listed.figures.juros.value_or(0));
        listed.restante = text::roundToCents(listed.figures.restante);
        m_totals.original += listed.row.valorOriginal;
        m_totals.pago += listed.row.valorPago;
        m_totals.subtotal += listed.row.valorAtual;
        m_totals.juros += listed.juros;
        m_totals.total += listed.restante;
        const QVariant key = q.value(kExtra + 3);
        keys.push_back({listed.row.dataVencimento,
                        key.isNull() ? std::nullopt : std::optional<qint64>(key.toLongLong()),
                        int(read.size()) - 1});
    }
    // The order chosen comes first, but the list always runs by due date.
    std::stable_sort(keys.begin(), keys.end(), fetchedBefore);
    m_rows.reserve(qsizetype(read.size()));
    for (const Fetched &k : keys)
        m_rows.append(std::move(read[std::size_t(k.index)]));
    m_totals.original = text::roundToCents(m_totals.original);
    m_totals.pago = text::roundToCents(m_totals.pago);
    m_totals.subtotal = text::roundToCents(m_totals.subtotal);
    m_totals.juros = text::roundToCents(m_totals.juros);
    m_totals.total = text::roundToCents(m_totals.total);
    clearMarks();
}

void ReceivablesList::toggle(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    ListedRow &r = m_rows[index];
    const double sign = r.filtro == 0 ? 1 : -1;
    r.filtro = r.filtro == 0 ? 1 : 0;
    if (r.row.situacao == Aberta) {
        m_rselecao = text::roundToCents(m_rselecao + sign * r.restante);
        m_valorAtual = text::roundToCents(m_valorAtual + sign * r.row.valorAtual);
        m_juros = text::roundToCents(m_juros + sign * r.juros);
    }
}

void ReceivablesList::markAll()
{
    clearMarks();
    for (ListedRow &r : m_rows) {
        r.filtro = 1;
        m_rselecao = text::roundToCents(m_rselecao + r.restante);
        m_valorAtual = text::roundToCents(m_valorAtual + r.row.valorAtual);
        m_juros = text::roundToCents(m_juros + r.juros);
    }
}

void ReceivablesList::clearMarks()
{
    for (ListedRow &r : m_rows)
        r.filtro = 0;
    m_rselecao = m_valorAtual = m_juros = 0;
}

void ReceivablesList::setNossoNumero(int index, const QString &nossonumero)
{
    if (index >= 0 && index < m_rows.size())
        m_rows[index].row.nossonumero = nossonumero;
}

QList<int> ReceivablesList::marked() const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].filtro == 1)
            out << i;
    return out;
}

} // namespace kd::receivables
