/*
 * Copies a database file under a new name while the engine's backup lock is held, then has nbackup
 * clear the lock mark in the copy. The order is lock, copy, unlock, and only then the check of the
 * copy's result. A failed copy or fix-up ends in an exception; otherwise the copy's path is
 * returned.
 */
#include "exchange/legacy/databasebackup.h"

#include "platform/db/query.h"
#include "platform/error/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kd::exchange::legacy {

QString backupEmbeddedDatabase(const db::ConnectionParams &params, const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
    const QFileInfo source(params.database);
    // dados.fdb gives dados_antes_de_zerar_, the time to the second and .fdb; QFile::copy refuses
    // a name already taken.
    const QString copy = QDir(folder).filePath(
        QStringLiteral("%1_antes_de_zerar_%2.%3")
            .arg(source.completeBaseName(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")),
                 source.suffix().isEmpty() ? QStringLiteral("fdb") : source.suffix()));
    db::Connection lock(QStringLiteral("legacy_backup"), params);
    lock.open();
    db::exec(lock, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    // The result is only remembered here: END BACKUP must follow a failed copy too, or the
    // database would stay in backup mode.
    const bool copied = QFile::copy(params.database, copy);
    db::exec(lock, QStringLiteral("ALTER DATABASE END BACKUP"));
    lock.close();
    if (!copied)
        throw Error(QStringLiteral("Não foi possível copiar o banco de dados para %1.").arg(copy));
    // The copy still carries the lock's mark; the engine's own tool clears it so the copy
    // opens as a database of its own.
    QProcess fixup;
    fixup.start(QStringLiteral("nbackup"), {QStringLiteral("-F"), copy});
    if (!fixup.waitForFinished(120000) || fixup.exitStatus() != QProcess::NormalExit
        || fixup.exitCode() != 0) {
        QFile::remove(copy);
        throw Error(QStringLiteral("Não foi possível preparar a cópia do banco de dados: %1")
                        .arg(QString::fromLocal8Bit(fixup.readAllStandardError()).trimmed()));
    }
    return copy;
}

} // namespace kd::exchange::legacy
