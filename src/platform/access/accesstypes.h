#pragma once

#include "platform/access/passwordhash.h"
#include "platform/net/smtpclient.h"

#include "platform/error/error.h"

#include <QString>

#include <functional>

namespace kd::access {

// A refusal of the access-control layer with a Portuguese text the window shows as it is
// (duplicate log-in, empty name...). Database failures stay kd::db::Error.
class AccessError : public kd::Error
{
public:
    using kd::Error::Error;
};

// One user of UCTabUsers. level is kept in the column UCLevel (4 the highest).
struct UserRecord
{
    int id = 0;
    QString name;
    QString login;
    QString email;
    bool privileged = false;
    int level = 0;
    bool inactive = false;
    // The next log-in must set a new password (UCPASSEXPIRED).
    bool passwordExpired = false;
    // Logs in at the checkouts too (UCOperadorPDV): only then the reversible copy of the
    // password that the checkouts' load carries is kept.
    bool checkoutOperator = false;
};

// One right of the rights tree: an action of the main window keyed by its component name.
struct RightAction
{
    QString name;
    QString caption;
    QString category;
};

// Installation settings of the access control. The initial administrator's password and
// e-mail are settings with the shipped defaults; the mail account is the system's.
struct AccessSettings
{
    QString applicationId = QStringLiteral("Lumbra");
    QString initialLogin = QStringLiteral("admin");
    QString initialPassword = QStringLiteral("123456");
    QString initialEmail;
    int hashIterations = PasswordHash::kDefaultIterations;
    // How long a mailed reset code stays good.
    int resetCodeMinutes = 30;
    // Empty: this computer's host name.
    QString machineName;
    // Port 587 with STARTTLS: the account's password never travels in clear.
    net::SmtpSettings smtp = [] {
        net::SmtpSettings s;
        s.port = 587;
        s.security = net::SmtpSecurity::StartTls;
        return s;
    }();
    QString mailSender;
    // The reversible copy of a password that outside programs check (the checkouts'
    // operators), stored in UCPasswordCript whenever a checkout operator's password is set;
    // empty: none is kept.
    std::function<QString(const QString &password)> outsideCopy;
};

} // namespace kd::access
