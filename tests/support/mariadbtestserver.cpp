#include "mariadbtestserver.h"
#include "loopbackport.h"

#include "testdatabase.h"

#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::testing {

namespace {

QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

// A statement that takes no parameters, sent as text: the server does not prepare every
// statement of the copy (CREATE TRIGGER, CREATE PROCEDURE).
void run(db::Connection &connection, const QString &sql)
{
    QSqlQuery query(connection.sql());
    if (!query.exec(sql))
        throw db::Error::fromSql(query.lastError(), sql);
}

QString randomWord()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace

std::unique_ptr<MariaDbTestServer> MariaDbTestServer::start(QString *reason, bool lowerCaseNames)
{
    const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
    const QString daemon = findProgram(QStringLiteral("mariadbd"));
    if (installer.isEmpty() || daemon.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("MariaDB server programs are not installed");
        return nullptr;
    }
    std::unique_ptr<MariaDbTestServer> server(new MariaDbTestServer);
    // In memory where the system offers it: a test database is made and dropped per test,
    // and each of its two hundred tables is files that a disk would be asked to keep.
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()
                             ? memory + QStringLiteral("/kardomir-test")
                             : scratchFolder();
    server->m_folder = base + QStringLiteral("/mariadb-") + randomWord();
    const QString data = server->m_folder + QStringLiteral("/data");
    QDir().mkpath(data);
    // Temporary tables of its own: servers of other test processes run at the same time.
    const QString temp = server->m_folder + QStringLiteral("/tmp");
    QDir().mkpath(temp);

    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // The bootstrap server clears stale temporary tables of its tmpdir at start: in a shared
    // /tmp it would remove those of another test process's bootstrap running at that moment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    install.setProcessEnvironment(environment);
    // Set before the first start: the server keeps it for its data folder.
    const QString names = QStringLiteral("--lower-case-table-names=")
                          + (lowerCaseNames ? QStringLiteral("1") : QStringLiteral("0"));
    install.start(installer, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                              QStringLiteral("--tmpdir=") + temp, QStringLiteral("--user=root"),
                              QStringLiteral("--auth-root-authentication-method=normal"),
                              QStringLiteral("--skip-test-db"), names});
    if (!install.waitForFinished(180000) || install.exitCode() != 0)
        throw db::Error(QStringLiteral("mariadb-install-db failed:\n")
                        + QString::fromLocal8Bit(install.readAll()));

    server->m_port = freeLoopbackPort();
    server->m_server.setProcessChannelMode(QProcess::MergedChannels);
    server->m_server.setStandardOutputFile(server->m_folder + QStringLiteral("/server.log"));
    // A test process that dies leaves no server behind.
    server->m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    server->m_daemon = daemon;
    server->m_arguments = QStringList{
        QStringLiteral("--no-defaults"),
        QStringLiteral("--datadir=") + data,
        QStringLiteral("--tmpdir=") + temp,
        QStringLiteral("--port=") + QString::number(server->m_port),
        QStringLiteral("--bind-address=127.0.0.1"),
        QStringLiteral("--socket=") + server->m_folder + QStringLiteral("/server.sock"),
        QStringLiteral("--pid-file=") + server->m_folder + QStringLiteral("/server.pid"),
        QStringLiteral("--user=root"),
        QStringLiteral("--skip-name-resolve"),
        names,
        QStringLiteral("--innodb-buffer-pool-size=32M"),
        // A test database need not survive a power cut: commits and table creations
        // without waiting for the disk keep the main-database tests as quick as Firebird's
        // unsynced copies.
        QStringLiteral("--innodb-flush-log-at-trx-commit=2"),
        QStringLiteral("--skip-innodb-doublewrite"),
        QStringLiteral("--innodb-file-per-table=0"),
        QStringLiteral("--innodb-log-file-size=16M"),
    };
    server->m_server.start(daemon, server->m_arguments);
    if (!server->m_server.waitForStarted(10000))
        throw db::Error(QStringLiteral("mariadbd did not start"));
    server->waitUntilAnswering();
    return server;
}

void MariaDbTestServer::waitUntilAnswering()
{
    // The server takes a moment before it accepts connections.
    for (int attempt = 0;; ++attempt) {
        try {
            db::Connection probe(QStringLiteral("mariadb_probe"), adminParams());
            probe.open();
            break;
        } catch (const db::Error &error) {
            if (attempt >= 150 || m_server.state() == QProcess::NotRunning)
                throw db::Error(QStringLiteral("MariaDB server not reachable: ") + error.text());
            QThread::msleep(200);
        }
    }
}

void MariaDbTestServer::kill()
{
    m_admin.reset();
    m_server.kill();
    m_server.waitForFinished(30000);
}

void MariaDbTestServer::stop()
{
    m_admin.reset();
    m_server.terminate();
    if (!m_server.waitForFinished(60000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void MariaDbTestServer::startAgain()
{
    m_server.start(m_daemon, m_arguments);
    if (!m_server.waitForStarted(10000))
        throw db::Error(QStringLiteral("mariadbd did not start again"));
    waitUntilAnswering();
}

MariaDbTestServer *MariaDbTestServer::shared(QString *reason)
{
    static QString why;
    static std::unique_ptr<MariaDbTestServer> server = [] {
        try {
            return start(&why, true);
        } catch (const db::Error &e) {
            why = e.text();
            return std::unique_ptr<MariaDbTestServer>();
        }
    }();
    if (!server && reason)
        *reason = why;
    return server.get();
}

MariaDbTestServer::~MariaDbTestServer()
{
    m_admin.reset();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

db::ConnectionParams MariaDbTestServer::adminParams() const
{
    db::ConnectionParams params;
    params.protocol = QStringLiteral("mysql");
    params.host = QStringLiteral("127.0.0.1");
    params.port = m_port;
    params.user = QStringLiteral("root");
    return params;
}

db::ConnectionParams MariaDbTestServer::createDatabase()
{
    db::ConnectionParams params = adminParams();
    params.database = QStringLiteral("kardomir_%1").arg(++m_databases);
    params.user = params.database;
    params.password = randomWord();

    db::Connection &admin = this->admin();
    // Names and password are made here of letters and digits only; DDL takes no parameters.
    db::exec(admin,
             QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(params.database));
    db::exec(admin, QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'")
                        .arg(params.user, params.password));
    db::exec(admin, QStringLiteral("GRANT ALL ON %1.* TO '%1'@'127.0.0.1'").arg(params.database));
    return params;
}

db::Connection &MariaDbTestServer::admin()
{
    if (!m_admin) {
        m_admin = std::make_unique<db::Connection>(QStringLiteral("mariadb_admin"), adminParams());
        m_admin->open();
    }
    return *m_admin;
}

const MariaDbTestServer::Template &MariaDbTestServer::templateNamed(const QString &name,
                                                                    const DatabaseBuilder &builder)
{
    const auto found = m_templates.constFind(name);
    if (found != m_templates.constEnd())
        return *found;
    QElapsedTimer timer;
    timer.start();
    Template made;
    const db::ConnectionParams params = createDatabase();
    made.database = params.database;
    {
        db::Connection connection(QStringLiteral("template"), params);
        connection.open();
        if (builder)
            builder(connection);
        if (connection.inTransaction())
            connection.commit();
    }
    db::Connection &admin = this->admin();
    QSqlQuery tables = db::exec(admin,
                                QStringLiteral("select table_name, table_rows from "
                                               "information_schema.tables where table_schema = ? "
                                               "and table_type in ('BASE TABLE', 'SEQUENCE')"),
                                {made.database});
    while (tables.next())
        made.tables << tables.value(0).toString();
    for (const QString &table : std::as_const(made.tables)) {
        // table_rows is an estimate for InnoDB: ask each table whether it holds a row.
        if (db::exec(admin,
                     QStringLiteral("select 1 from %1.`%2` limit 1").arg(made.database, table))
                .next())
            made.tablesWithRows << table;
    }
    // Procedures before the triggers that call them; each as the server shows it, without its
    // definer (the copy's own user becomes it). SHOW is not prepared: sent as text.
    static const QRegularExpression definer(QStringLiteral("DEFINER=`[^`]*`@`[^`]*`\\s*"));
    const auto definitions = [&](const QString &list, const QString &kind) {
        QSqlQuery names(admin.sql());
        if (!names.exec(list.arg(made.database)))
            throw db::Error::fromSql(names.lastError(), list);
        QStringList found;
        while (names.next())
            found << names.value(0).toString();
        for (const QString &name : std::as_const(found)) {
            QSqlQuery text(admin.sql());
            const QString show
                = QStringLiteral("show create %1 %2.`%3`").arg(kind, made.database, name);
            if (!text.exec(show) || !text.next())
                throw db::Error::fromSql(text.lastError(), show);
            made.routines << text.value(2).toString().remove(definer);
        }
    };
    definitions(QStringLiteral("select routine_name from information_schema.routines where "
                               "routine_schema = '%1' and routine_type = 'PROCEDURE'"),
                QStringLiteral("procedure"));
    definitions(QStringLiteral("select routine_name from information_schema.routines where "
                               "routine_schema = '%1' and routine_type = 'FUNCTION'"),
                QStringLiteral("function"));
    definitions(QStringLiteral("select trigger_name from information_schema.triggers where "
                               "trigger_schema = '%1' order by event_object_table, "
                               "action_timing, event_manipulation, action_order"),
                QStringLiteral("trigger"));
    std::fprintf(stderr, "[ MariaDB template %s built in %lld ms ]\n", qPrintable(name),
                 static_cast<long long>(timer.elapsed()));
    return *m_templates.insert(name, made);
}

db::ConnectionParams MariaDbTestServer::createDatabase(const QString &templateName,
                                                       const DatabaseBuilder &builder)
{
    const Template &from = templateNamed(templateName, builder);
    const db::ConnectionParams params = createDatabase();
    db::Connection &admin = this->admin();
    // As the schema update does: strict mode refuses wide tables such as c000001 by their
    // worst-case row size.
    run(admin, QStringLiteral("set session innodb_strict_mode = 0"));
    // Names come from the server's own catalogue and from createDatabase().
    for (const QString &table : from.tables)
        run(admin, QStringLiteral("create table %1.`%2` like %3.`%2`")
                       .arg(params.database, table, from.database));
    for (const QString &table : from.tablesWithRows)
        run(admin, QStringLiteral("insert into %1.`%2` select * from %3.`%2`")
                       .arg(params.database, table, from.database));
    // Made as the database's own user, so that they run with its rights.
    db::Connection owner(QStringLiteral("template_copy"), params);
    owner.open();
    for (const QString &routine : from.routines)
        run(owner, routine);
    return params;
}

void MariaDbTestServer::dropDatabase(const db::ConnectionParams &params)
{
    db::Connection &admin = this->admin();
    run(admin, QStringLiteral("drop database if exists %1").arg(params.database));
    run(admin, QStringLiteral("drop user if exists '%1'@'127.0.0.1'").arg(params.user));
}

} // namespace kd::testing
