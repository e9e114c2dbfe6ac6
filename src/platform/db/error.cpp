#include "platform/db/error.h"

#include <QSqlError>
#include <QStringList>

namespace kd::db {

Error::Error(const QString &text, const QString &nativeCode)
    : kd::Error(text)
    , m_nativeCode(nativeCode)
{
}

Error Error::fromSql(const QSqlError &error, const QString &context)
{
    QStringList parts;
    if (!context.isEmpty())
        parts << context;
    const QString driverText = error.databaseText().trimmed();
    if (!driverText.isEmpty())
        parts << driverText;
    const QString qtText = error.driverText().trimmed();
    if (!qtText.isEmpty() && !driverText.contains(qtText))
        parts << qtText;
    return Error(parts.join(QLatin1Char('\n')), error.nativeErrorCode());
}

bool Error::isUpdateConflict() const
{
    return kd::db::isUpdateConflict(text(), m_nativeCode);
}

bool isUpdateConflict(const QString &text, const QString &nativeCode)
{
    // MariaDB: 1213 deadlock, 1205 lock wait timeout.
    if (nativeCode == QLatin1String("1213") || nativeCode == QLatin1String("1205"))
        return true;
    static const char *const phrases[] = {
        "update conflicts with concurrent update",
        "deadlock",
        "lock conflict",
        "lock wait timeout exceeded",
    };
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace kd::db
