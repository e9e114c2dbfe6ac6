#include "stock/reports/readingscope.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

namespace kd::stock::reports {

ReadingScope::ReadingScope(db::Connection &connection)
    : m_connection(connection)
{
    if (!m_connection.inTransaction()) {
        m_connection.begin();
        m_own = true;
    }
}

ReadingScope::~ReadingScope()
{
    if (!m_own)
        return;
    try {
        m_connection.rollback();
    } catch (const db::Error &) {
        // Nothing was written: a lost connection leaves nothing to undo.
    }
}

} // namespace kd::stock::reports
