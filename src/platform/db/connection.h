#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <vector>

namespace kd::db {

class Error;

// Where and how to reach a database. protocol "mysql" selects MariaDB; anything else is
// Firebird. For Firebird an empty host means the embedded engine in this process (database
// is then a file path); otherwise host[/port]:database against a server.
struct ConnectionParams
{
    QString protocol;
    QString host;
    QString database;
    QString user;
    QString password;
    int port = 0;

    bool isMySql() const;
    // The database as the Firebird client API takes it: "path" or "host[/port]:path".
    QString firebirdTarget() const;
};

// A named connection owning one QSqlDatabase under a unique name. Writes run inside explicit
// transactions (begin/commit/rollback, or the Transaction object); a statement run with no
// transaction open commits by itself. Text travels as UTF-8 on both engines.
// open(), begin(), commit() and rollback() throw Error with the driver's text.
class Connection
{
public:
    explicit Connection(const QString &label = QStringLiteral("connection"));
    Connection(const QString &label, const ConnectionParams &params);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &label() const { return m_label; }
    const ConnectionParams &params() const { return m_params; }
    // Takes effect at the next open().
    void setParams(const ConnectionParams &params);

    void open();
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;

    // A link to the server that broke (the server restarted, the network dropped): every
    // connection of the process hears of it (noteLinkLost, called where a driver error shows
    // it) and, at its next unit of work or statement outside one, asks the server whether its
    // own link still answers; one that does not is opened again, and onReconnected runs.
    // While the server does not answer, askRetry (when set) is asked whether to try again;
    // otherwise, or when it answers no, the lost-connection error is thrown and the next
    // action tries anew. Inside a transaction nothing is done: the work fails and rolls back.
    // A connection left unused for a while (idleProbeMs, 2 s unless set) also asks its server
    // before its next work: a server restarted meanwhile costs the clerk nothing.
    static void noteLinkLost();
    static void setIdleProbeMs(int ms);
    void recoverIfLost();
    void setOnReconnected(std::function<void()> action) { m_onReconnected = std::move(action); }
    void setAskRetry(std::function<bool(const Error &)> ask) { m_askRetry = std::move(ask); }

    // Moves the connection to another host and database (branch switch), keeping protocol,
    // user and password; reopens it when it was open. Refused inside a transaction.
    void repoint(const QString &host, const QString &database);

    bool isFirebird() const { return !m_params.isMySql(); }
    bool isMySql() const { return m_params.isMySql(); }

    void begin();
    // A transaction that only reads: READ ONLY on both engines (a snapshot, as begin()'s);
    // a write in it fails. End it with rollback() (or commit(), the same for it).
    void beginReadOnly();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // An inner unit of work failed: the open transaction may only be rolled back.
    void setRollbackOnly() { m_rollbackOnly = m_inTransaction; }
    bool isRollbackOnly() const { return m_rollbackOnly; }
    // What to tell others once the work is stored (audit rows, phone book, printouts): run at
    // once with no transaction open, else when the outermost transaction commits, and dropped
    // when it rolls back. Actions report their own failures and must not throw: the commit
    // they follow stands whatever they meet.
    void afterCommit(std::function<void()> action);

    // The columns (names and types, no values) of a query that ran on this connection and
    // stands on a row (else of its own record()). On Firebird the driver asks the catalogue once per decimal column at each
    // record() call, several times the cost of a key look-up: the description is kept per
    // statement text while the connection stays open, and taken again when the row shows
    // another number of columns (a table altered meanwhile).
    QSqlRecord describe(const QSqlQuery &query);

    // The Qt handle, for QSqlQuery; invalid before the first open().
    QSqlDatabase sql() const;
    const QString &connectionName() const { return m_connectionName; }

private:
    void ensureDriver();
    void drop();
    bool answers();

    QString m_label;
    QString m_connectionName;
    QString m_driverName;
    ConnectionParams m_params;
    bool m_inTransaction = false;
    bool m_rollbackOnly = false;
    std::vector<std::function<void()>> m_afterCommit;
    // Opened by its owner (and not closed since): the one a lost link reopens.
    bool m_wanted = false;
    // Reopening failed: the next action tries again whatever the others heard.
    bool m_broken = false;
    int m_lossSeen = 0;
    bool m_recovering = false;
    QElapsedTimer m_sinceUsed;
    std::function<void()> m_onReconnected;
    std::function<bool(const Error &)> m_askRetry;
    QHash<QString, QSqlRecord> m_described;
};

} // namespace kd::db
