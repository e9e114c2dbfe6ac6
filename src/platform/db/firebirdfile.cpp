/*
 * Creates and drops Firebird databases and switches their forced writes, calling the client
 * library directly instead of going through a Qt connection. Creation runs a CREATE DATABASE
 * statement, while the other two first attach with a parameter block built by hand. A handle
 * opened here is given back before the function returns, and failures become an Error with the
 * engine's status text.
 */
#include "platform/db/firebirdfile.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdstatus.h"

#include <ibase.h>

#include <QByteArray>
#include <QString>

namespace kd::db {

namespace {

// DDL takes no parameters: a literal is quoted with its apostrophes doubled.
QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// An entry is a tag byte, a length byte and the value. The length has one byte, hence the limit of
// 255, counted in UTF-8 bytes and not in characters.
void appendDpbString(QByteArray &dpb, char tag, const QByteArray &value)
{
    dpb.append(tag);
    dpb.append(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}

isc_db_handle attach(const ConnectionParams &params, const QByteArray &extraDpb)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    if (!params.user.isEmpty())
        appendDpbString(dpb, isc_dpb_user_name, params.user.toUtf8());
    if (!params.password.isEmpty())
        appendDpbString(dpb, isc_dpb_password, params.password.toUtf8());
    dpb.append(extraDpb);
    const QByteArray target = params.firebirdTarget().toUtf8();

    // The 0 tells the library that the target name ends at its NUL. The handle must be zero before
    // the call, which fills it on success.
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_attach_database(status, 0, target.constData(), &db, short(dpb.size()), dpb.constData());
    if (firebirdFailed(status))
        throw Error(QStringLiteral("Could not open database %1\n%2")
                        .arg(params.database, firebirdStatusText(status)));
    return db;
}

} // namespace

void createFirebirdDatabase(const ConnectionParams &params)
{
    if (params.database.trimmed().isEmpty())
        throw Error(QStringLiteral("No database file given"));
    QString sql = QStringLiteral("CREATE DATABASE ") + quoted(params.firebirdTarget());
    if (!params.user.isEmpty())
        sql += QStringLiteral(" USER ") + quoted(params.user);
    if (!params.password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + quoted(params.password);
    sql += QStringLiteral(" PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8");
    const QByteArray statement = sql.toUtf8();

    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE runs with no database or transaction yet, so both handles go in as zero; on
    // success db is attached to the new database and has to be detached below.
    isc_dsql_execute_immediate(status, &db, &tr, 0, statement.constData(), SQL_DIALECT_V6,
                               nullptr);
    if (firebirdFailed(status))
        throw Error(QStringLiteral("Could not create database %1\n%2")
                        .arg(params.database, firebirdStatusText(status)));
    isc_detach_database(status, &db);
    if (firebirdFailed(status))
        throw Error(firebirdStatusText(status));
}

void dropFirebirdDatabase(const ConnectionParams &params)
{
    isc_db_handle db = attach(params, {});
    ISC_STATUS_ARRAY status = {};
    isc_drop_database(status, &db);
    if (firebirdFailed(status)) {
        // The text is taken first and the detach gets its own status array, so the reason for the
        // failed drop survives. After a successful drop the handle is already closed.
        const QString text = firebirdStatusText(status);
        ISC_STATUS_ARRAY detachStatus = {};
        isc_detach_database(detachStatus, &db);
        throw Error(text);
    }
}

void setFirebirdForcedWrites(const ConnectionParams &params, bool on)
{
    QByteArray option;
    option.append(char(isc_dpb_force_write));
    option.append(char(1));
    option.append(char(on ? 1 : 0));
    // Attaching with this option is what changes the setting; no statement follows, so the
    // connection is closed straight away.
    isc_db_handle db = attach(params, option);
    ISC_STATUS_ARRAY status = {};
    isc_detach_database(status, &db);
    if (firebirdFailed(status))
        throw Error(firebirdStatusText(status));
}

} // namespace kd::db
