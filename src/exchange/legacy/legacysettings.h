#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace kd::exchange::legacy {

// Where the legacy tables are and which database receives them. The legacy program reached
// its tables through two desktop-database aliases: `tarvelmo` (the numbered tables and
// `codbarra`) and `TARVELMO` (the grid tables), each a folder here. The target is the shop
// database under the database administrator's account. Read from the per-user settings file
// (readable by its user alone) under "\Software\Varentis\Kardomir\Transferencia": the two
// folders "PastaTarvelmo" and "PastaGrades" as frame::IntegrationSettings reads them (edited
// on the settings panel's page "Integrações", with their defaults), and "Servidor", "Banco",
// "Usuario" and "Senha"; a missing target value falls back to the main connection's. The password is
// never logged or shown.
struct LegacySettings
{
    QString tarvelmoFolder;
    QString gradesFolder;
    db::ConnectionParams target;

    static LegacySettings fromRegistry(const db::ConnectionParams &mainConnection);
    // The folder of an alias: `TARVELMO` (exactly so spelt) the grid tables', any other the
    // numbered tables'.
    QString folder(const QString &alias) const;
};

} // namespace kd::exchange::legacy
