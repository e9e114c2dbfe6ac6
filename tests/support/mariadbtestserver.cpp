#include "mariadbtestserver.h"

#include "testdatabase.h"

#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <netinet/in.h>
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

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

QString randomWord()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace

std::unique_ptr<MariaDbTestServer> MariaDbTestServer::start(QString *reason)
{
    const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
    const QString daemon = findProgram(QStringLiteral("mariadbd"));
    if (installer.isEmpty() || daemon.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("MariaDB server programs are not installed");
        return nullptr;
    }
    std::unique_ptr<MariaDbTestServer> server(new MariaDbTestServer);
    server->m_folder = scratchFolder() + QStringLiteral("/mariadb-") + randomWord();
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
    install.start(installer, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                              QStringLiteral("--tmpdir=") + temp, QStringLiteral("--user=root"),
                              QStringLiteral("--auth-root-authentication-method=normal"),
                              QStringLiteral("--skip-test-db")});
    if (!install.waitForFinished(180000) || install.exitCode() != 0)
        throw db::Error(QStringLiteral("mariadb-install-db failed:\n")
                        + QString::fromLocal8Bit(install.readAll()));

    server->m_port = freeLoopbackPort();
    server->m_server.setProcessChannelMode(QProcess::MergedChannels);
    server->m_server.setStandardOutputFile(server->m_folder + QStringLiteral("/server.log"));
    server->m_server.start(
        daemon,
        {
            QStringLiteral("--no-defaults"),
            QStringLiteral("--datadir=") + data,
            QStringLiteral("--tmpdir=") + temp,
            QStringLiteral("--port=") + QString::number(server->m_port),
            QStringLiteral("--bind-address=127.0.0.1"),
            QStringLiteral("--socket=") + server->m_folder + QStringLiteral("/server.sock"),
            QStringLiteral("--pid-file=") + server->m_folder + QStringLiteral("/server.pid"),
            QStringLiteral("--user=root"),
            QStringLiteral("--skip-name-resolve"),
            QStringLiteral("--innodb-buffer-pool-size=32M"),
        });
    if (!server->m_server.waitForStarted(10000))
        throw db::Error(QStringLiteral("mariadbd did not start"));

    // The server takes a moment before it accepts connections.
    for (int attempt = 0;; ++attempt) {
        try {
            db::Connection probe(QStringLiteral("mariadb_probe"), server->adminParams());
            probe.open();
            break;
        } catch (const db::Error &error) {
            if (attempt >= 150 || server->m_server.state() == QProcess::NotRunning)
                throw db::Error(QStringLiteral("MariaDB server not reachable: ") + error.text());
            QThread::msleep(200);
        }
    }
    return server;
}

MariaDbTestServer::~MariaDbTestServer()
{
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

    db::Connection admin(QStringLiteral("mariadb_admin"), adminParams());
    admin.open();
    // Names and password are made here of letters and digits only; DDL takes no parameters.
    db::exec(admin,
             QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(params.database));
    db::exec(admin, QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'")
                        .arg(params.user, params.password));
    db::exec(admin, QStringLiteral("GRANT ALL ON %1.* TO '%1'@'127.0.0.1'").arg(params.database));
    return params;
}

} // namespace kd::testing
