#pragma once

#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::access {

// The tables of the access control, created when missing on Firebird and on MariaDB:
// UCTabUsers, UCTabRights, UCTabRightsEX, UCTabUsersLogged and UCLog. Columns this
// version added to an existing table are added too; nothing is dropped. The names are
// always written in this case, since MariaDB on Linux tells table names by case.
class AccessTables
{
public:
    // Returns the statements it ran (none on an up-to-date database). Throws db::Error.
    static QStringList ensure(db::Connection &connection);
};

} // namespace kd::access
