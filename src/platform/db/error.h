#pragma once

#include "platform/error/error.h"

#include <QString>

#include <exception>

class QSqlError;

namespace kd::db {

// A failure of the database layer. What text() says is meant for the clerk: an error the
// engine described carries a Portuguese sentence (userMessage), its own words being kept in
// engineText() for the log and for the checks that read them. isUpdateConflict() tells a lost race on a row (Firebird update conflict,
// deadlock or lock conflict; MariaDB deadlock or lock-wait timeout), which callers may retry.
class Error : public kd::Error
{
public:
    explicit Error(const QString &text, const QString &nativeCode = {});

    // Builds an error from a driver error: the text a clerk reads, with the engine's own
    // (context, for instance the statement, first) in engineText().
    static Error fromSql(const QSqlError &error, const QString &context = {});
    // The error of a connection that could not be opened: a server out of reach is said to
    // be so, not a link lost.
    static Error fromConnect(const QSqlError &error);

    QString nativeCode() const { return m_nativeCode; }
    // The engine's words; for an error of ours, its text.
    QString engineText() const { return m_engineText.isEmpty() ? text() : m_engineText; }
    bool isUpdateConflict() const;
    // The link to the server broke (server restarted or stopped, network dropped): what was
    // in flight is not stored, and the connection is opened again at the next action.
    bool isConnectionLost() const { return m_linkLost; }
    // The error of a connection whose link could not be brought back: the clerk's sentence of
    // a lost connection, the cause's words kept for the log.
    static Error linkLost(const Error &cause);
    // "A conexão com o servidor do banco de dados foi perdida. A operação não foi gravada."
    static QString linkLostText();

private:
    QString m_nativeCode;
    QString m_engineText;
    bool m_linkLost = false;
};

// Thrown by a before-post or before-delete hook to stop the operation without a message;
// the dataset keeps its state and its edit buffer. No kd::Error: it is a silent stop, never
// a text to show.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

// True when the driver text or code shows a conflict with a concurrent writer.
bool isUpdateConflict(const QString &text, const QString &nativeCode);
// True when the driver text or code shows that the link to the server broke: Firebird's
// network errors (lost connection, reading or writing the connection failed, network
// request not completed, connection shut down), MariaDB's 2006 "server has gone away", 2013
// and 2055 "lost connection".
bool isConnectionLost(const QString &text, const QString &nativeCode);

// What a clerk is told of a database failure: for the situations the engines describe in
// their own words (database file held by another program, server out of reach, log-in of the
// database refused, a row held or changed by another workstation, a constraint) a Portuguese
// sentence that says what happened and what to do, the engine's text going to the log
// (category "kardomir.db.engine") alone; any other text as it stands (our own messages are
// Portuguese already).
QString userMessage(const QString &text, const QString &nativeCode = {});
// userMessage of a text known to be the engine's: one the list does not know becomes a
// Portuguese sentence with the engine's code, its words going to the log alone.
QString engineMessage(const QString &engineText, const QString &nativeCode = {});

} // namespace kd::db
