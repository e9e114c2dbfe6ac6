/*
 * Runs a statement through Firebird's C interface on the connection Qt already holds, and reports
 * failure as text instead of throwing.
 */
#include "frame/schema/firebirdddl.h"

#include "platform/db/firebirdstatus.h"

#include <QSqlDriver>
#include <QVariant>

#include <ibase.h>

namespace kd::schema {

QString executeFirebirdDdl(const QSqlDatabase &db, const QString &sql)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !handle.data())
        return QStringLiteral("No Firebird attachment");
    // Only the handle's value is copied; the attachment still belongs to Qt's driver and must not
    // be detached here.
    isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());

    ISC_STATUS_ARRAY status = {};
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, &attachment, 0, nullptr))
        return db::firebirdStatusText(status, QLatin1Char(' '));
    const QByteArray text = sql.toUtf8();
    // The commit is tried only if the statement succeeded. A successful commit sets the
    // transaction handle to zero; after either failure it is still set, and the rollback below
    // ends it.
    if (isc_dsql_execute_immediate(status, &attachment, &transaction, 0, text.constData(),
                                   SQL_DIALECT_V6, nullptr)
        || isc_commit_transaction(status, &transaction)) {
        const QString error = db::firebirdStatusText(status, QLatin1Char(' '));
        ISC_STATUS_ARRAY ignored = {};
        if (transaction)
            isc_rollback_transaction(ignored, &transaction);
        return error;
    }
    return {};
}

} // namespace kd::schema
