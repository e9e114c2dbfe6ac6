#pragma once

#include <QString>

namespace kd::access {
class AccessControl;
} // namespace kd::access

namespace kd::frame {

// The user activity log (UCLog) that windows write after they change data: kind 0 a
// report preview, 1 an inclusion, 2 a change, 3 a deletion. The row joins the caller's
// open transaction on the main connection and is durable with its commit.
class UserLog
{
public:
    explicit UserLog(access::AccessControl &access);

    // An error of the insert is logged instead, as kind 3 with its text; a second error
    // goes to the caller as kd::db::Error.
    void logUC(const QString &xmsg, int xnivel);

private:
    access::AccessControl &m_access;
};

} // namespace kd::frame
