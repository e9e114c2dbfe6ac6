#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

namespace kd::db {

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    if (!m_connection.inTransaction()) {
        m_connection.begin();
        m_outer = true;
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (!m_outer) {
        m_connection.setRollbackOnly();
        return;
    }
    try {
        m_connection.rollback();
    } catch (const Error &) {
        // A destructor must not throw; the engine drops the work when the link goes anyway.
    }
}

void Transaction::commit()
{
    if (m_done)
        throw Error(QStringLiteral("The unit of work was already finished"));
    m_done = true;
    if (m_outer)
        m_connection.commit();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_outer)
        m_connection.rollback();
    else
        m_connection.setRollbackOnly();
}

ReadScope::ReadScope(Connection &connection)
    : m_connection(connection)
{
    if (!connection.inTransaction()) {
        connection.beginReadOnly();
        m_own = true;
    }
}

ReadScope::~ReadScope()
{
    if (!m_own || !m_connection.inTransaction())
        return;
    try {
        m_connection.rollback();
    } catch (const Error &) {
        // Nothing was written; the engine drops the transaction when the link goes anyway.
    }
}

} // namespace kd::db
