#pragma once

// A database server of one test alone, Firebird or MariaDB, that the test kills, stops and
// starts again (firebirdtestserver.h, mariadbtestserver.h).

#include "support/firebirdtestserver.h"
#include "support/mariadbtestserver.h"

#include <memory>

namespace kd::testing {

class KillableServer
{
public:
    // Null, with the reason, when the engine's server programs are not installed; a server
    // that does not start throws db::Error.
    static std::unique_ptr<KillableServer> start(bool mariadb, QString *reason)
    {
        std::unique_ptr<KillableServer> server(new KillableServer);
        if (mariadb)
            server->m_mariadb = MariaDbTestServer::start(reason, true);
        else
            server->m_firebird = FirebirdTestServer::start(reason);
        if (!server->m_mariadb && !server->m_firebird)
            return nullptr;
        return server;
    }

    // A copy of the named template, which builder fills once.
    db::ConnectionParams createDatabase(const QString &templateName,
                                        const DatabaseBuilder &builder)
    {
        return m_mariadb ? m_mariadb->createDatabase(templateName, builder)
                         : m_firebird->createDatabase(templateName, builder);
    }
    void kill() { m_mariadb ? m_mariadb->kill() : m_firebird->kill(); }
    void stop() { m_mariadb ? m_mariadb->stop() : m_firebird->stop(); }
    void startAgain() { m_mariadb ? m_mariadb->startAgain() : m_firebird->startAgain(); }

private:
    KillableServer() = default;
    std::unique_ptr<FirebirdTestServer> m_firebird;
    std::unique_ptr<MariaDbTestServer> m_mariadb;
};

} // namespace kd::testing
