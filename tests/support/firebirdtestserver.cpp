/*
 * Builds a throwaway Firebird root out of links to the installed package and configuration files
 * of its own, has isql make the security database while no server runs, then starts the server and
 * polls its port until it accepts a connection. The order matters, since each step reads what the
 * ones before wrote. The object keeps folder, port and process settings, so after kill() or stop()
 * startAgain() brings the same databases back at the same address, until the destructor removes
 * the folder.
 */
#include "support/firebirdtestserver.h"
#include "support/loopbackport.h"

#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::testing {

namespace {

const QString kServer = QStringLiteral("/usr/sbin/firebird");

QString packageRoot()
{
    for (const char *candidate :
         {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0"}) {
        // The first folder that holds plugins.conf counts as the package's root; with none, the
        // empty result makes start() give up with a reason.
        if (QFileInfo::exists(QString::fromLatin1(candidate) + QStringLiteral("/plugins.conf")))
            return QString::fromLatin1(candidate);
    }
    return {};
}

// Tells only that something accepts TCP connections on the port; no database log-in is tried.
bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool open = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

void write(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw db::Error(QStringLiteral("cannot write ") + path);
}

} // namespace

std::unique_ptr<FirebirdTestServer> FirebirdTestServer::start(QString *reason)
{
    const QString root = packageRoot();
    // Debian calls the tool isql-fb, as unixODBC has an isql too; the plain name is the second
    // choice.
    QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
    if (root.isEmpty() || isql.isEmpty() || !QFileInfo(kServer).isExecutable()) {
        if (reason)
            *reason = QStringLiteral("the Firebird server or isql is not installed");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on a throw destroys
    // the object, and its destructor removes the folder.
    std::unique_ptr<FirebirdTestServer> server(new FirebirdTestServer);
    // Short: the settings line of a workstation holds a database path of 50 columns at most.
    server->m_folder = QDir::tempPath() + QStringLiteral("/fb-")
                       + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString home = server->m_folder;
    for (const char *sub : {"/lock", "/tmp", "/d"})
        QDir().mkpath(home + QString::fromLatin1(sub));
    const QDir package(root);
    for (const QString &entry : package.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // These two are written below: through a link, the writing would land in the package's own
        // file.
        if (entry == u"firebird.conf" || entry == u"databases.conf")
            continue;
        QFile::link(package.filePath(entry), home + QLatin1Char('/') + entry);
    }
    server->m_port = freeLoopbackPort();
    server->m_password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    write(home + QStringLiteral("/firebird.conf"),
          QStringLiteral("ServerMode = Super\nRemoteBindAddress = 127.0.0.1\n"
                         "RemoteServicePort = %1\nSecurityDatabase = %2/security3.fdb\n")
              .arg(server->m_port)
              .arg(home));
    write(home + QStringLiteral("/databases.conf"),
          QStringLiteral("security.db = %1/security3.fdb\n").arg(home));

    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes isql and the server take the new folder as their root, and so read the
    // configuration just written; only the messages come from the package.
    environment.insert(QStringLiteral("FIREBIRD"), home);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), home + QStringLiteral("/lock"));
    environment.insert(QStringLiteral("FIREBIRD_TMP"), home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("FIREBIRD_MSG"), root);
    make.setProcessEnvironment(environment);
    make.start(isql, {QStringLiteral("-q")});
    // The path names no host, so isql opens the file itself, without a server. The Srp user made
    // here is the one createDatabase() hands out for log-ins over the network.
    make.write(QStringLiteral("create database '%1/security3.fdb' user SYSDBA;\n"
                              "create user SYSDBA password '%2' using plugin Srp;\n"
                              "commit;\nquit;\n")
                   .arg(home, server->m_password)
                   .toUtf8());
    // End of input, so that isql cannot sit waiting for more statements.
    make.closeWriteChannel();
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        throw db::Error(QStringLiteral("isql could not make the security database: ")
                        + QString::fromLocal8Bit(make.readAll()));
    // QProcess keeps its environment, log file and child modifier from one run to the next, which
    // is why startAgain() need not set them again.
    server->m_server.setProcessEnvironment(environment);
    server->m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the log of the earlier run when the server is started again.
    server->m_server.setStandardOutputFile(home + QStringLiteral("/server.log"),
                                           QIODevice::Append);
    // A test process that dies leaves no server behind.
    server->m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server->launch();
    return server;
}

FirebirdTestServer::~FirebirdTestServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        // No orderly shutdown is needed, as the databases go too; the wait lets the process end
        // before its folder is removed.
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

void FirebirdTestServer::launch()
{
    m_server.start(kServer, {});
    if (!m_server.waitForStarted(10000))
        throw db::Error(QStringLiteral("the Firebird server did not start"));
    // 200 tries 50 ms apart give the server about ten seconds to open its port.
    for (int attempt = 0; !answers(m_port); ++attempt) {
        if (attempt >= 200 || m_server.state() == QProcess::NotRunning)
            throw db::Error(QStringLiteral("the Firebird server does not answer (see %1)")
                                .arg(m_folder + QStringLiteral("/server.log")));
        QThread::msleep(50);
    }
}

db::ConnectionParams FirebirdTestServer::createDatabase(const QString &templateName,
                                                        const DatabaseBuilder &builder)
{
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.host = QStringLiteral("127.0.0.1");
    params.port = m_port;
    params.user = QStringLiteral("SYSDBA");
    params.password = m_password;
    // The counter goes up first, so the files are 1.fdb, 2.fdb and so on, and no two calls share
    // one.
    params.database = m_folder + QStringLiteral("/d/%1.fdb").arg(++m_databases);
    TestDatabase::copyTemplate(templateName, builder, params.database);
    return params;
}

void FirebirdTestServer::kill()
{
    m_server.kill();
    m_server.waitForFinished(10000);
}

void FirebirdTestServer::stop()
{
    m_server.terminate();
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Call it after kill() or stop(): QProcess does not start a process that is still running.
void FirebirdTestServer::startAgain()
{
    launch();
}

} // namespace kd::testing
