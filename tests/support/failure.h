#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::testing {

// Makes the database refuse a write of a table, as a shop's own trigger would: each insert (or
// update) of `table` whose new row meets `condition` fails with `message` as the engine's text,
// a Firebird exception raised by a trigger or a MariaDB trigger that signals SQLSTATE 45000.
// The program tells both alike ("O banco de dados recusou a operação: " and the message).
// `condition` is SQL over NEW that both engines read (NEW.MOVIMENTO <> 0); empty, every row
// fails. Committed at once; one refusal a table and write.
//
//     failOn(db, QStringLiteral("C000032"), QStringLiteral("falha injetada"));
enum class Write {
    Insert,
    Update,
};
void failOn(db::Connection &connection, const QString &table, const QString &message,
            const QString &condition = {}, Write write = Write::Insert);

} // namespace kd::testing
