/*
 * Passes an activity entry to the access control's log and, on a database error, logs that error's
 * text once.
 */
#include "frame/userlog.h"

#include "platform/access/accesscontrol.h"
#include "platform/db/error.h"

namespace kd::frame {

UserLog::UserLog(access::AccessControl &access)
    : m_access(access)
{
}

void UserLog::logUC(const QString &xmsg, int xnivel)
{
    try {
        m_access.log(xmsg, xnivel);
    } catch (const db::Error &error) {
        m_access.log(error.text(), 3);
    }
}

} // namespace kd::frame
