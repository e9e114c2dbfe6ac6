#include "platform/db/handletransaction.h"

#include "platform/db/error.h"

#include <QSqlError>

namespace kd::db {

HandleTransaction::HandleTransaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw Error(m_db.lastError().text());
}

HandleTransaction::~HandleTransaction()
{
    // A destructor must not throw; the engine drops the work when the link goes anyway.
    if (!m_done)
        m_db.rollback();
}

void HandleTransaction::commit()
{
    if (m_done)
        throw Error(QStringLiteral("The unit of work was already finished"));
    m_done = true;
    if (!m_db.commit()) {
        const Error error(m_db.lastError().text());
        m_db.rollback();
        throw error;
    }
}

void HandleTransaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    m_db.rollback();
}

} // namespace kd::db
