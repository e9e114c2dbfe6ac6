#pragma once

#include "platform/db/connection.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kd::exchange::terminals {

// How this workstation reaches the checkouts: the account and the database path of the
// checkouts' own databases, the bounded retries of a locked record, and where a pick-up
// folder written in Windows or UNC form ("\\CAIXA1\carga", "C:\PDV\carga") is found here.
// Read from the per-user settings file (readable by its user alone) under
// "\Software\Varentis\Kardomir\PDV"; the password is never logged or shown.
struct TerminalSettings
{
    QString user = QStringLiteral("SYSDBA");
    QString password;
    // Path of a checkout's database on its own computer, for the export screen's direct way.
    QString databasePath = QStringLiteral("c:\\Varentis\\server\\bd\\base.fdb");
    int port = 0; // 0: the engine's default
    int attempts = 5;
    int retryPauseMs = 2000;
    // How long one write may wait on a record the checkout holds before it counts as refused.
    int lockWaitMs = 2000;
    // Folder prefix as the terminal table writes it -> local folder; the longest prefix wins.
    QList<QPair<QString, QString>> folderMap;

    // Values "UsuarioPDV", "SenhaPDV", "BancoPDV", "PortaPDV", "TentativasPDV", "PausaPDV" and
    // "EsperaPDV"; each value of the key "...\PDV\Pastas" is "prefix|folder".
    static TerminalSettings fromRegistry();

    // The local folder of a terminal's pick-up folder `CAMINHO`: a mapped prefix replaced by
    // its folder, else a drive path under the base folder, else the path with "/" separators.
    QString localFolder(const QString &caminho) const;

    // The connection to a checkout's database: `host` may carry its own port ("caixa1/3051").
    db::ConnectionParams connectionParams(const QString &host, const QString &database) const;
};

} // namespace kd::exchange::terminals
