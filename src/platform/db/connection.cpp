/*
 * Wraps one named Qt SQL connection to Firebird or MariaDB with transaction state, actions held
 * until commit and recovery from a lost link. begin() and beginReadOnly() first let
 * recoverIfLost() test and, if needed, reopen the link, then commit() or rollback() ends the
 * transaction. Connections share a process-wide count of lost links: when it moves, each one tests
 * its own link before its next transaction. m_wanted tells a connection meant to be open from one
 * closed on purpose, which is not reopened.
 */
#include "platform/db/connection.h"

#include "platform/db/error.h"
#include "platform/db/firebirdreadonly.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace kd::db {

namespace {

Q_LOGGING_CATEGORY(connectionLog, "kardomir.db.connection")

std::atomic<int> s_connectionCounter{0};
// Bumped at each broken link any connection of the process met.
std::atomic<int> s_linksLost{0};
std::atomic<int> s_idleProbeMs{2000};

// "host/3051" as written in the settings carries its own port.
void splitHostPort(const ConnectionParams &params, QString &host, int &port)
{
    // "srv/3051" with port 0 gives "srv" and 3051. With port 3060 set, the set port wins, and the
    // slash part is cut off either way.
    host = params.host.trimmed();
    port = params.port;
    const int slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        const int parsed = host.mid(slash + 1).toInt(&ok);
        if (ok && port <= 0)
            port = parsed;
        host = host.left(slash);
    }
}

} // namespace

bool ConnectionParams::isMySql() const
{
    // Whatever isn't "mysql" counts as Firebird, an empty protocol included.
    return protocol.trimmed().compare(QLatin1String("mysql"), Qt::CaseInsensitive) == 0;
}

// Host "srv", port 3051 and database "/data/a.fdb" give "srv/3051:/data/a.fdb". Without a host the
// database stands alone.
QString ConnectionParams::firebirdTarget() const
{
    QString host;
    int port = 0;
    splitHostPort(*this, host, port);
    if (host.isEmpty())
        return database;
    QString target = host;
    if (port > 0)
        target += QLatin1Char('/') + QString::number(port);
    return target + QLatin1Char(':') + database;
}

Connection::Connection(const QString &label)
    : m_label(label)
{
}

Connection::Connection(const QString &label, const ConnectionParams &params)
    : m_label(label)
    , m_params(params)
{
}

Connection::~Connection()
{
    if (m_connectionName.isEmpty())
        return;
    {
        // The inner block ends this handle's life before removeDatabase(), which warns when a
        // handle to the connection still exists.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Connection::setParams(const ConnectionParams &params)
{
    m_params = params;
}

void Connection::ensureDriver()
{
    const QString driver = m_params.isMySql() ? QStringLiteral("QMARIADB")
                                              : QStringLiteral("QIBASE");
    if (driver == m_driverName && !m_connectionName.isEmpty())
        return;
    if (!m_connectionName.isEmpty())
        QSqlDatabase::removeDatabase(m_connectionName);
    // Qt's connection names are shared by the whole process, so the counter keeps two connections
    // with the same label apart.
    m_connectionName = QStringLiteral("kd_%1_%2").arg(m_label).arg(++s_connectionCounter);
    m_driverName = driver;
    QSqlDatabase::addDatabase(driver, m_connectionName);
}

void Connection::open(const ConnectionParams &params)
{
    setParams(params);
    open();
}

// Opens with m_params, closing an open link first. The state fields are set at the very end, so a
// connection whose first open fails isn't marked as wanted and recoverIfLost() leaves it alone.
void Connection::open()
{
    if (isOpen())
        close();
    m_described.clear();
    ensureDriver();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isValid())
        throw Error(QStringLiteral("Database driver %1 is not available").arg(m_driverName));
    QString host;
    int port = 0;
    splitHostPort(m_params, host, port);
    db.setHostName(host);
    // -1 leaves the port to the driver's default.
    db.setPort(port > 0 ? port : -1);
    db.setDatabaseName(m_params.database);
    db.setUserName(m_params.user);
    db.setPassword(m_params.password);
    if (m_params.isMySql()) {
        // Found rows, not changed rows: an UPDATE that writes equal values still counts. A
        // host that does not answer is given up after a while instead of the system's
        // minutes (the start waits on it).
        db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=10"));
    } else {
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    if (!db.open())
        throw Error::fromConnect(db.lastError());
    if (m_params.isMySql()) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SET NAMES utf8mb4")))
            throw Error::fromSql(query.lastError());
        if (!query.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")))
            throw Error::fromSql(query.lastError());
        // "||" joins texts as on Firebird (standard SQL) instead of meaning OR, so that a
        // statement is written once for both engines.
        if (!query.exec(QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', "
                                       "NULLIF(@@SESSION.sql_mode, ''), 'PIPES_AS_CONCAT')")))
            throw Error::fromSql(query.lastError());
    }
    m_inTransaction = false;
    m_rollbackOnly = false;
    m_wanted = true;
    m_broken = false;
    // Losses counted before this fresh link don't concern it, so they cause no test.
    m_lossSeen = s_linksLost.load();
    m_sinceUsed.start();
}

void Connection::close()
{
    m_wanted = false;
    m_broken = false;
    drop();
}

// Closes the link without touching m_wanted, so recoverIfLost() can use it between tries. close()
// is the one that also gives up the wish to be open.
void Connection::drop()
{
    if (m_connectionName.isEmpty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_inTransaction && db.isOpen())
        db.rollback();
    m_inTransaction = false;
    m_rollbackOnly = false;
    m_described.clear();
    db.close();
}

// Gives the column names and types of a query without its values. On Firebird the record is kept
// by statement text while the query stands on a row.
QSqlRecord Connection::describe(const QSqlQuery &query)
{
    // MariaDB's driver describes from what it holds, and warns on a column past the end.
    if (!isFirebird() || !query.isActive() || !query.isValid()) {
        QSqlRecord record = query.record();
        record.clearValues();
        return record;
    }
    const QString &sql = query.lastQuery();
    const auto found = m_described.constFind(sql);
    if (found != m_described.constEnd()) {
        // Past the last column the driver gives an invalid value; a NULL still has its type.
        const int count = int(found->count());
        // Checks that the kept record still has the right width. With 3 columns kept, value(2)
        // must be valid and value(3) not; a "select *" that now gives 4 columns fails this and is
        // described again.
        if (count > 0 && query.value(count - 1).isValid() && !query.value(count).isValid())
            return *found;
    }
    QSqlRecord record = query.record();
    // Names and types only: a row's values kept here would be read as another row's.
    record.clearValues();
    // Statements built with their values in the text would grow it without end.
    if (m_described.size() >= 512)
        m_described.clear();
    m_described.insert(sql, record);
    return record;
}

// Only counts. Each connection finds the change by comparing the count with m_lossSeen.
void Connection::noteLinkLost()
{
    ++s_linksLost;
}

bool Connection::answers()
{
    QSqlDatabase db = sql();
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(isMySql() ? QStringLiteral("select 1")
                                : QStringLiteral("select 1 from rdb$database"))
           && probe.next();
}

void Connection::setIdleProbeMs(int ms)
{
    s_idleProbeMs = ms;
}

// Called before a transaction starts. Tests the link after a loss elsewhere or a pause: with a
// probe time of 2000 ms, a call 1500 ms after the last one goes straight on, one after 2500 ms
// tests first. A link known to be broken skips the test.
void Connection::recoverIfLost()
{
    // Read before the test, so a loss counted while it runs leaves m_lossSeen behind and brings
    // another test next time.
    const int lost = s_linksLost.load();
    const bool idle = m_sinceUsed.isValid() && m_sinceUsed.elapsed() >= s_idleProbeMs.load();
    m_sinceUsed.start();
    // Inside a transaction nothing is reopened, since the work done so far would be gone without
    // notice. m_recovering stops a callback that uses this connection from starting a second
    // recovery.
    if (!m_wanted || m_inTransaction || m_recovering || (!m_broken && m_lossSeen == lost && !idle))
        return;
    if (!m_broken && answers()) {
        m_lossSeen = lost;
        return;
    }
    m_recovering = true;
    // Clears the flag on each way out, the throw included.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_recovering};
    qCWarning(connectionLog).noquote()
        << "conexão" << m_label << "com" << m_params.firebirdTarget() << "perdida; reabrindo";
    // Ends when open() succeeds, or throws when there is no m_askRetry or it declines.
    for (;;) {
        drop();
        try {
            open();
            break;
        } catch (const Error &error) {
            // Kept for the next call: after the throw below, the connection still counts as wanted
            // and broken, so it tries to reopen at once.
            m_wanted = true;
            m_broken = true;
            qCWarning(connectionLog).noquote()
                << "conexão" << m_label << "não reaberta:" << error.engineText();
            const Error lostLink = Error::linkLost(error);
            if (!m_askRetry || !m_askRetry(lostLink))
                throw lostLink;
        }
    }
    qCWarning(connectionLog).noquote() << "conexão" << m_label << "reaberta";
    if (m_onReconnected)
        m_onReconnected();
}

bool Connection::isOpen() const
{
    if (m_connectionName.isEmpty())
        return false;
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// Moves the connection to another host and database with the same user, password and protocol. A
// closed connection takes the new target but stays closed.
void Connection::repoint(const QString &host, const QString &database)
{
    if (m_inTransaction)
        throw Error(QStringLiteral("Connection %1 cannot move during a transaction").arg(m_label));
    const bool wasOpen = isOpen();
    close();
    m_params.host = host;
    m_params.database = database;
    if (wasOpen)
        open();
}

void Connection::begin()
{
    // Must come before isOpen(): it may replace the link, and that can't be done once the
    // transaction has begun.
    recoverIfLost();
    if (!isOpen())
        throw Error(QStringLiteral("Connection %1 is not open").arg(m_label));
    if (m_inTransaction)
        throw Error(QStringLiteral("Connection %1 is already in a transaction").arg(m_label));
    QSqlDatabase db = sql();
    if (!db.transaction())
        throw Error::fromSql(db.lastError(), QStringLiteral("Could not start a transaction"));
    m_inTransaction = true;
    m_rollbackOnly = false;
    m_afterCommit.clear();
}

// Sets the same state as begin(), so commit() and rollback() end this kind too.
void Connection::beginReadOnly()
{
    recoverIfLost();
    if (!isOpen())
        throw Error(QStringLiteral("Connection %1 is not open").arg(m_label));
    if (m_inTransaction)
        throw Error(QStringLiteral("Connection %1 is already in a transaction").arg(m_label));
    QSqlDatabase db = sql();
    if (isMySql()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("START TRANSACTION READ ONLY")))
            throw Error::fromSql(q.lastError(),
                                 QStringLiteral("Could not start a read-only transaction"));
    } else if (!beginFirebirdReadOnly(db)) {
        throw Error::fromSql(db.lastError(),
                             QStringLiteral("Could not start a read-only transaction"));
    }
    m_inTransaction = true;
    m_rollbackOnly = false;
    m_afterCommit.clear();
}

// Ends the transaction and then runs the held actions in the order they were added. With
// m_rollbackOnly set it rolls back and throws instead, so outer code can't store half of the work.
void Connection::commit()
{
    if (!m_inTransaction)
        throw Error(QStringLiteral("Connection %1 has no transaction to commit").arg(m_label));
    if (m_rollbackOnly) {
        rollback();
        throw Error(QStringLiteral("The transaction was rolled back: an inner unit of work "
                                   "did not complete"));
    }
    QSqlDatabase db = sql();
    if (!db.commit()) {
        // The error is read before the rollback, which could replace lastError().
        const Error error = Error::fromSql(db.lastError(), QStringLiteral("Commit failed"));
        db.rollback();
        m_inTransaction = false;
        m_afterCommit.clear();
        throw error;
    }
    m_inTransaction = false;
    // Taken out first: an action may open a unit of work of its own on this connection.
    const std::vector<std::function<void()>> actions = std::move(m_afterCommit);
    m_afterCommit.clear();
    // The data is already stored here; an exception from an action reaches the caller without
    // undoing it, and the actions after it don't run.
    for (const auto &action : actions)
        action();
}

// Runs the action at once when no transaction is open. In one it waits for commit(), and a
// rollback drops it.
void Connection::afterCommit(std::function<void()> action)
{
    if (m_inTransaction)
        m_afterCommit.push_back(std::move(action));
    else
        action();
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    // The state is cleared before the driver is asked, so even when the rollback fails the object
    // no longer counts as in a transaction.
    m_inTransaction = false;
    m_rollbackOnly = false;
    m_afterCommit.clear();
    QSqlDatabase db = sql();
    if (!db.rollback())
        throw Error::fromSql(db.lastError(), QStringLiteral("Rollback failed"));
}

QSqlDatabase Connection::sql() const
{
    // Before the first open there is no name; the empty handle reports itself as not open, which
    // answers() relies on. The false below keeps Qt from opening the connection by itself.
    if (m_connectionName.isEmpty())
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

} // namespace kd::db
