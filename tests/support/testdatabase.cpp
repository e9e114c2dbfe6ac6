/*
 * Gives tests databases of their own by copying a template instead of running its builder each
 * time. A template is built under a file lock when it is missing or out of date, then copied to a
 * unique name, opened and handed over by an object that removes it on destruction. The two owner
 * classes cover embedded Firebird files, a Firebird server found through an env file, and the
 * MariaDB server of the test process. Construction picks the engine, and destruction tells it
 * again from the stored connection parameters. Both destructors close their own connection before
 * they remove the database.
 */
#include "testdatabase.h"

#include "platform/db/error.h"
#include "platform/db/firebirdfile.h"
#include "support/engine.h"
#include "support/mariadbtestserver.h"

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
#include <unistd.h>

namespace kd::testing {

namespace {

// Holds an exclusive lock on a file for the scope; the kernel frees it if the process dies.
class FileLock
{
public:
    // Waits without a time limit until the current holder lets go. flock belongs to the open file,
    // so two FileLock objects on one path exclude each other within one process too.
    explicit FileLock(const QString &path)
    {
        // The file only carries the lock and nothing is written to it. It stays on disk
        // afterwards: if it were deleted, one program could hold the lock on the old file while
        // another locks a new one of the same name.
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
    // A copy would share the descriptor, and the first of the two to go would release the lock
    // while the other still relies on it.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

// When the running executable was last written, read through Linux's link to it. copyTemplate()
// compares templates with this time, so relinking a test program makes older templates stale.
QDateTime programTime()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).lastModified();
}

// The process id keeps concurrent programs apart, and twelve hex digits of a random UUID keep
// apart the databases of one process, as in db-4711-3f9c0a12be47.fdb.
QString uniqueName()
{
    return QStringLiteral("db-%1-%2.fdb")
        .arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so an earlier file has to go first. If it cannot be removed,
    // the copy fails and throws.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
    // The copy may land in the folder of a database server that runs under another account, which
    // must be able to write to it as well as read it.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                  | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

// Tells whether something accepts TCP connections there; it does not check that it is Firebird.
// The host has to be in dotted IPv4 form, because inet_pton looks up no names.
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

// Where scripts/services tells how to reach the tests' own Firebird server:
// $KARDOMIR_TEST_SERVICES/firebird/server.env, else the one of this build.
QString serverFile()
{
    QString folder = qEnvironmentVariable("KARDOMIR_TEST_SERVICES");
    // An unset variable and an empty one count alike. The fallback is a macro of the same name,
    // fixed when the tests are compiled.
    if (folder.isEmpty())
        folder = QStringLiteral(KARDOMIR_TEST_SERVICES);
    return folder + QStringLiteral("/firebird/server.env");
}

struct ServerAddress
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString folder;
};

// The file's KEY=value lines; false when it is missing or incomplete.
bool readServerFile(const QString &path, ServerAddress &address)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines without an equals sign and unknown keys are passed over, and the last of several lines
    // with one key wins.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView key = QStringView(line).left(equals);
        // Only the first equals sign splits the line, so a value may contain more of them: KEY=a=b
        // gives a=b.
        const QString value = line.mid(equals + 1);
        if (key == u"KARDOMIR_FB_HOST")
            address.host = value;
        else if (key == u"KARDOMIR_FB_PORT")
            address.port = value.toInt();
        else if (key == u"KARDOMIR_FB_USER")
            address.user = value;
        else if (key == u"KARDOMIR_FB_PASSWORD")
            address.password = value;
        else if (key == u"KARDOMIR_FB_FOLDER")
            address.folder = value;
    }
    // toInt() gives 0 for text that is no number, so the port test refuses that as well as a
    // missing line.
    return !address.host.isEmpty() && address.port > 0 && !address.user.isEmpty()
           && !address.password.isEmpty() && !address.folder.isEmpty();
}

} // namespace

// With longest = 30, a temporary folder of up to 20 characters is taken. One of 40 would make 70,
// so /tmp is tried, and 4 + 30 = 34 fits. With longest = 47 even /tmp makes 51, and the function
// throws.
QString programFolderBase(int longest)
{
    constexpr int kDatabasePathColumn = 50;
    const QString temporary = QDir::tempPath();
    if (temporary.size() + longest <= kDatabasePathColumn)
        return temporary;
    const QString shortest = QStringLiteral("/tmp");
    const QFileInfo info(shortest);
    if (shortest.size() + longest <= kDatabasePathColumn && info.isDir() && info.isWritable())
        return shortest;
    throw db::Error(QStringLiteral("No folder holds a program folder whose database path fits "
                                   "the settings' %1 characters (temporary folder %2)")
                        .arg(kDatabasePathColumn)
                        .arg(temporary));
}

QString scratchFolder()
{
    QString folder = qEnvironmentVariable("KARDOMIR_TEST_TMP");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kardomir-test");
    QDir().mkpath(folder);
    return folder;
}

// No host is set, which is the difference from the parameters ServerTestDatabase::create() puts
// together for a database reached through a server.
db::ConnectionParams TestDatabase::embeddedParams(const QString &path)
{
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    return params;
}

// Builds under a private name and renames at the end, so a file under the template's name is a
// finished one. A builder that throws or a process that dies midway leaves the template missing,
// and the next caller builds it again.
void TestDatabase::copyTemplate(const QString &name, const DatabaseBuilder &builder,
                                const QString &destination)
{
    // The name becomes part of file names, so separators and dots are refused, and so is an empty
    // name.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!safeName.match(name).hasMatch())
        throw db::Error(QStringLiteral("Bad template name %1").arg(name));
    const QString folder = scratchFolder() + QStringLiteral("/templates");
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".fdb");

    // The copy is made under the lock too, so no other program replaces the file meanwhile.
    FileLock lock(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    const QFileInfo info(target);
    // A template written at 10:00 is rebuilt for a program linked at 10:05 and reused by one
    // linked at 9:55. Equal times count as up to date.
    if (!info.exists() || info.lastModified() < programTime()) {
        const QString building = folder + QLatin1Char('/') + name + QStringLiteral(".")
                                 + QString::number(QCoreApplication::applicationPid())
                                 + QStringLiteral(".building");
        // Process ids come round again, so a program that died while building may have left a file
        // of this very name.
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
            // Closed before the rename, so that the file is complete and no longer in use when it
            // is moved and copied.
            connection.close();
        } catch (...) {
            QFile::remove(building);
            throw;
        }
        // QFile::rename does not replace an existing file. For a moment there is no template at
        // all, which other programs cannot notice because they wait for the lock.
        QFile::remove(target);
        if (!QFile::rename(building, target))
            throw db::Error(QStringLiteral("Cannot move %1 to %2").arg(building, target));
    }
    copyFile(target, destination);
}

// With no builder, the template stays as Firebird or the MariaDB server created it.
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
    if (onMariaDb()) {
        // The MariaDB pass: the same template on the test process's MariaDB server.
        QString why;
        MariaDbTestServer *server = MariaDbTestServer::shared(&why);
        if (!server)
            throw db::Error(QStringLiteral("The MariaDB pass has no server: ") + why);
        m_params = server->createDatabase(templateName, builder);
        m_connection = std::make_unique<db::Connection>(QStringLiteral("test"), m_params);
        m_connection->open();
        return;
    }
    // Each object gets a new path, so tests that share a template never write to the same file.
    m_params = embeddedParams(scratchFolder() + QLatin1Char('/') + uniqueName());
    copyTemplate(templateName, builder, m_params.database);
    m_connection = std::make_unique<db::Connection>(QStringLiteral("test"), m_params);
    m_connection->open();
}

// A moved-from string is not promised to be empty, so the path is cleared by hand. The destructor
// of the emptied object then finds no Firebird file to remove, and the file belongs to the new
// object alone.
TestDatabase::TestDatabase(TestDatabase &&other) noexcept
    : m_params(std::move(other.m_params))
    , m_connection(std::move(other.m_connection))
{
    other.m_params.database.clear();
}

TestDatabase::~TestDatabase()
{
    m_connection.reset();
    if (m_params.isMySql()) {
        if (MariaDbTestServer *server = MariaDbTestServer::shared(nullptr)) {
            // An exception that leaves a destructor ends the program, so a failed drop is
            // swallowed here.
            try {
                server->dropDatabase(m_params);
            } catch (const db::Error &) {
                // The server's folder goes with it at the end of the run.
            }
        }
        return;
    }
    if (!m_params.database.isEmpty())
        QFile::remove(m_params.database);
}

// The caller owns the connection and should let it go before this object, whose destructor closes
// only its own before it removes the database.
std::unique_ptr<db::Connection> TestDatabase::connect(const QString &label) const
{
    auto connection = std::make_unique<db::Connection>(label, m_params);
    connection->open();
    return connection;
}

// Returns null with a reason when there is no server to use, and throws when a server is there but
// creating, copying or opening the database fails. Callers can thus skip a test in the first case
// and fail it in the second.
std::unique_ptr<ServerTestDatabase> ServerTestDatabase::create(QString *reason,
                                                               const QString &templateName,
                                                               const DatabaseBuilder &builder)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::unique_ptr<ServerTestDatabase>();
    };
    if (onMariaDb()) {
        // The MariaDB pass: the process's own MariaDB server is the shop's server.
        QString why;
        MariaDbTestServer *server = MariaDbTestServer::shared(&why);
        if (!server)
            return fail(why);
        // The constructor is private, so std::make_unique cannot be used here.
        std::unique_ptr<ServerTestDatabase> database(new ServerTestDatabase);
        database->m_params = templateName.isEmpty()
                                 ? server->createDatabase()
                                 : server->createDatabase(templateName, builder);
        // The parameters are already stored, so if opening throws, the destructor still drops the
        // new database.
        database->m_connection = database->connect(QStringLiteral("server"));
        return database;
    }
    ServerAddress address;
    const QString file = serverFile();
    if (!readServerFile(file, address))
        return fail(QStringLiteral("The tests' Firebird server is not running (no %1; run "
                                   "scripts/services start)")
                        .arg(file));
    // The env file can outlive the server that it describes, so its presence alone does not prove
    // that the server is running.
    if (!portOpen(address.host.toLatin1().constData(), address.port))
        return fail(QStringLiteral("The tests' Firebird server does not answer on %1:%2 "
                                   "(run scripts/services start)")
                        .arg(address.host)
                        .arg(address.port));
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.host = address.host;
    params.port = address.port;
    params.user = address.user;
    params.password = address.password;
    QDir().mkpath(address.folder);
    const QString folder = address.folder;
    std::unique_ptr<ServerTestDatabase> database(new ServerTestDatabase);
    // Stored before the file exists, so that a failure further down still lets the destructor
    // clean up what was made.
    database->m_file = folder + QLatin1Char('/') + uniqueName();
    params.database = database->m_file;
    database->m_params = params;
    // A reachable server that cannot serve the database is a failure, not a skip.
    if (templateName.isEmpty())
        db::createFirebirdDatabase(params);
    else
        TestDatabase::copyTemplate(templateName, builder, database->m_file);
    // The file was copied directly on disk, but from here on it is reached through the server,
    // because the parameters name a host.
    database->m_connection = database->connect(QStringLiteral("server"));
    return database;
}

ServerTestDatabase::~ServerTestDatabase()
{
    m_connection.reset();
    if (m_params.isMySql()) {
        if (MariaDbTestServer *server = MariaDbTestServer::shared(nullptr)) {
            try {
                server->dropDatabase(m_params);
            } catch (const db::Error &) {
                // The server's folder goes with it at the end of the run.
            }
        }
        return;
    }
    // The drop goes through the server, and the file is removed directly only if it is still there
    // afterwards.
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
