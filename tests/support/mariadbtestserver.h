#pragma once

#include "platform/db/connection.h"
#include "support/testdatabase.h"

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace kd::testing {

// A private MariaDB server for the tests: a fresh data folder under the scratch folder, a
// free loopback port and its own socket; stopped and removed when the object goes. Peers
// that speak MySQL are reached through it instead of being mocked.
class MariaDbTestServer
{
public:
    // Null, with the reason, when the server programs are not installed. Other failures
    // (the server does not start) throw db::Error. With lowerCaseNames the server keeps table
    // names in lower case and finds them whatever case a statement writes
    // (lower_case_table_names=1), as a shop's server of the main database must be: the
    // catalogue creates its tables in capitals and the program's statements write them in
    // lower case. Without it names keep the case they were created in.
    static std::unique_ptr<MariaDbTestServer> start(QString *reason, bool lowerCaseNames = false);
    ~MariaDbTestServer();
    MariaDbTestServer(const MariaDbTestServer &) = delete;
    MariaDbTestServer &operator=(const MariaDbTestServer &) = delete;

    // The one server of this test process for the main database (lower-case names), started
    // at the first call; null with the reason when the programs are missing or it did not
    // start (the reason says which).
    static MariaDbTestServer *shared(QString *reason);

    int port() const { return m_port; }
    // A new, empty database with a user of its own, ready for protocol "mysql".
    db::ConnectionParams createDatabase();
    // A new database holding a copy of the template of that name, which builder fills once
    // per server (building a whole catalogue takes about a second; copying it much less):
    // tables with their rows, sequences at their values, procedures and triggers.
    db::ConnectionParams createDatabase(const QString &templateName,
                                        const DatabaseBuilder &builder);
    // Drops a database made here and its user.
    void dropDatabase(const db::ConnectionParams &params);

    // For the tests of a server that goes away: killed at once (SIGKILL), stopped as a
    // shutdown does (SIGTERM, waited for), and started again on the same port and data
    // (answers once it accepts connections; throws db::Error when it does not).
    void kill();
    void stop();
    void startAgain();

private:
    struct Template
    {
        QString database;
        QStringList tables;
        QStringList tablesWithRows;
        // CREATE PROCEDURE and CREATE TRIGGER texts, without their definer.
        QStringList routines;
    };

    MariaDbTestServer() = default;
    db::ConnectionParams adminParams() const;
    void waitUntilAnswering();
    db::Connection &admin();
    const Template &templateNamed(const QString &name, const DatabaseBuilder &builder);

    QString m_folder;
    int m_port = 0;
    int m_databases = 0;
    QProcess m_server;
    QString m_daemon;
    QStringList m_arguments;
    std::unique_ptr<db::Connection> m_admin;
    QHash<QString, Template> m_templates;
};

} // namespace kd::testing
