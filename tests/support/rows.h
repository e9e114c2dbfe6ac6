#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kd::db {
class Connection;
} // namespace kd::db

// Builders of the rows the tests' fixtures insert, so that a test names only the columns it
// is about. Every value is bound; columns left out take the table's defaults.
//
//     product("000010", "ARROZ 5KG").set("PRECOVENDA", 10.0).insert(db);
//     instalment("000100/01", "000007", 50.0).due(today).insert(db);
namespace kd::testing {

class Row
{
public:
    explicit Row(const QString &table);

    // Sets a column, replacing what an earlier set() or the builder gave it.
    Row &set(const QString &column, const QVariant &value);
    // A text column set to null.
    Row &nullText(const QString &column);
    // Leaves a column out again, so that it takes the table's default.
    Row &without(const QString &column);
    // DATA_VENCIMENTO: the day an instalment falls due.
    Row &due(const QDate &date)
    {
        return set(QStringLiteral("DATA_VENCIMENTO"), date.startOfDay());
    }

    QVariant value(const QString &column) const;
    void insert(db::Connection &connection) const;
    // Updates the row whose `key` column holds the value set for it, or inserts it when there
    // is none; the columns not set keep their values (UPDATE OR INSERT, on either engine).
    void upsert(db::Connection &connection, const QString &key) const;

private:
    QString m_table;
    QList<QPair<QString, QVariant>> m_columns;
};

// A statement of a test's own on either engine: Firebird's "UPDATE OR INSERT INTO t (columns)
// VALUES (literals and ?) MATCHING (key)" runs as upsert() does, the same on both; any other
// statement as it stands.
void execStatement(db::Connection &connection, const QString &statement,
                   const QVariantList &params = {});

// C000025: a product sold by the unit, price not inverted.
Row product(const QString &code, const QString &name);
// C000100 of a product made anew, as if it had held `balance` from the start: the row the
// product got when inserted gives way to it.
void setBalance(db::Connection &connection, const QString &product, double balance);

// C000032: a movement of `qtde` of a product under a movement code.
Row movement(const QString &code, const QString &product, int movimento, double qtde);

// C000049: an open instalment of a customer, nothing received: VALOR_ORIGINAL and VALOR_ATUAL
// the amount, VALOR_PAGO 0, SITUACAO 1, FILTRO 0.
Row instalment(const QString &code, const QString &customer, double valor);

// C000048: a sale of a customer whose subtotal and total are the amount.
Row sale(const QString &code, const QString &customer, double total);

// The first column of each row the select reads, as text, joined by `separator`: what
// Firebird's LIST() over an ordered select gives, on either engine. NULLs are left out, as
// LIST() leaves them.
QString joined(db::Connection &connection, const QString &select,
               const QString &separator = QStringLiteral(","), const QVariantList &params = {});

// Every row of every table but the record-code counters (which hand out their codes in
// transactions of their own: a code taken by a killed save is simply not used), one
// "TABLE|value|..." a row, sorted: what a killed workstation must leave as it was.
QStringList everyRow(db::Connection &connection);

} // namespace kd::testing
