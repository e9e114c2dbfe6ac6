/*
 * Counts the rows that name a service or a group, with the code as a bound value; any count above
 * zero means in use.
 */
#include "serviceorders/registers/serviceuse.h"

#include "platform/db/query.h"

namespace kd::serviceorders {

bool ServiceUse::serviceInUse(const QString &code) const
{
    // Orders are asked first; one hit there spares the second query on the appointments.
    if (db::scalar(m_connection,
                   QStringLiteral("select count(*) from c000053 where codservico = ?"), {code})
            .toInt()
        > 0)
        return true;
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from agenda where codserv = ?"), {code})
               .toInt()
           > 0;
}

bool ServiceUse::groupInUse(const QString &code) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from c000011 where codgrupo = ?"), {code})
               .toInt()
           > 0;
}

} // namespace kd::serviceorders
