/*
 * Reads a day's movements from C000044, for one register or for the general cash, as single rows,
 * as totals by kind or as totals by account, and lays the account totals out as a text statement.
 * The three queries share the same day range and the same register condition. The statement itself
 * reads nothing: it takes the account lists that its caller got from statementAccounts. Money is
 * rounded to two places on its way out.
 */
#include "treasury/cash/cashbook.h"

#include "frame/codenames.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/cash/currentregister.h"

#include <QHash>
#include <QSqlQuery>

#include <initializer_list>
#include <optional>
#include <utility>

namespace kd::cash {

namespace {

// Rounding after the addition removes binary residue: 0.1 + 0.2 adds up to 0.30000000000000004 and
// comes back as 0.30.
double sumOf(const BookSummary &s, std::initializer_list<int> kinds)
{
    double total = 0.0;
    for (int k : kinds)
        total += s.kind(k);
    return text::Arredondar(2, total);
}

// The book's rows: all of the date for the general cash, else the register's own.
QString bookCondition(const QString &code, QVariantList &params, const QString &alias = {})
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // The general cash adds neither text nor parameter, which keeps the placeholders and the
    // values equal in number.
    if (code == kGeneralCash)
        return {};
    // The code is appended behind the two dates, so the fragment must follow both date conditions
    // in the SQL; placed before them, the values would bind to the wrong placeholders.
    params << code;
    return QStringLiteral(" AND ") + prefix + QStringLiteral("CODOPERADOR = ?");
}

// leftJustified pads but doesn't cut, hence the left() first: at width 5, "ABC" gets two spaces
// and "ABCDEFG" becomes "ABCDE".
QString line(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

} // namespace

// The numbers are MOVIMENTO kinds. The four group lists share no kind, so no movement counts in
// two groups, and a kind such as 13 or 24 is in none of them.
double BookSummary::sales() const
{
    return sumOf(*this, {3, 5, 6, 4, 7, 8, 40, 42});
}

double BookSummary::serviceOrders() const
{
    return sumOf(*this, {18, 19, 20, 21, 22, 23});
}

double BookSummary::receipts() const
{
    return sumOf(*this, {9, 10, 11, 12, 15});
}

double BookSummary::payments() const
{
    return sumOf(*this, {25, 26, 27});
}

CashBook::CashBook(db::Connection &connection)
    : m_connection(connection)
{
}

QList<BookRow> CashBook::rows(const QString &code, const QDate &date)
{
    // The range is half open: for 10 March it runs from the 10th at 00:00 up to but not including
    // the 11th at 00:00, so a movement at 23:59:59 is in and one at the next midnight is out.
    QVariantList params{date.startOfDay(), date.addDays(1).startOfDay()};
    // The account names from the chart read once, as the left join gave them.
    // The chart is small; a key look-up for each of a busy day's 20,000 rows cost as much as
    // reading the rows.
    const QHash<QString, QString> names = frame::namesByCode(
        m_connection, QStringLiteral("SELECT CODIGO, CONTA FROM C000035"));
    const QString sql = QStringLiteral("SELECT C.CODIGO, C.CODOPERADOR, C.CODCAIXA, C.MOVIMENTO, "
                                       "C.HISTORICO, C.VALOR, C.ENTRADA, C.SAIDA, C.CODCONTA "
                                       "FROM C000044 C WHERE C.DATA >= ? AND C.DATA < ?")
                        + bookCondition(code, params, QStringLiteral("C"))
                        + QStringLiteral(" ORDER BY C.CODIGO");
    QSqlQuery query = db::exec(m_connection, sql, params);
    QList<BookRow> out;
    while (query.next()) {
        BookRow row;
        row.code = query.value(0).toString();
        row.book = query.value(1).toString();
        row.producer = query.value(2).toString();
        row.kind = query.value(3).toInt();
        row.history = query.value(4).toString();
        row.valor = text::Arredondar(2, query.value(5).toDouble());
        row.entrada = text::Arredondar(2, query.value(6).toDouble());
        row.saida = text::Arredondar(2, query.value(7).toDouble());
        const QVariant account = query.value(8);
        row.account = account.toString();
        // A row without an account, or with a code the chart lacks, stays in the list with an
        // empty accountName, as in a left join.
        if (!account.isNull())
            row.accountName = names.value(frame::codeKey(row.account));
        out.append(std::move(row));
    }
    return out;
}

BookSummary CashBook::summary(const QString &code, const QDate &date)
{
    QVariantList params{date.startOfDay(), date.addDays(1).startOfDay()};
    const QString sql = QStringLiteral("SELECT MOVIMENTO, SUM(VALOR), SUM(ENTRADA), SUM(SAIDA) "
                                       "FROM C000044 WHERE DATA >= ? AND DATA < ?")
                        + bookCondition(code, params) + QStringLiteral(" GROUP BY MOVIMENTO");
    QSqlQuery query = db::exec(m_connection, sql, params);
    BookSummary s;
    while (query.next()) {
        s.byKind.insert(query.value(0).toInt(), text::Arredondar(2, query.value(1).toDouble()));
        // Added up unrounded across the kinds and rounded once after the loop. Rounding per kind
        // could lose cents: 0.004 + 0.004 gives 0.01 at the end but 0.00 if each part is rounded
        // first.
        s.entrada += query.value(2).toDouble();
        s.saida += query.value(3).toDouble();
    }
    s.entrada = text::Arredondar(2, s.entrada);
    s.saida = text::Arredondar(2, s.saida);
    return s;
}

QList<StatementAccount> CashBook::statementAccounts(const QString &code, const QDate &date,
                                                    int tipo)
{
    // The book's sums by account code, then the chart's accounts of the kind in the server's
    // code order: the same groups as joining the chart to each row, without a look-up per row.
    QVariantList params{date.startOfDay(), date.addDays(1).startOfDay()};
    const QString sql = QStringLiteral("SELECT CAIXA.CODCONTA, SUM(CAIXA.VALOR) FROM C000044 "
                                       "CAIXA WHERE CAIXA.DATA >= ? AND CAIXA.DATA < ?")
                        + bookCondition(code, params, QStringLiteral("CAIXA"))
                        + QStringLiteral(" GROUP BY CAIXA.CODCONTA");
    QSqlQuery sums = db::exec(m_connection, sql, params);
    QHash<QString, std::optional<double>> byAccount;
    while (sums.next()) {
        // Movements without an account can't match a chart row, so they enter neither side of the
        // statement.
        if (sums.value(0).isNull())
            continue;
        // The index creates the entry even when the sum is null, and its presence is what lists
        // the account later, with 0.00. Codes that give the same key are added together, so 10.00
        // and 5.00 make 15.00.
        std::optional<double> &sum = byAccount[frame::codeKey(sums.value(0).toString())];
        if (!sums.value(1).isNull())
            sum = sum.value_or(0) + sums.value(1).toDouble();
    }
    QSqlQuery chart = db::exec(m_connection,
                               QStringLiteral("SELECT CODIGO, CONTA FROM C000035 WHERE TIPO = ? "
                                              "ORDER BY CODIGO"),
                               {tipo});
    QList<StatementAccount> out;
    while (chart.next()) {
        const QVariant account = chart.value(0);
        if (account.isNull())
            continue;
        const auto found = byAccount.constFind(frame::codeKey(account.toString()));
        // An account of the chart without movements that day is left out rather than shown with
        // zero.
        if (found == byAccount.constEnd())
            continue;
        out << StatementAccount{account.toString(), chart.value(1).toString(),
                                text::Arredondar(2, found.value().value_or(0))};
    }
    return out;
}

QString CashBook::money(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), text::Arredondar(2, value));
}

QStringList CashBook::statement(const QList<StatementAccount> &revenues,
                                const QList<StatementAccount> &expenses)
{
    // A detail line takes 4 + 45 + 1 + 11 = 61 characters besides the code, so a six-character
    // code fills the 67 of the rules. The code isn't padded, and another length shifts the
    // columns.
    const QString stars(67, QLatin1Char('*'));
    const QString dashes(67, QLatin1Char('-'));
    const QString heading = QStringLiteral(
        "CODIGO    NOME DA CONTA                                  VALOR - R$");
    // rightJustified doesn't cut, so an amount longer than 11 characters is printed whole and
    // widens its line.
    auto amount = [](double v) { return money(v).rightJustified(11, QLatin1Char(' ')); };
    QStringList out;
    auto section = [&](const QList<StatementAccount> &accounts, const QString &total) {
        out << heading << dashes;
        double sum = 0.0;
        for (const StatementAccount &a : accounts) {
            out << a.code + QStringLiteral("    ") + line(a.name, 45) + QLatin1Char(' ')
                       + amount(a.total);
            // The total adds the values as given in the list; those from statementAccounts are
            // already rounded, so it agrees with the lines printed above it.
            sum += a.total;
        }
        out << dashes << total + amount(sum);
    };
    out << QStringLiteral("                         R E C E I T A S                           ")
        << stars;
    section(revenues, QStringLiteral("TOTAL DAS RECEITAS....................................: "));
    out << stars
        << QStringLiteral("                         D E S P E S A S                           ")
        << stars;
    // An empty list still prints its heading, both dashed rules and a zero total, so the statement
    // keeps its two sections on a day without movements.
    section(expenses, QStringLiteral("TOTAL DAS DESPESAS....................................: "));
    return out;
}

} // namespace kd::cash
