#include "testdatabase.h"

#include "platform/db/error.h"
#include "platform/db/firebirdfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd::testing {

namespace {

const char kServerFolder[] = "/tmp/kardomir-fb";
const char kServerHost[] = "127.0.0.1";
const int kServerPort = 3050;

// Holds an exclusive lock on a file for the scope; the kernel frees it if the process dies.
class FileLock
{
public:
    explicit FileLock(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR, 0666);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw db::Error(QStringLiteral("Cannot lock %1").arg(path));
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

QDateTime programTime()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).lastModified();
}

QString uniqueName()
{
    return QStringLiteral("db-%1-%2.fdb")
        .arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                  | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

bool portOpen(const char *host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, host, &address.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The server's administrator: a setting first, else the file the server package keeps.
bool serverCredentials(QString &user, QString &password)
{
    user = QStringLiteral("SYSDBA");
    const QByteArray fromEnv = qgetenv("KARDOMIR_FB_PASSWORD");
    if (!fromEnv.isEmpty()) {
        password = QString::fromUtf8(fromEnv);
        return true;
    }
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression line(
        QStringLiteral("^\\s*(ISC_USER|ISC_PASSWORD)\\s*=\\s*\"?([^\"\\r\\n]*)\"?\\s*$"));
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("ISC_USER") && !match.captured(2).isEmpty())
            user = match.captured(2);
        else if (match.captured(1) == QLatin1String("ISC_PASSWORD"))
            password = match.captured(2);
    }
    return !password.isEmpty();
}

} // namespace

QString scratchFolder()
{
    QString folder = qEnvironmentVariable("KARDOMIR_TEST_TMP");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kardomir-test");
    QDir().mkpath(folder);
    return folder;
}

db::ConnectionParams TestDatabase::embeddedParams(const QString &path)
{
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    return params;
}

void TestDatabase::copyTemplate(const QString &name, const DatabaseBuilder &builder,
                                const QString &destination)
{
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!safeName.match(name).hasMatch())
        throw db::Error(QStringLiteral("Bad template name %1").arg(name));
    const QString folder = scratchFolder() + QStringLiteral("/templates");
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".fdb");

    // The copy is made under the lock too, so no other program replaces the file meanwhile.
    FileLock lock(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    const QFileInfo info(target);
    if (!info.exists() || info.lastModified() < programTime()) {
        const QString building = folder + QLatin1Char('/') + name + QStringLiteral(".")
                                 + QString::number(QCoreApplication::applicationPid())
                                 + QStringLiteral(".building");
        QFile::remove(building);
        try {
            const db::ConnectionParams params = embeddedParams(building);
            db::createFirebirdDatabase(params);
            // A test database need not survive a power cut; unsynced writes keep tests quick.
            db::setFirebirdForcedWrites(params, false);
            db::Connection connection(QStringLiteral("template"), params);
            connection.open();
            if (builder)
                builder(connection);
            connection.close();
        } catch (...) {
            QFile::remove(building);
            throw;
        }
        QFile::remove(target);
        if (!QFile::rename(building, target))
            throw db::Error(QStringLiteral("Cannot move %1 to %2").arg(building, target));
    }
    copyFile(target, destination);
}

TestDatabase::TestDatabase()
    : TestDatabase(QStringLiteral("empty"), {})
{
}

TestDatabase TestDatabase::fromTemplate(const QString &name, const DatabaseBuilder &builder)
{
    return TestDatabase(name, builder);
}

TestDatabase::TestDatabase(const QString &templateName, const DatabaseBuilder &builder)
{
    m_params = embeddedParams(scratchFolder() + QLatin1Char('/') + uniqueName());
    copyTemplate(templateName, builder, m_params.database);
    m_connection = std::make_unique<db::Connection>(QStringLiteral("test"), m_params);
    m_connection->open();
}

TestDatabase::TestDatabase(TestDatabase &&other) noexcept
    : m_params(std::move(other.m_params))
    , m_connection(std::move(other.m_connection))
{
    other.m_params.database.clear();
}

TestDatabase::~TestDatabase()
{
    m_connection.reset();
    if (!m_params.database.isEmpty())
        QFile::remove(m_params.database);
}

std::unique_ptr<db::Connection> TestDatabase::connect(const QString &label) const
{
    auto connection = std::make_unique<db::Connection>(label, m_params);
    connection->open();
    return connection;
}

std::unique_ptr<ServerTestDatabase> ServerTestDatabase::create(QString *reason,
                                                               const QString &templateName,
                                                               const DatabaseBuilder &builder)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::unique_ptr<ServerTestDatabase>();
    };
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.host = QString::fromLatin1(kServerHost);
    params.port = kServerPort;
    if (!serverCredentials(params.user, params.password))
        return fail(QStringLiteral("Firebird server password unknown (set "
                                   "KARDOMIR_FB_PASSWORD)"));
    if (!portOpen(kServerHost, kServerPort))
        return fail(QStringLiteral("Firebird server not reachable on 127.0.0.1:3050 "
                                   "(run scripts/services start)"));

    const QString folder = QString::fromLatin1(kServerFolder);
    if (!QFileInfo::exists(folder)) {
        // The server runs as its own user and must be able to create files here.
        QDir().mkpath(folder);
        ::chmod(kServerFolder, 01777);
    }
    std::unique_ptr<ServerTestDatabase> database(new ServerTestDatabase);
    database->m_file = folder + QLatin1Char('/') + uniqueName();
    params.database = database->m_file;
    database->m_params = params;
    // A reachable server that cannot serve the database is a failure, not a skip.
    if (templateName.isEmpty())
        db::createFirebirdDatabase(params);
    else
        TestDatabase::copyTemplate(templateName, builder, database->m_file);
    database->m_connection = database->connect(QStringLiteral("server"));
    return database;
}

ServerTestDatabase::~ServerTestDatabase()
{
    m_connection.reset();
    try {
        db::dropFirebirdDatabase(m_params);
    } catch (const db::Error &) {
        // Fall back to removing the file below.
    }
    if (QFile::exists(m_file))
        QFile::remove(m_file);
}

std::unique_ptr<db::Connection> ServerTestDatabase::connect(const QString &label) const
{
    auto connection = std::make_unique<db::Connection>(label, m_params);
    connection->open();
    return connection;
}

} // namespace kd::testing
