/*
 * Turns an amount and a payment condition into instalment rows, spreads the rest after one row is
 * retyped, and totals the rows by payment kind. readCondition or findCondition supplies the
 * condition whose rows salePlan and presalePlan expand; presaleMonthlyPlan needs only a number of
 * months. These functions work on lists in memory, and PlanStore keeps the finished list in
 * CL00002, separately for each terminal. Amounts are divided through text::Money, while the rows
 * themselves carry doubles.
 */
#include "receivables/instalmentplan.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "treasury/cards/paymentconditions.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

namespace {

QList<double> amounts(const QList<text::Money> &parts)
{
    QList<double> out;
    out.reserve(parts.size());
    for (text::Money part : parts)
        out << part.toDouble();
    return out;
}

// The condition's rows as shares of the amount, by their percentages.
QList<double> conditionShares(const PlanInput &input, const QList<ConditionRow> &condition)
{
    // The sum of the shares is what gets split, not the amount itself, so percentages that do not
    // reach 100 give a smaller plan. For 100.00 at 50% and 40%, the shares are 50 and 40 and the
    // total split is 90.
    QList<double> exact;
    double whole = 0;
    for (const ConditionRow &row : condition) {
        exact << row.percentual / 100.0 * input.amount;
        whole += exact.last();
    }
    return amounts(text::Money::split(text::Money(whole), exact));
}

QString documentOf(const QString &saleCode, int n)
{
    return saleCode + QLatin1Char('/') + QString::number(n);
}

} // namespace

// Ignores case and outer spaces, and takes the first by CODIGO when names repeat. An unknown or
// empty name gives nullopt, whereas a known condition without rows comes back with an empty list.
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
    // The order by CODIGO carries over to the plans, which number their instalments in this order
    // and not by days.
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

// Tries the whole name before the beginning of one, so typing "30" finds a condition named "30"
// even when "30/60" exists. Otherwise the first name in alphabetical order that starts with the
// typed text wins.
std::optional<Condition> findCondition(db::Connection &connection, const QString &typed)
{
    if (std::optional<Condition> exact = readCondition(connection, typed))
        return exact;
    const QString wanted = typed.trimmed().toUpper();
    // An empty text is the beginning of every name and would pick the first condition.
    if (wanted.isEmpty())
        return std::nullopt;
    QSqlQuery first = db::exec(
        connection,
        QStringLiteral("SELECT CONDPGTO FROM C000015 WHERE %1 ORDER BY CONDPGTO, CODIGO")
            .arg(db::Dialect(connection)
                     .startsWith(QStringLiteral("UPPER(CONDPGTO)"), QStringLiteral("?"))),
        {wanted});
    if (!first.next())
        return std::nullopt;
    return readCondition(connection, first.value(0).toString());
}

// Gives the form's name as stored, whatever case was typed, or an empty text when there is none.
QString paymentFormNamed(db::Connection &connection, const QString &name)
{
    if (name.trimmed().isEmpty())
        return {};
    return db::scalar(connection,
                      db::Dialect(connection)
                          .firstRows(QStringLiteral("SELECT FORMAPGTO FROM C000014 "
                                                    "WHERE UPPER(FORMAPGTO) = ? ORDER BY CODIGO"),
                                     1),
                      {name.trimmed().toUpper()})
        .toString();
}

QStringList conditionNames(db::Connection &connection)
{
    return cards::conditionNames(connection);
}

QStringList paymentFormNames(db::Connection &connection)
{
    return cards::paymentFormNames(connection);
}

// Any code other than 2 or 3, including an empty one, counts as cash. The names must stay exactly
// as sumByKind compares them.
QString entryKindName(const QString &tipoEntrada)
{
    if (tipoEntrada == QLatin1String("2"))
        return QStringLiteral("CHEQUE A VISTA");
    if (tipoEntrada == QLatin1String("3"))
        return QStringLiteral("CARTAO DE DEBITO");
    return QStringLiteral("DINHEIRO");
}

// Numbers the down payment 0 and the instalments from 1: days 0, 30, 60 give 0, 1, 2, while days
// 30, 60 give 1, 2. The conditions' JUROS is not applied here, unlike in presalePlan.
QList<PlanRow> salePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                        const std::function<QString()> &entryKind)
{
    const QList<double> values = conditionShares(input, condition);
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
        // entryKind is called only for a row due on the sale date; without a function the row
        // counts as cash. Other rows take the kind from the condition.
        row.tipo = c.dias != 0 ? c.tipo : entryKindName(entryKind ? entryKind() : QString());
        row.documento = documentOf(input.saleCode, n);
        plan << row;
        ++n;
    }
    return plan;
}

// Differs from salePlan in that numbering starts at 1 even for a row of 0 days, due dates count
// from the given date and every row has the same kind.
QList<PlanRow> presalePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                           const QDate &from, const QString &kind)
{
    const QList<double> values = conditionShares(input, condition);
    QList<PlanRow> plan;
    for (int i = 0; i < condition.size(); ++i) {
        const ConditionRow &c = condition.at(i);
        PlanRow row;
        row.prestacao = i + 1;
        row.vencimento = from.addDays(c.dias);
        row.valor = values.at(i);
        // The interest is added once to the share, whatever the number of days: 100.00 at 2
        // becomes 102.00. The plan can therefore total more than the input amount.
        if (c.juros > 0)
            row.valor = text::roundToCents(row.valor + row.valor * c.juros / 100.0);
        row.tipo = kind;
        row.documento = documentOf(input.saleCode, i + 1);
        plan << row;
    }
    return plan;
}

// Splits the amount into n monthly parts without a condition; n of zero or less gives an empty
// plan.
QList<PlanRow> presaleMonthlyPlan(const PlanInput &input, int n, const QDate &from,
                                  const QString &kind)
{
    QList<PlanRow> plan;
    if (n <= 0)
        return plan;
    const QList<double> values = amounts(text::Money::split(text::Money(input.amount), n));
    for (int k = 1; k <= n; ++k) {
        PlanRow row;
        row.prestacao = k;
        // Counts from the starting date each time and not from the previous due date. Starting on
        // 31 January, the second instalment falls on 31 March, while going on from the end of
        // February would lose the day.
        row.vencimento = from.addMonths(k);
        row.valor = values.at(k - 1);
        row.tipo = kind;
        row.documento = documentOf(input.saleCode, k);
        plan << row;
    }
    return plan;
}

// Fixes row k at the typed value, keeps the rows before it and spreads what is left over those
// after it. With a total of 100 in four rows of 25, typing 40 in row 1 leaves 100 - 25 - 40 = 35,
// so rows 2 and 3 get 17.50 each. k must be a valid index, counted from 0.
Redistribution redistribute(QList<PlanRow> &rows, int k, double value, double total)
{
    const text::Money c(value);
    const text::Money t(total);
    rows[k].valor = c.toDouble();
    text::Money earlier;
    for (int i = 0; i < k; ++i)
        earlier += text::Money(rows.at(i).valor);
    const int later = static_cast<int>(rows.size()) - k - 1;
    if (later < 1)
        return Redistribution::Done; // the last row takes no typing
    // With three later rows the rest must be at least 0.03, which also refuses a negative rest. On
    // TooLarge, row k already holds the typed value and the later rows are unchanged.
    const text::Money rest = t - earlier - c;
    // Every later row must keep at least a cent.
    if (rest < text::Money::fromCents(later))
        return Redistribution::TooLarge;
    const QList<double> shares = amounts(text::Money::split(rest, later));
    for (int i = 0; i < later; ++i)
        rows[k + 1 + i].valor = shares.at(i);
    return Redistribution::Done;
}

// Positive when the rows fall short of the total, negative when they exceed it: rows adding up to
// 99.99 against 100.00 give 0.01.
double planDifference(const QList<PlanRow> &rows, double total)
{
    text::Money sum;
    for (const PlanRow &row : rows)
        sum += text::Money(row.valor);
    return (text::Money(total) - sum).toDouble();
}

// Kinds are compared letter by letter. A row of any other kind is left out of the groups and so
// out of rsoma, which may then be less than the sum of the rows.
SaleGridTotals sumByKind(const QList<PlanRow> &rows)
{
    SaleGridTotals t;
    for (const PlanRow &row : rows) {
        const QString &kind = row.tipo;
        const double v = row.valor;
        if (kind == QLatin1String("DINHEIRO")) {
            // Rounding after each addition keeps the small errors of binary fractions from
            // building up over many rows.
            t.rdinheiro = text::roundToCents(t.rdinheiro + v);
        } else if (kind == QLatin1String("CHEQUE A VISTA")) {
            t.rchequeav = text::roundToCents(t.rchequeav + v);
        } else if (kind == QLatin1String("CHEQUE PRE-DATADO")) {
            t.rchequeap = text::roundToCents(t.rchequeap + v);
        } else if (kind == QLatin1String("CARTAO DE DEBITO")) {
            t.rcartaodeb = text::roundToCents(t.rcartaodeb + v);
            // The two card kinds also count their rows, one for each instalment paid by card.
            ++t.spin_debito;
        } else if (kind == QLatin1String("CARTAO DE CREDITO")) {
            t.rcartaocred = text::roundToCents(t.rcartaocred + v);
            ++t.spin_credito;
        } else if (kind == QLatin1String("CARTEIRA")) {
            t.rcrediario = text::roundToCents(t.rcrediario + v);
        } else if (kind == QLatin1String("BOLETO BANCARIO")) {
            t.rboleto = text::roundToCents(t.rboleto + v);
        } else if (kind == QLatin1String("CONVENIO")) {
            t.rconvenio = text::roundToCents(t.rconvenio + v);
        }
    }
    t.rsoma = text::roundToCents(t.rdinheiro + t.rchequeav + t.rchequeap + t.rcartaodeb
                                 + t.rcartaocred + t.rcrediario + t.rboleto + t.rconvenio);
    return t;
}

// The terminal is the key of the stored plan: each query here filters on it, so terminals do not
// touch one another's rows. The connection is held by reference and must outlive the store.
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
        // The column is read as a date and time because replace stores the start of the day; only
        // the date is kept.
        row.vencimento = query.value(1).toDateTime().date();
        row.valor = query.value(2).toDouble();
        row.documento = query.value(3).toString();
        row.tipo = query.value(4).toString();
        rows << row;
    }
    return rows;
}

// Swaps the terminal's whole plan for the given rows. The delete and the inserts share one unit of
// work, committed only after the last row.
void PlanStore::replace(const QList<PlanRow> &rows)
{
    db::Transaction unitOfWork(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM CL00002 WHERE TERMINAL = ?"), {m_terminal});
    for (const PlanRow &row : rows) {
        // Amounts are rounded to cents, and document and kind are cut to 20 characters, so a
        // longer text comes back shortened from load.
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO CL00002 (PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, "
                                "TIPO, TERMINAL) VALUES (?, ?, ?, ?, ?, ?)"),
                 {row.prestacao, row.vencimento.startOfDay(), text::roundToCents(row.valor),
                  row.documento.left(20), row.tipo.left(20), m_terminal});
    }
    unitOfWork.commit();
}

void PlanStore::clear()
{
    // An empty list leaves just the delete, in the same unit of work.
    replace({});
}

} // namespace kd::receivables
