#include "receivables/instalmentplan.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "receivables/cents.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

namespace {

// Each share rounded; the last row takes what the rounded whole leaves.
QList<double> split(const QList<double> &exact)
{
    QList<double> parts;
    double whole = 0, given = 0;
    for (double v : exact)
        whole += v;
    whole = toCents(whole);
    for (int i = 0; i < exact.size(); ++i) {
        const double part = i + 1 < exact.size() ? toCents(exact.at(i)) : toCents(whole - given);
        given = toCents(given + part);
        parts << part;
    }
    return parts;
}

QString documentOf(const QString &saleCode, int n)
{
    return saleCode + QLatin1Char('/') + QString::number(n);
}

} // namespace

std::optional<Condition> readCondition(db::Connection &connection, const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    QSqlQuery found = db::exec(
        connection,
        QStringLiteral("SELECT CODIGO, CONDPGTO FROM C000015 WHERE UPPER(CONDPGTO) = ? "
                       "ORDER BY CODIGO"),
        {wanted.toUpper()});
    if (!found.next())
        return std::nullopt;
    Condition condition;
    condition.codigo = found.value(0).toString();
    condition.name = found.value(1).toString();
    QSqlQuery rows = db::exec(connection,
                              QStringLiteral("SELECT DIAS, PERCENTUAL, JUROS, TIPO FROM C000016 "
                                             "WHERE CODCONDPGTO = ? ORDER BY CODIGO"),
                              {condition.codigo});
    while (rows.next()) {
        ConditionRow row;
        row.dias = rows.value(0).toInt();
        row.percentual = rows.value(1).toDouble();
        row.juros = rows.value(2).toDouble();
        row.tipo = rows.value(3).toString();
        condition.rows << row;
    }
    return condition;
}

QString paymentFormNamed(db::Connection &connection, const QString &name)
{
    if (name.trimmed().isEmpty())
        return {};
    return db::scalar(connection,
                      QStringLiteral("SELECT FIRST 1 FORMAPGTO FROM C000014 "
                                     "WHERE UPPER(FORMAPGTO) = ? ORDER BY CODIGO"),
                      {name.trimmed().toUpper()})
        .toString();
}

QString entryKindName(const QString &tipoEntrada)
{
    if (tipoEntrada == QLatin1String("2"))
        return QStringLiteral("CHEQUE A VISTA");
    if (tipoEntrada == QLatin1String("3"))
        return QStringLiteral("CARTAO DE DEBITO");
    return QStringLiteral("DINHEIRO");
}

QList<PlanRow> salePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                        const std::function<QString()> &entryKind)
{
    QList<double> exact;
    for (const ConditionRow &row : condition)
        exact << row.percentual / 100.0 * input.amount;
    const QList<double> values = split(exact);
    QList<PlanRow> plan;
    int n = 1;
    for (int i = 0; i < condition.size(); ++i) {
        const ConditionRow &c = condition.at(i);
        if (c.dias == 0)
            n = 0;
        PlanRow row;
        row.prestacao = n;
        row.vencimento = input.saleDate.addDays(c.dias);
        row.valor = values.at(i);
        row.tipo = c.dias != 0 ? c.tipo : entryKindName(entryKind ? entryKind() : QString());
        row.documento = documentOf(input.saleCode, n);
        plan << row;
        ++n;
    }
    return plan;
}

QList<PlanRow> presalePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                           const QDate &from, const QString &kind)
{
    QList<double> exact;
    for (const ConditionRow &row : condition)
        exact << row.percentual / 100.0 * input.amount;
    const QList<double> values = split(exact);
    QList<PlanRow> plan;
    for (int i = 0; i < condition.size(); ++i) {
        const ConditionRow &c = condition.at(i);
        PlanRow row;
        row.prestacao = i + 1;
        row.vencimento = from.addDays(c.dias);
        row.valor = values.at(i);
        if (c.juros > 0)
            row.valor = toCents(row.valor + row.valor * c.juros / 100.0);
        row.tipo = kind;
        row.documento = documentOf(input.saleCode, i + 1);
        plan << row;
    }
    return plan;
}

QList<PlanRow> presaleMonthlyPlan(const PlanInput &input, int n, const QDate &from,
                                  const QString &kind)
{
    QList<PlanRow> plan;
    if (n <= 0)
        return plan;
    const double each = input.amount > 0 ? input.amount / n : 0.0;
    const QList<double> values = split(QList<double>(n, each));
    for (int k = 1; k <= n; ++k) {
        PlanRow row;
        row.prestacao = k;
        row.vencimento = from.addMonths(k);
        row.valor = values.at(k - 1);
        row.tipo = kind;
        row.documento = documentOf(input.saleCode, k);
        plan << row;
    }
    return plan;
}

Redistribution redistribute(QList<PlanRow> &rows, int k, double value, double total)
{
    const double c = toCents(value);
    const double t = toCents(total);
    rows[k].valor = c;
    double earlier = 0;
    for (int i = 0; i < k; ++i)
        earlier = toCents(earlier + rows.at(i).valor);
    if (t <= toCents(earlier + c))
        return Redistribution::TooLarge;
    QList<double> later(rows.size() - k - 1, (t - earlier - c) / (rows.size() - k - 1));
    const QList<double> shares = split(later);
    for (int i = 0; i < shares.size(); ++i)
        rows[k + 1 + i].valor = shares.at(i);
    return Redistribution::Done;
}

double planDifference(const QList<PlanRow> &rows, double total)
{
    double sum = 0;
    for (const PlanRow &row : rows)
        sum = toCents(sum + row.valor);
    return toCents(total - sum);
}

SaleGridTotals sumByKind(const QList<PlanRow> &rows)
{
    SaleGridTotals t;
    for (const PlanRow &row : rows) {
        const QString &kind = row.tipo;
        const double v = row.valor;
        if (kind == QLatin1String("DINHEIRO")) {
            t.rdinheiro = toCents(t.rdinheiro + v);
        } else if (kind == QLatin1String("CHEQUE A VISTA")) {
            t.rchequeav = toCents(t.rchequeav + v);
        } else if (kind == QLatin1String("CHEQUE PRE-DATADO")) {
            t.rchequeap = toCents(t.rchequeap + v);
        } else if (kind == QLatin1String("CARTAO DE DEBITO")) {
            t.rcartaodeb = toCents(t.rcartaodeb + v);
            ++t.spin_debito;
        } else if (kind == QLatin1String("CARTAO DE CREDITO")) {
            t.rcartaocred = toCents(t.rcartaocred + v);
            ++t.spin_credito;
        } else if (kind == QLatin1String("CARTEIRA")) {
            t.rcrediario = toCents(t.rcrediario + v);
        } else if (kind == QLatin1String("BOLETO BANCARIO")) {
            t.rboleto = toCents(t.rboleto + v);
        } else if (kind == QLatin1String("CONVENIO")) {
            t.rconvenio = toCents(t.rconvenio + v);
        }
    }
    t.rsoma = toCents(t.rdinheiro + t.rchequeav + t.rchequeap + t.rcartaodeb + t.rcartaocred
                      + t.rcrediario + t.rboleto + t.rconvenio);
    return t;
}

PlanStore::PlanStore(db::Connection &connection, QString terminal)
    : m_connection(connection)
    , m_terminal(std::move(terminal))
{
}

QList<PlanRow> PlanStore::load() const
{
    QList<PlanRow> rows;
    QSqlQuery query = db::exec(m_connection,
                               QStringLiteral("SELECT PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, "
                                              "TIPO FROM CL00002 WHERE TERMINAL = ? "
                                              "ORDER BY PRESTACAO"),
                               {m_terminal});
    while (query.next()) {
        PlanRow row;
        row.prestacao = query.value(0).toInt();
        row.vencimento = query.value(1).toDateTime().date();
        row.valor = query.value(2).toDouble();
        row.documento = query.value(3).toString();
        row.tipo = query.value(4).toString();
        rows << row;
    }
    return rows;
}

void PlanStore::replace(const QList<PlanRow> &rows)
{
    db::Transaction unitOfWork(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM CL00002 WHERE TERMINAL = ?"), {m_terminal});
    for (const PlanRow &row : rows) {
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO CL00002 (PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, "
                                "TIPO, TERMINAL) VALUES (?, ?, ?, ?, ?, ?)"),
                 {row.prestacao, row.vencimento.startOfDay(), toCents(row.valor),
                  row.documento.left(20), row.tipo.left(20), m_terminal});
    }
    unitOfWork.commit();
}

void PlanStore::clear()
{
    replace({});
}

} // namespace kd::receivables
