/*
 * Plants a trigger in the test's database that turns a chosen kind of write into an error. The
 * trigger's name, event, message and condition are worked out once, then put into the DDL of the
 * engine connected: Firebird takes an exception and a trigger that raises it, MariaDB one trigger
 * that signals.
 */
#include "support/failure.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kd::testing {

namespace {

void committed(db::Connection &connection, const QString &statement)
{
    db::exec(connection, statement);
    if (connection.inTransaction())
        connection.commit();
}

} // namespace

void failOn(db::Connection &connection, const QString &table, const QString &message,
            const QString &condition, Write write)
{
    const bool insert = write == Write::Insert;
    // An insert refusal of c000032 becomes KD_FAIL_C000032_I, so it can stand beside the update's,
    // ending in U.
    const QString name = QStringLiteral("KD_FAIL_%1_%2")
                             .arg(table.toUpper(),
                                  insert ? QStringLiteral("I") : QStringLiteral("U"));
    const QString event = insert ? QStringLiteral("insert") : QStringLiteral("update");
    // DDL takes no parameters: the message is a literal of the test's own.
    const QString text = QString(message).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString when = condition.isEmpty() ? QStringLiteral("1 = 1") : condition;
    if (connection.isFirebird()) {
        committed(connection, QStringLiteral("create exception %1 '%2'").arg(name, text));
        // The trigger and its exception share a name: Firebird keeps the two kinds apart.
        committed(connection, QStringLiteral("create trigger %1 for %2 before %3 as begin if (%4) "
                                             "then exception %1; end")
                                  .arg(name, table, event, when));
        return;
    }
    committed(connection, QStringLiteral("create trigger %1 before %2 on %3 for each row begin if "
                                         "%4 then signal sqlstate '45000' set message_text = "
                                         "'%5'; end if; end")
                              .arg(name, event, table, when, text));
}

} // namespace kd::testing
