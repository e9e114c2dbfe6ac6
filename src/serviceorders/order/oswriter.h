#pragma once

// Writes a service order's working set in one unit of work: the c000051 row by CODIGO, its
// services (c000053) as they stand, and its product lines: each new line a kind-9 movement
// through stock::Ledger (CODNOTA the order's code, CODCLIENTE its customer), its serial sold
// by a conditional update and its cell lowered; each removed line reversed (serial released,
// cell raised, movement deleted). A serial that another order or sale took meanwhile refuses
// the whole write (SerialTaken) and nothing is written.
//
// Alone, write() is a unit of work of its own, retried on a lost race; inside a caller's
// transaction on the same connection (a closing, the planner) it joins it and the caller
// commits. Database errors throw kd::db::Error.

#include "platform/error/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

class OsWorkingSet;

class SerialTaken : public Error
{
public:
    SerialTaken(const QString &product, const QString &serial);
};

class OsWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    // Called after each step ("os", "services", "products") inside the unit of work.
    using StepHook = std::function<void(const QString &step)>;

    OsWriter(db::Connection &connection, CodeSource codes);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // The whole set in one unit of work, committed (alone) or joined (inside a caller's).
    // Alone, the set is marked written after the commit; joined, the caller marks it with
    // the codes answered (the new lines' movements) once its own unit has committed.
    QStringList write(OsWorkingSet &set);
    // The same, run under stock::retryOnConflict: for a save that is not part of another.
    void save(OsWorkingSet &set);

    static QString takenText(const QString &serial)
    {
        return QStringLiteral("O serial %1 já foi vendido! Nada foi gravado.").arg(serial);
    }

private:
    QStringList writeRows(const OsWorkingSet &set);
    void step(const QString &name)
    {
        if (m_hook)
            m_hook(name);
    }

    db::Connection &m_connection;
    CodeSource m_codes;
    StepHook m_hook;
};

} // namespace kd::serviceorders
