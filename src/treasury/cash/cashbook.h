#pragma once

// The cash book of a register for its business date, as the book window shows it: the rows,
// the drawer totals, the sums of VALOR by kind (whatever the row's SITUACAO) and the
// statement by chart account. The general cash "000099" reads every row of the date, an
// individual register only the rows of its own book (CODOPERADOR). Database failures are
// thrown as kd::db::Error.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::cash {

struct BookRow
{
    QString code;
    QString book;     // CODOPERADOR
    QString producer; // CODCAIXA
    int kind = 0;
    QString history;
    double valor = 0.0;
    double entrada = 0.0;
    double saida = 0.0;
    QString account;
    QString accountName;
};

} // namespace kd::cash

// Moved as bytes when the list of a busy day grows, rather than copied row by row.
Q_DECLARE_TYPEINFO(kd::cash::BookRow, Q_RELOCATABLE_TYPE);

namespace kd::cash {

struct BookSummary
{
    QHash<int, double> byKind; // sum of VALOR by MOVIMENTO
    double entrada = 0.0;
    double saida = 0.0;

    double kind(int k) const { return byKind.value(k, 0.0); }
    double saldo() const { return entrada - saida; }
    // "Vendas": 3, 5, 6, 4, 7, 8, 40 and 42.
    double sales() const;
    // "Ordem de Serviço": 18 to 23.
    double serviceOrders() const;
    // "Recebimentos": 9, 10, 11, 12 and 15 (interest and discounts apart).
    double receipts() const;
    // "Pagamentos": 25, 26 and 27.
    double payments() const;
    // "Resumo Diário": sales, service orders and other entries; payments and other exits
    // (negative); their sum. Receipts are not part of it.
    double dailyEntries() const { return sales() + serviceOrders() + kind(1); }
    double dailyExits() const { return payments() + kind(2); }
    double dailyBalance() const { return dailyEntries() + dailyExits(); }
};

// One line of the statement: an account and the sum of VALOR of the book's rows on it.
struct StatementAccount
{
    QString code;
    QString name;
    double total = 0.0;
};

class CashBook
{
public:
    explicit CashBook(db::Connection &connection);

    QList<BookRow> rows(const QString &code, const QDate &date);
    // The drawer totals and the kind sums in one statement.
    BookSummary summary(const QString &code, const QDate &date);
    // The accounts of the chart kind (1 revenue, 2 expense) with rows in the book.
    QList<StatementAccount> statementAccounts(const QString &code, const QDate &date, int tipo);

    // The 67-column statement: revenues, then expenses, each with its total.
    static QStringList statement(const QList<StatementAccount> &revenues,
                                 const QList<StatementAccount> &expenses);
    // "###,###,##0.00" with the Brazilian separators.
    static QString money(double value);

private:
    db::Connection &m_connection;
};

} // namespace kd::cash
