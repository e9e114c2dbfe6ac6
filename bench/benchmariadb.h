#pragma once

// A MariaDB server of the bench's own (lower-case table names, as a shop's server must run)
// with one database copied from the catalogue template: the figures beside Firebird's.

#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "support/mariadbtestserver.h"

#include <cstdio>
#include <memory>

namespace kd::bench {

class PrivateMariaDb
{
public:
    // `build` fills the catalogue template once; without a server the reason is printed and
    // connection() is null.
    explicit PrivateMariaDb(const testing::DatabaseBuilder &build)
    {
        QString reason;
        try {
            m_server = testing::MariaDbTestServer::start(&reason, true);
            if (!m_server) {
                std::fprintf(stderr, "no MariaDB server: %s\n", qPrintable(reason));
                return;
            }
            m_connection = std::make_unique<db::Connection>(
                QStringLiteral("maria"),
                m_server->createDatabase(QStringLiteral("catalogue"), build));
            m_connection->open();
        } catch (const kd::Error &error) {
            std::fprintf(stderr, "no MariaDB server: %s\n", qPrintable(error.text()));
            m_connection.reset();
        }
    }
    PrivateMariaDb(const PrivateMariaDb &) = delete;
    PrivateMariaDb &operator=(const PrivateMariaDb &) = delete;

    db::Connection *connection() const { return m_connection.get(); }

private:
    std::unique_ptr<testing::MariaDbTestServer> m_server;
    std::unique_ptr<db::Connection> m_connection; // closed before its server stops
};

} // namespace kd::bench
