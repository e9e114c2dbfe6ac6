#pragma once

#include "platform/db/connection.h"
#include "support/testdatabase.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace kd::testing {

// A Firebird server of one test alone, for the tests of a server that goes away: its own root
// folder (the package's plugins and messages, a configuration and a security database of its
// own, a SYSDBA password made for it), a free loopback port, its databases in its data folder.
// The machine's server and the one of scripts/services are never touched. Stopped and removed
// when the object goes.
class FirebirdTestServer
{
public:
    // Null, with the reason, when the server programs are not installed. A server that does
    // not start throws db::Error.
    static std::unique_ptr<FirebirdTestServer> start(QString *reason);
    ~FirebirdTestServer();
    FirebirdTestServer(const FirebirdTestServer &) = delete;
    FirebirdTestServer &operator=(const FirebirdTestServer &) = delete;

    // A copy of the named template (TestDatabase::copyTemplate) in the data folder.
    db::ConnectionParams createDatabase(const QString &templateName,
                                        const DatabaseBuilder &builder);

    // Killed at once (SIGKILL); stopped as a shutdown does (SIGTERM, waited for); started
    // again on the same port and folder (answers once the port accepts connections).
    void kill();
    void stop();
    void startAgain();

private:
    FirebirdTestServer() = default;
    void launch();

    QString m_folder;
    int m_port = 0;
    QString m_password;
    int m_databases = 0;
    QProcess m_server;
};

} // namespace kd::testing
