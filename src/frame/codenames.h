#pragma once

#include <QHash>
#include <QString>

// Names read once by their record codes, for lists that would otherwise join a small table to
// each of their many rows.
namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

// A code as the server compares it: without its trailing spaces.
QString codeKey(QString code);

// The second column of the statement's rows by the first, keyed by codeKey; a row without a
// code is passed over.
QHash<QString, QString> namesByCode(db::Connection &connection, const QString &sql);

} // namespace kd::frame
