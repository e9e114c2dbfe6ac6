#pragma once

// The selection of the service-order list: the orders of a period by state (a prefix, so
// "ABERTA" takes both open states) and customer, in the order of a grid column.

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

struct OsListFilter
{
    QDate from, to;
    QString situacao;                           // "TODAS": every state
    QString customer;                           // a code; empty: every customer
    QString orderBy = QStringLiteral("CODIGO"); // one of orderColumnOf's answers
};

struct OsListRow
{
    QString codigo;
    int st = 0;
    QString cupom;
    QDate data;
    QDate conclusao;
    QString codcliente;
    QString cliente;
    double total = 0.0;
    QString serial;
    QString situacao;
};

// The column a click on a grid title orders by ("Total-R$" → TOTAL, "Cliente" →
// CODCLIENTE); empty for titles that do not sort.
QString orderColumnOf(const QString &title);

// Throws kd::db::Error.
QList<OsListRow> selectOrders(db::Connection &connection, const OsListFilter &filter);

} // namespace kd::serviceorders
