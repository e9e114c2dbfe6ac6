#pragma once

// Record codes: the counters of c000000 (one row per counter: CODIGO the counter's name,
// TABELA a description, SEQUENCIA the next number to hand out).

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kd::frame {

// Hands out record codes on a connection of its own. Each code is taken in a short
// transaction that increments the counter atomically and commits at once, so that a long
// unit of work on the main connection never holds a counter row against other workstations.
// A lost race with another workstation is retried. Database errors throw kd::db::Error.
// Not shared between threads: each thread makes its own Codifica.
class Codifica
{
public:
    // Opens the dedicated connection to the database of params.
    explicit Codifica(const db::ConnectionParams &params);
    ~Codifica();
    Codifica(const Codifica &) = delete;
    Codifica &operator=(const Codifica &) = delete;

    // The next code of counter tabela, zero-filled to six digits (longer numbers keep all
    // their digits). A missing counter row is created with "Criado Automaticamente" and
    // hands out 1; a SEQUENCIA of 0, empty or negative counts as 1.
    QString codifica(const QString &tabela);
    // count codes of counter tabela in a row, taken in one step: a save of many rows does not
    // commit a counter transaction for each.
    QStringList codificaVarios(const QString &tabela, int count);

    // Gives codigo back to counter tabela, but only while the counter still stands right
    // after it (nobody took a code since); otherwise the number is simply not used.
    // Answers whether the counter went back.
    bool devolve(const QString &tabela, const QString &codigo);

    // Follows the main connection to another host and database (branch switch).
    void repoint(const QString &host, const QString &database);

    db::Connection &connection() { return *m_connection; }

    // Attempts made before a conflict with concurrent writers is reported.
    static constexpr int kMaxAttempts = 1000;

private:
    qint64 takeNext(const QString &tabela, int count);

    std::unique_ptr<db::Connection> m_connection;
};

// n as a code: left-filled with "0" to six digits, longer numbers unchanged.
QString codeText(qint64 n);

// For writers that keep the codes they were given (an import, a transfer): leaves counter
// tabela past the highest all-digit CODIGO of table, inside the caller's unit of work on
// connection, so that the next code handed out is free. A counter already past stays; a
// missing one is created. table is one of the catalogue's names, never input. Database
// errors throw kd::db::Error.
void passCounterOverCodes(db::Connection &connection, const QString &tabela, const QString &table);

} // namespace kd::frame
