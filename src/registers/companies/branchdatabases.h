#pragma once

#include <QString>

namespace kd::db {
struct ConnectionParams;
} // namespace kd::db

namespace kd::companies {

// The database files of the per-branch mode in one folder: the empty reference database
// "BASEREF.fdb", the main database "BASE.fdb" and one "BASE" + CNPJ + ".fdb" per branch.
// Errors throw kd::db::Error with a text the register shows as it stands.
class BranchDatabases
{
public:
    explicit BranchDatabases(QString folder);

    const QString &folder() const { return m_folder; }
    QString referenceFile() const;
    QString mainFile() const;
    // Empty when the CNPJ cannot form a file name.
    QString fileFor(const QString &cnpj) const;

    // A new, full-schema database at target for the engine of access: on an embedded
    // database a copy of the closed reference file, or where there is none an empty
    // database brought up to the catalogue. Refuses a target that exists; a failure leaves
    // no file behind.
    void createEmpty(const db::ConnectionParams &access, const QString &target) const;

    // A copy of an open database through the engine's backup service. Refuses a target
    // that exists.
    void copyOpen(const db::ConnectionParams &source, const QString &target) const;

private:
    QString m_folder;
};

} // namespace kd::companies
