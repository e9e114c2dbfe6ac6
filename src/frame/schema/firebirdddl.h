#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kd::schema {

// Runs one DDL statement on the Firebird attachment of db in a transaction of its own and
// commits it; on any failure the transaction is rolled back and the engine's text returned
// (empty on success). Qt's driver cannot be used for this: when a commit fails (Firebird
// applies DDL at commit, so a unique key over repeated values fails only there) it forgets the
// transaction without ending it, and that transaction then blocks every later change.
QString executeFirebirdDdl(const QSqlDatabase &db, const QString &sql);

} // namespace kd::schema
