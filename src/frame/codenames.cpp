/*
 * Builds an in-memory lookup from a two-column query.
 */
#include "frame/codenames.h"

#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::frame {

QString codeKey(QString code)
{
    // Leading spaces stay part of the key.
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

QHash<QString, QString> namesByCode(db::Connection &connection, const QString &sql)
{
    QSqlQuery q = db::exec(connection, sql);
    QHash<QString, QString> names;
    while (q.next()) {
        const QVariant code = q.value(0);
        // When two rows share a key, the later one replaces the earlier.
        if (!code.isNull())
            names.insert(codeKey(code.toString()), q.value(1).toString());
    }
    return names;
}

} // namespace kd::frame
