/*
 * Builds the customer lists from open instalments, sales, cheques and finance-company credits, and
 * changes the register state of listed customers. The overdue list and the per-customer summary
 * take their conditions from one shared builder and their interest from instalmentFigures, so the
 * same filter and day give matching figures. Rows of the overdue list then feed the totals and the
 * state changes, which look columns up by name. Reading periods are half-open, from the start of
 * the first day to the start of the day after the last. Between calls only the connection and the
 * interest settings are kept.
 */
#include "receivables/documents/customerfinancial.h"

#include "frame/codenames.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "receivables/documents/tfrmprocesso.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <vector>

namespace kd::receivables {

CustomerStateActionText customerStateActionText(CustomerStateAction action)
{
    switch (action) {
    case CustomerStateAction::Bloquear:
        return {QStringLiteral("Bloquear Clientes"),
                QStringLiteral("Tem certeza que deseja bloquear os clientes de todas as "
                               "prestações selecionadas?"),
                QStringLiteral("Bloqueou Clientes: ")};
    case CustomerStateAction::ColocarObservacao:
        return {QStringLiteral("Colocar Observação"),
                QStringLiteral("Tem certeza que deseja colocar observações nos clientes de "
                               "todas as prestações selecionadas?"),
                QStringLiteral("Colocou Observacoes Clientes: ")};
    case CustomerStateAction::Desbloquear:
        return {QStringLiteral("Desbloquear Clientes"),
                QStringLiteral("Tem certeza que deseja desbloquear os clientes de todas as "
                               "prestações selecionadas?"),
                QStringLiteral("Desbloqueou Clientes: ")};
    case CustomerStateAction::TirarObservacao:
        return {QStringLiteral("Tirar Observação"),
                QStringLiteral("Tem certeza que deseja tirar a observação dos clientes de "
                               "todas as prestações selecionadas?"),
                QStringLiteral("Tirou Observacoes Clientes: ")};
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so that
    // compilers can warn when a new action is left without its texts.
    return {};
}

CustomerFinancial::CustomerFinancial(db::Connection &connection, InterestSettings settings)
    : m_connection(connection)
    , m_settings(settings)
{
}

// Appends to a statement that already has its WHERE, and adds each value in the order of its
// question mark, so the caller must have pushed the values of any earlier marks. The statement
// must name the instalments CR and, for a region, also join the customers as CLIENTE.
void CustomerFinancial::customerConditions(const FinancialFilter &f, const QDate &today,
                                           QString &sql, QVariantList &params) const
{
    if (f.customers == FinancialFilter::Customers::Selecionar) {
        sql += QStringLiteral(" AND CR.CODCLIENTE = ?");
        params << f.code;
    } else if (f.customers == FinancialFilter::Customers::Regiao) {
        sql += QStringLiteral(" AND CLIENTE.CODREGIAO = ?");
        params << f.code;
    }
    if (f.byDays) {
        // Due on or before today minus the days: before the start of the next day.
        sql += QStringLiteral(" AND CR.DATA_VENCIMENTO < ?");
        // With today 10 March and 5 days this gives 6 March 00:00, so everything due through 5
        // March is listed. With 0 days the limit is 11 March 00:00 and today's instalments are in,
        // whatever their time.
        params << today.addDays(1 - f.days).startOfDay();
    } else {
        sql += QStringLiteral(" AND CR.DATA_VENCIMENTO >= ? AND CR.DATA_VENCIMENTO < ?");
        // The limit is the start of the day after the last one, so an instalment due on the last
        // day with a time of day is still included.
        params << f.from.startOfDay() << f.to.addDays(1).startOfDay();
    }
}

report::RowSet CustomerFinancial::overdue(const FinancialFilter &filter, const QDate &today,
                                          bool withAddress) const
{
    // Only what the list and its printouts show: every column fetched costs on 100,000 rows.
    QString sql = QStringLiteral(
        "SELECT CR.CODIGO, CR.CODVENDA, CR.CODCLIENTE, CR.DATA_EMISSAO, CR.DATA_VENCIMENTO, "
        "CR.DATA_PAGAMENTO, CR.VALOR_ORIGINAL, CR.VALOR_ATUAL, CR.DOCUMENTO, CR.TIPO, "
        "CR.SITUACAO");
    QString customerColumns = QStringLiteral("CLIENTE.NOME, CLIENTE.SITUACAO AS CLIENTE_SITUACAO");
    if (withAddress)
        customerColumns += QStringLiteral(
            ", CLIENTE.ENDERECO AS CLIENTE_ENDERECO, CLIENTE.BAIRRO AS CLIENTE_BAIRRO, "
            "CLIENTE.CIDADE AS CLIENTE_CIDADE, CLIENTE.UF AS CLIENTE_UF, CLIENTE.CEP AS "
            "CLIENTE_CEP, CLIENTE.TELEFONE1 AS CLIENTE_TELEFONE, CLIENTE.CELULAR AS "
            "CLIENTE_CELULAR, CLIENTE.REF1 AS CLIENTE_REF");
    // Every customer's list reads the customers once, in the name order, instead of joining
    // them: a look-up in their key for each of 100,000 rows was half the time. An instalment
    // without its customer is left out, as the join leaves it out. A narrower list joins.
    const bool everyCustomer = filter.customers == FinancialFilter::Customers::Todos;
    // Joined customer columns come right after the instalment's own, the same place where the
    // other path appends them from memory, so both paths give the same column order.
    if (!everyCustomer)
        sql += QStringLiteral(", ") + customerColumns;
    // The due date again as a key in milliseconds, read here and not listed.
    sql += QStringLiteral(", ")
           + db::Dialect(m_connection)
                 .millisecondsBetween(QStringLiteral("TIMESTAMP '1900-01-01 00:00:00'"),
                                      QStringLiteral("CR.DATA_VENCIMENTO"));
    // This follows the due key, which must stay the last column selected: the loop below takes the
    // last one as the key and leaves it out of the listed columns.
    sql += everyCustomer ? QStringLiteral(" FROM C000049 CR WHERE CR.SITUACAO = 1 AND "
                                          "CR.VALOR_ATUAL > 0")
                         : QStringLiteral(" FROM C000049 CR JOIN C000007 CLIENTE ON "
                                          "CLIENTE.CODIGO = CR.CODCLIENTE WHERE CR.SITUACAO = 1 "
                                          "AND CR.VALOR_ATUAL > 0");
    QVariantList params;
    customerConditions(filter, today, sql, params);
    // No ORDER BY: the server sorts whole rows (every text at its full width, in temporary
    // files past its sort memory), several seconds on 100,000 rows. The order is made here
    // over the due date and the customer's place in the name order.
    QHash<QString, int> places;
    // What one customer adds to each of its instalments: the place in the name order and the
    // columns after the code, in the order of customerNames.
    struct Customer
    {
        int place = 0;
        QVariantList values;
    };
    QHash<QString, Customer> customers;
    QStringList customerNames;
    if (everyCustomer) {
        // The code must come first and NOME second, since readNamePlaces reads them by position;
        // customerColumns therefore has to go on starting with NOME.
        QSqlQuery c = db::exec(m_connection,
                               QStringLiteral("SELECT CLIENTE.CODIGO, ") + customerColumns
                                   + QStringLiteral(" FROM C000007 CLIENTE ORDER BY NOME"));
        const QSqlRecord record = c.record();
        for (int i = 1; i < record.count(); ++i)
            customerNames << record.fieldName(i);
        readNamePlaces(c, [&](const QString &code, int place) {
            // The instalments are looked up below through the same codeKey, so the two calls have
            // to change together.
            Customer &customer = customers[frame::codeKey(code)];
            customer.place = place;
            customer.values.reserve(record.count() - 1);
            // The callback runs while the query still stands on this customer's row, so the
            // remaining columns can be read from it directly.
            for (int i = 1; i < record.count(); ++i)
                customer.values << c.value(i);
        });
    } else {
        places = namePlaces();
    }
    QSqlQuery q = db::exec(m_connection, sql, params);
    // Described once (the driver asks the catalogue at each record() call), then read by index.
    const QSqlRecord record = q.record();
    const int count = record.count() - 1;
    QStringList columns;
    for (int i = 0; i < count; ++i)
        columns << record.fieldName(i);
    columns << customerNames;
    columns << QStringLiteral("DIAS") << QStringLiteral("JUROS") << QStringLiteral("RESTANTE")
            << QStringLiteral("SITUACAO2");
    // Positions in the SELECT list above. A column inserted or moved before SITUACAO there has to
    // be followed here, or the interest would be worked out from the wrong values.
    enum { Cliente = 2, Vencimento = 4, Pagamento = 5, Atual = 7, Situacao = 10 };
    struct Placed
    {
        std::optional<qint64> due; // nothing: NULL, which the server sorts first
        int name = 0;
        QVariantList values;
    };
    std::vector<Placed> read;
    while (q.next()) {
        const Customer *customer = nullptr;
        if (everyCustomer) {
            const QVariant code = q.value(Cliente);
            // A null code is kept away from the look-up, because toString() would turn it into an
            // empty text that could match a customer with an empty code.
            const auto found = code.isNull()
                                   ? customers.constEnd()
                                   : customers.constFind(frame::codeKey(code.toString()));
            if (found == customers.constEnd())
                continue;
            // The pointer stays valid because the hash is not changed once the customers are read.
            customer = &found.value();
        }
        // Added only after the customer is found, so that a skipped instalment leaves no empty
        // entry behind.
        Placed &placed = read.emplace_back();
        QVariantList &values = placed.values;
        values.reserve(count + int(customerNames.size()) + 4);
        for (int i = 0; i < count; ++i)
            values << q.value(i);
        if (customer)
            values << customer->values;
        const QVariant due = q.value(count);
        if (!due.isNull())
            placed.due = due.toLongLong();
        placed.name = customer ? customer->place : places.value(values[Cliente].toString());
        Instalment row;
        row.situacao = values[Situacao].toInt();
        row.dataVencimento = values[Vencimento].toDate();
        row.dataPagamento = values[Pagamento].toDate();
        row.valorAtual = values[Atual].toDouble();
        const InstalmentFigures f = instalmentFigures(row, m_settings, today);
        // These four follow the order of the last four column names. DIAS stays null up to and
        // including the grace days: with a carencia of 3, 3 days show nothing and 4 days show 4.
        // Absent interest becomes 0, so the column can be summed.
        values << (f.dias > m_settings.carencia ? QVariant(f.dias) : QVariant())
               << text::Arredondar(2, f.juros.value_or(0)) << text::Arredondar(2, f.restante)
               << (row.valorAtual <= 0 ? QVariant(int(CreditoCliente)) : QVariant());
    }
    // An instalment without a due date comes before every dated one, and two without a date tie.
    // The value_or(0) is reached only when both have a date or both lack one.
    const auto dueBefore = [](const Placed &a, const Placed &b) {
        if (a.due.has_value() != b.due.has_value())
            return !a.due.has_value();
        return a.due.value_or(0) < b.due.value_or(0);
    };
    if (filter.orderByDate)
        std::stable_sort(read.begin(), read.end(), [&](const Placed &a, const Placed &b) {
            // Two missing dates compare equal here, so such rows go on to the name order like rows
            // of the same moment.
            if (a.due != b.due)
                return dueBefore(a, b);
            return a.name < b.name;
        });
    else
        std::stable_sort(read.begin(), read.end(), [&](const Placed &a, const Placed &b) {
            // Customers with the same name share a place, so their instalments are mixed by due
            // date instead of being grouped by code.
            if (a.name != b.name)
                return a.name < b.name;
            return dueBefore(a, b);
        });
    report::RowSet rows(columns);
    for (Placed &placed : read)
        rows.appendRow(placed.values);
    return rows;
}

// Numbers the names from 1 and needs the rows sorted by name, since each name is compared only
// with the one before. The names null, null, empty, "ANA", "ANA " and "BIA" get the places 1, 1,
// 2, 3, 3 and 4.
void CustomerFinancial::readNamePlaces(QSqlQuery &q,
                                       const std::function<void(const QString &, int)> &take)
{
    // Equal names share a place, as they tie in an ORDER BY. The server pads with spaces to
    // compare.
    QString previous;
    bool previousNull = false;
    int place = 0;
    while (q.next()) {
        const QVariant value = q.value(1);
        const bool null = value.isNull(); // the nulls come first, apart from an empty name
        QString name = value.toString();
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        // The test for 0 is for the first row: an empty name that is not null equals the starting
        // values of previous and previousNull, and would otherwise get place 0.
        if (place == 0 || null != previousNull || name != previous)
            ++place;
        previous = name;
        previousNull = null;
        take(q.value(0).toString(), place);
    }
}

QHash<QString, int> CustomerFinancial::namePlaces() const
{
    // The customers in the server's own name order (through the name index).
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT CODIGO, NOME FROM C000007 ORDER BY NOME"));
    QHash<QString, int> places;
    readNamePlaces(q, [&places](const QString &code, int place) { places.insert(code, place); });
    return places;
}

bool CustomerFinancial::totalize(const report::RowSet &rows, FinancialTotals &totals,
                                 ProgressPass *pass)
{
    totals = {};
    for (int i = 0; i < rows.rowCount(); ++i) {
        // The caption is shown a few dozen times a second: made for those rows alone.
        const auto caption = [&rows, i] {
            return rows.at(i, QStringLiteral("CODCLIENTE")).toString() + QStringLiteral(" | ")
                   + rows.at(i, QStringLiteral("NOME")).toString();
        };
        // A cancelled pass leaves the sums of the rows so far, not yet rounded, in totals; the
        // caller should use them only when the answer is true.
        if (pass && !pass->step(std::function<QString()>(caption)))
            return false;
        totals.valor += rows.at(i, QStringLiteral("VALOR_ATUAL")).toDouble();
        totals.juros += rows.at(i, QStringLiteral("JUROS")).toDouble();
        totals.total += rows.at(i, QStringLiteral("RESTANTE")).toDouble();
    }
    // Rounded once after the loop, which removes the small binary remainders that adding many
    // doubles leaves.
    totals.valor = text::Arredondar(2, totals.valor);
    totals.juros = text::Arredondar(2, totals.juros);
    totals.total = text::Arredondar(2, totals.total);
    return true;
}

report::RowSet CustomerFinancial::summary(const FinancialFilter &filter, const QDate &today) const
{
    QString sql = QStringLiteral(
        "SELECT CLIENTE.CODIGO, CLIENTE.NOME, CLIENTE.SITUACAO, CR.VALOR_ATUAL, "
        "CR.DATA_VENCIMENTO, CR.DATA_PAGAMENTO FROM C000049 CR JOIN C000007 CLIENTE "
        "ON CLIENTE.CODIGO = CR.CODCLIENTE WHERE CR.SITUACAO = 1 AND CR.VALOR_ATUAL > 0");
    QVariantList params;
    customerConditions(filter, today, sql, params);
    // The code separates customers with the same name. Without it their rows could alternate, and
    // the loop below would start a new line at each change of code.
    sql += QStringLiteral(" ORDER BY CLIENTE.NOME, CLIENTE.CODIGO");
    QSqlQuery q = db::exec(m_connection, sql, params);
    report::RowSet out({QStringLiteral("SITUACAO"), QStringLiteral("NOME"),
                        QStringLiteral("CODIGO"), QStringLiteral("TOTAL"),
                        QStringLiteral("TOTALGERAL")});
    QString code;
    QVariantList current;
    double total = 0, totalgeral = 0;
    // Writes out the customer gathered so far. Before the first row there is none, so an empty
    // result gives no line at all.
    auto flush = [&] {
        if (!current.isEmpty())
            out.appendRow(
                current
                + QVariantList{text::Arredondar(2, total), text::Arredondar(2, totalgeral)});
    };
    while (q.next()) {
        if (current.isEmpty() || q.value(0).toString() != code) {
            flush();
            code = q.value(0).toString();
            current = {q.value(2), q.value(1), code};
            total = totalgeral = 0;
        }
        Instalment row;
        // Set instead of fetched, because the WHERE lets only open instalments through.
        row.situacao = Aberta;
        row.valorAtual = q.value(3).toDouble();
        row.dataVencimento = q.value(4).toDate();
        row.dataPagamento = q.value(5).toDate();
        total += row.valorAtual;
        // Each figure is rounded before it is added, to agree with the RESTANTE column of the
        // overdue list: two of 10.004 give 20.00, where rounding only the sum would give 20.01.
        totalgeral += text::Arredondar(2, instalmentFigures(row, m_settings, today).restante);
    }
    // The last customer has no following row to trigger its line.
    flush();
    return out;
}

// The server does the grouping here, as no interest is needed. Unlike summary, this does not ask
// for a positive VALOR_ATUAL, so a negative amount lowers its customer's total.
report::RowSet CustomerFinancial::dueSummary(const QDate &today) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT CLIENTE.SITUACAO, CLIENTE.NOME, CLIENTE.CODIGO, "
                       "SUM(CR.VALOR_ATUAL) AS TOTAL FROM C000049 CR JOIN C000007 CLIENTE "
                       "ON CLIENTE.CODIGO = CR.CODCLIENTE WHERE CR.SITUACAO = 1 AND "
                       "CR.DATA_VENCIMENTO < ? GROUP BY CLIENTE.SITUACAO, CLIENTE.NOME, "
                       "CLIENTE.CODIGO ORDER BY CLIENTE.NOME"),
        {today.addDays(1).startOfDay()});
    report::RowSet out = report::RowSet::fromQuery(q);
    // Gives the rows the same column names as summary has; no value is worked out for it here.
    out.addColumn(QStringLiteral("TOTALGERAL"));
    return out;
}

report::RowSet CustomerFinancial::generalSummary(const QDate &from, const QDate &to) const
{
    const QVariant start = from.startOfDay();
    const QVariant end = to.addDays(1).startOfDay();
    // The first branch of the union has zeros in the columns where the others put amounts. The
    // cast makes them floating-point from the start instead of plain integers.
    const QString zero = db::Dialect(m_connection).cast("0", db::Dialect::Type::Double);
    // Each branch fills one amount column and leaves zero in the other two, so that one grouping
    // adds all three sources per customer. UNION ALL matters: a plain UNION would merge two equal
    // amounts of the same customer into one. A single arg() fills both %1 marks, and the period is
    // passed once per branch.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral(
            "SELECT C.CODIGO, C.NOME, C.SITUACAO, SUM(U.CREDIARIO) AS CREDIARIO, "
            "SUM(U.CHEQUE) AS CHEQUE, SUM(U.FINANCEIRA) AS FINANCEIRA FROM ("
            "SELECT CODCLIENTE, VALOR_ATUAL AS CREDIARIO, %1 AS CHEQUE, "
            "%1 AS FINANCEIRA FROM C000049 WHERE SITUACAO = 1 AND "
            "VALOR_ATUAL > 0 AND DATA_VENCIMENTO >= ? AND DATA_VENCIMENTO < ? "
            "UNION ALL SELECT CODCLIENTE, 0, VALOR, 0 FROM C000040 WHERE SITUACAO = 1 AND "
            "VALOR > 0 AND VENCIMENTO >= ? AND VENCIMENTO < ? "
            "UNION ALL SELECT CODCLIENTE, 0, 0, VALOR FROM C000123 WHERE SITUACAO = 1 AND "
            "VALOR > 0 AND DATA_PGTO >= ? AND DATA_PGTO < ?) U "
            "JOIN C000007 C ON C.CODIGO = U.CODCLIENTE WHERE C.SITUACAO < 3 "
            "GROUP BY C.CODIGO, C.NOME, C.SITUACAO ORDER BY C.NOME")
            .arg(zero),
        {start, end, start, end, start, end});
    report::RowSet out = report::RowSet::fromQuery(q);
    out.addColumn(QStringLiteral("TOTAL"));
    for (int i = 0; i < out.rowCount(); ++i) {
        double sum = 0;
        for (const char *c : {"CREDIARIO", "CHEQUE", "FINANCEIRA"}) {
            // Rounded before adding, so that TOTAL is the sum of the three figures shown: three of
            // 10.004 give 30.00, not 30.01.
            const double v = text::Arredondar(2, out.at(i, QLatin1String(c)).toDouble());
            out.setValue(i, QLatin1String(c), v);
            sum += v;
        }
        out.setValue(i, QStringLiteral("TOTAL"), text::Arredondar(2, sum));
    }
    return out;
}

// The limits belong to the higher class: 70 is A, 69.99 and 20 are B, 19.99 is C. abc passes the
// customer's own share of the sales, not a running total down the ranking.
QString CustomerFinancial::abcClass(const QVariant &percentual)
{
    if (percentual.isNull())
        return {};
    const double p = percentual.toDouble();
    if (p >= 70)
        return QStringLiteral("A");
    if (p >= 20)
        return QStringLiteral("B");
    return QStringLiteral("C");
}

report::RowSet CustomerFinancial::abc(const QString &region, const QDate &from,
                                      const QDate &to) const
{
    const QVariantList period = {from.startOfDay(), to.addDays(1).startOfDay()};
    // Every customer's sales count in the whole, whatever the region.
    const double all = db::scalar(m_connection,
                                  QStringLiteral("SELECT COALESCE(SUM(TOTAL), 0) FROM C000048 "
                                                 "WHERE DATA >= ? AND DATA < ?"),
                                  period)
                           .toDouble();
    QString sql = QStringLiteral(
        "SELECT C.CODIGO, C.NOME, C.SITUACAO, SUM(V.TOTAL) FROM C000048 V JOIN C000007 C "
        "ON C.CODIGO = V.CODCLIENTE WHERE V.DATA >= ? AND V.DATA < ?");
    QVariantList params = period;
    if (!region.isEmpty()) {
        sql += QStringLiteral(" AND C.CODREGIAO = ?");
        params << region;
    }
    // The 4 is the position of the sum in the SELECT list, so that column has to stay fourth.
    sql += QStringLiteral(" GROUP BY C.SITUACAO, C.NOME, C.CODIGO ORDER BY 4 DESC, C.NOME");
    QSqlQuery q = db::exec(m_connection, sql, params);
    report::RowSet out({QStringLiteral("CODIGO"), QStringLiteral("CAMPO1"),
                        QStringLiteral("VALOR1"), QStringLiteral("VALOR2"),
                        QStringLiteral("PERCENTUAL"), QStringLiteral("ABC")});
    while (q.next()) {
        const double purchases = text::Arredondar(2, q.value(3).toDouble());
        QVariant percent;
        // Shown with two decimals, and classed as shown.
        if (all != 0 && purchases != 0)
            percent = text::Arredondar(2, purchases * 100.0 / all);
        out.appendRow({q.value(0), q.value(1), purchases, q.value(2), percent, abcClass(percent)});
    }
    return out;
}

// With today 31 March and 30 days the limit is 1 March 00:00, so a last purchase on 1 March is not
// listed. A customer without a purchase date is not listed either, as a comparison with null never
// holds.
report::RowSet CustomerFinancial::inactive(int days, const QDate &today) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT NOME, CODIGO, DATA_ULTIMACOMPRA, SITUACAO FROM "
                                          "C000007 WHERE SITUACAO < 3 AND DATA_ULTIMACOMPRA < ? "
                                          "ORDER BY NOME"),
                           {today.addDays(-days).startOfDay()});
    return report::RowSet::fromQuery(q);
}

// A customer with three listed instalments is updated three times with the same values, logged
// three times and counted three times in the answer.
int CustomerFinancial::applyState(CustomerStateAction action, const report::RowSet &rows,
                                  const std::function<void(const QString &)> &log) const
{
    QString sql;
    QVariantList values;
    switch (action) {
    case CustomerStateAction::Bloquear:
        sql = QStringLiteral("UPDATE C000007 SET SITUACAO = 3 WHERE CODIGO = ?");
        break;
    case CustomerStateAction::ColocarObservacao:
        sql = QStringLiteral("UPDATE C000007 SET SITUACAO = 2, OBS4 = ? WHERE CODIGO = ?");
        // The note goes before the code because its question mark comes first in the statement;
        // the other actions leave values empty and pass the code alone.
        values << kObservationNote;
        break;
    case CustomerStateAction::Desbloquear:
        sql = QStringLiteral("UPDATE C000007 SET SITUACAO = 1 WHERE CODIGO = ?");
        break;
    case CustomerStateAction::TirarObservacao:
        sql = QStringLiteral("UPDATE C000007 SET SITUACAO = 1, OBS4 = '' WHERE CODIGO = ?");
        break;
    }
    const QString logText = customerStateActionText(action).userLog;
    QStringList texts;
    {
        db::Transaction tx(m_connection);
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString code = rows.at(i, QStringLiteral("CODCLIENTE")).toString();
            db::exec(m_connection, sql, values + QVariantList{code});
            texts << logText + code;
        }
        tx.commit();
    }
    // The texts wait until here because a failing statement throws out of the block above, and
    // then none of the changes is logged.
    if (log)
        for (const QString &t : texts)
            log(t);
    return int(texts.size());
}

} // namespace kd::receivables
