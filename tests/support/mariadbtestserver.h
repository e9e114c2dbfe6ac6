#pragma once

#include "platform/db/connection.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace kd::testing {

// A private MariaDB server for the tests: a fresh data folder under the scratch folder, a
// free loopback port and its own socket; stopped and removed when the object goes. Peers
// that speak MySQL are reached through it instead of being mocked.
class MariaDbTestServer
{
public:
    // Null, with the reason, when the server programs are not installed. Other failures
    // (the server does not start) throw db::Error.
    static std::unique_ptr<MariaDbTestServer> start(QString *reason);
    ~MariaDbTestServer();
    MariaDbTestServer(const MariaDbTestServer &) = delete;
    MariaDbTestServer &operator=(const MariaDbTestServer &) = delete;

    int port() const { return m_port; }
    // A new, empty database with a user of its own, ready for protocol "mysql".
    db::ConnectionParams createDatabase();

private:
    MariaDbTestServer() = default;
    db::ConnectionParams adminParams() const;

    QString m_folder;
    int m_port = 0;
    int m_databases = 0;
    QProcess m_server;
};

} // namespace kd::testing
