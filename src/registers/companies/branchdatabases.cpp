/*
 * Names and creates the database files of the per-branch mode in one folder. A new branch database
 * comes from a plain copy of the reference file where the engine is embedded and that file exists,
 * and otherwise from an empty database that the schema update fills. An open database is copied
 * through DatabaseCopy instead.
 */
#include "registers/companies/branchdatabases.h"

#include "frame/branchswitch.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdfile.h"
#include "registers/companies/databasecopy.h"

#include <QFile>
#include <QFileInfo>

namespace kd::companies {

namespace {

// With a host given, the path belongs to the server, so file checks and copies on this machine
// would say nothing about it.
bool isEmbedded(const db::ConnectionParams &params)
{
    return !params.isMySql() && params.host.trimmed().isEmpty();
}

} // namespace

BranchDatabases::BranchDatabases(QString folder)
    : m_folder(std::move(folder))
{
    // An empty folder stays empty, so the names remain relative; "data" becomes "data/" and gives
    // "data/BASEREF.fdb".
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString BranchDatabases::referenceFile() const
{
    return m_folder + QStringLiteral("BASEREF.fdb");
}

QString BranchDatabases::mainFile() const
{
    return frame::directoryDatabaseFile(m_folder);
}

QString BranchDatabases::fileFor(const QString &cnpj) const
{
    return frame::branchDatabaseFile(m_folder, cnpj);
}

void BranchDatabases::createEmpty(const db::ConnectionParams &access, const QString &target) const
{
    if (access.isMySql())
        throw db::Error(QStringLiteral("O banco de dados por loja exige o Firebird."));
    const bool embedded = isEmbedded(access);
    if (embedded && QFileInfo::exists(target))
        throw db::Error(QStringLiteral("O banco de dados da loja já existe: ") + target);

    // The reference file is never opened by the program, so a file copy of it is whole.
    if (embedded && QFileInfo::exists(referenceFile())) {
        if (!QFile::copy(referenceFile(), target)) {
            QFile::remove(target);
            throw db::Error(QStringLiteral("Não foi possível copiar ") + referenceFile()
                            + QStringLiteral(" para ") + target);
        }
        // QFile::copy carries over the source's permissions, so a read-only reference file would
        // give a database that cannot be written.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                          | QFile::WriteGroup);
        return;
    }

    db::ConnectionParams params = access;
    params.database = target;
    db::createFirebirdDatabase(params);
    // The creation stands outside the try: if it fails, nothing is dropped, since a database at
    // that path would not be ours.
    try {
        // Synchronous writes only once it is whole: a build cut short is dropped anyway.
        db::setFirebirdForcedWrites(params, false);
        {
            db::Connection fresh(QStringLiteral("branch-schema"), params);
            fresh.open();
            schema::updateSchema(fresh);
            fresh.close();
        }
        db::setFirebirdForcedWrites(params, true);
    } catch (...) {
        try {
            db::dropFirebirdDatabase(params);
        } catch (const db::Error &) {
            // The build's own failure is the one the caller reports.
        }
        throw;
    }
}

void BranchDatabases::copyOpen(const db::ConnectionParams &source, const QString &target) const
{
    if (isEmbedded(source) && QFileInfo::exists(target))
        throw db::Error(QStringLiteral("O banco de dados da loja já existe: ") + target);
    DatabaseCopy::copy(source, target);
}

} // namespace kd::companies
