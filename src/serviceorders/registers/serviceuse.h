#pragma once

// Whether a service or a service group is still named elsewhere, so that a register does not
// delete a row other records rely on. Database errors throw kd::db::Error.

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

class ServiceUse
{
public:
    explicit ServiceUse(db::Connection &connection)
        : m_connection(connection)
    {
    }

    // A service of an OS (c000053) or of an appointment (AGENDA).
    bool serviceInUse(const QString &code) const;
    // A group that services belong to.
    bool groupInUse(const QString &code) const;

    static QString inUseText() { return QStringLiteral("Registro em uso! Impossível excluir."); }

private:
    db::Connection &m_connection;
};

} // namespace kd::serviceorders
