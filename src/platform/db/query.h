#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace kd::db {

class Connection;

// Statements with bound values only: positional "?" take a QVariantList in order, named
// ":name" a QVariantMap (keys with or without the colon). Every failure throws Error with
// the driver's text and the statement (never the values).

// A prepared, forward-only query on the connection (inside its open transaction, if any).
QSqlQuery prepare(Connection &connection, const QString &sql);

// Runs the statement; the returned query can be iterated for a SELECT, and tells
// numRowsAffected() for a write.
QSqlQuery exec(Connection &connection, const QString &sql, const QVariantList &params = {});
QSqlQuery execNamed(Connection &connection, const QString &sql, const QVariantMap &params);

// First column of the first row, or an invalid QVariant when no row came back.
QVariant scalar(Connection &connection, const QString &sql, const QVariantList &params = {});
QVariant scalarNamed(Connection &connection, const QString &sql, const QVariantMap &params);

// One row into `table`, a column a key. A column whose name is not a plain identifier is
// refused (Error) before anything runs: the names go into the statement's text.
QSqlQuery insertRow(Connection &connection, const QString &table, const QVariantMap &columns);

// Binds and runs an already prepared query.
void bindAndExec(QSqlQuery &query, const QVariantList &params);
void bindAndExecNamed(QSqlQuery &query, const QVariantMap &params);

} // namespace kd::db
