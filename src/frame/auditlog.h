#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

// The audit table c000101: one row per change a window makes (who, which area, which
// record, what was done). Rows are written through the second connection and committed
// there at once, so they stay whatever the caller's unit of work on the main connection
// does. Database errors throw kd::db::Error to the caller; nothing is retried.
class AuditLog
{
public:
    explicit AuditLog(db::Connection &connection);

    // codregistro and funcao are cut to 10 characters, historico to 80; tabela is stored
    // as given. DATA is today's date, HORA the time of day "hh:mm:ss".
    void log(const QString &codusuario, const QString &tabela, const QString &historico,
             const QString &funcao, const QString &codregistro);

private:
    db::Connection &m_connection;
};

} // namespace kd::frame
