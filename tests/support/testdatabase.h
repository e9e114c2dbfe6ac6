#pragma once

#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <memory>

namespace kd::testing {

// Fills an empty database (for instance with the whole catalogue) given an open connection.
using DatabaseBuilder = std::function<void(db::Connection &)>;

// Folder for scratch files of the tests: $KARDOMIR_TEST_TMP, or a folder under the system's
// temporary folder. Created when missing.
QString scratchFolder();

// A folder for a program folder whose database path (the settings hold it in 50 characters)
// is `longest` characters longer than the folder: the system's temporary folder, or /tmp when
// that one is too long. Throws kd::Error saying so in one line when neither fits.
QString programFolderBase(int longest);

// A fresh embedded Firebird database for one test: a copy of a template file that is built
// once per build of the tests (rebuilt when the test program is newer than the template),
// guarded by a lock file so concurrent test programs build it once. The copy is opened as
// connection() and removed when the object goes. On the MariaDB pass (support/engine.h) it is
// a database of the test process's MariaDB server made from the same template (path() is
// then its name); copyTemplate() and embeddedParams() stay Firebird's.
class TestDatabase
{
public:
    // An empty database.
    TestDatabase();
    // A copy of the named template, which builder fills when it has to be (re)built. One
    // name stands for one builder across all test programs of a build.
    static TestDatabase fromTemplate(const QString &name, const DatabaseBuilder &builder);

    TestDatabase(TestDatabase &&other) noexcept;
    TestDatabase &operator=(TestDatabase &&) = delete;
    ~TestDatabase();

    db::Connection &connection() { return *m_connection; }
    const db::ConnectionParams &params() const { return m_params; }
    const QString &path() const { return m_params.database; }
    // Another, independent connection to the same file (a second workstation in-process).
    std::unique_ptr<db::Connection> connect(const QString &label) const;

    // Copies the template of that name to destination, building it first when missing or
    // older than the test program.
    static void copyTemplate(const QString &name, const DatabaseBuilder &builder,
                             const QString &destination);
    // Embedded parameters for a database file.
    static db::ConnectionParams embeddedParams(const QString &path);

private:
    TestDatabase(const QString &templateName, const DatabaseBuilder &builder);

    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_connection;
};

// A database on the tests' own Firebird server (started by scripts/services on a free port of
// localhost, with a password made per start) for tests with several workstations at once: a
// copy of a template (or an empty database) in the server's data folder, reached through the
// server. Dropped when the object goes. On the MariaDB pass (support/engine.h) the database is
// made on the test process's MariaDB server instead, from the same template builder.
class ServerTestDatabase
{
public:
    // Null, with the reason, when the server is not running: its address, password and data
    // folder are read from $KARDOMIR_TEST_SERVICES/firebird/server.env (default: the build's
    // test-services folder), which scripts/services writes.
    static std::unique_ptr<ServerTestDatabase> create(QString *reason,
                                                      const QString &templateName = {},
                                                      const DatabaseBuilder &builder = {});
    ~ServerTestDatabase();
    ServerTestDatabase(const ServerTestDatabase &) = delete;
    ServerTestDatabase &operator=(const ServerTestDatabase &) = delete;

    db::Connection &connection() { return *m_connection; }
    const db::ConnectionParams &params() const { return m_params; }
    std::unique_ptr<db::Connection> connect(const QString &label) const;

private:
    ServerTestDatabase() = default;

    db::ConnectionParams m_params;
    QString m_file;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace kd::testing
