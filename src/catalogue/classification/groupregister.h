#pragma once

// The writes of the group register that are more than a row: the size order of a subgroup
// and the deletions that take a group's or a subgroup's children along. Each runs in a
// kd::db::Transaction (joining the caller's unit of work when one is open); database
// failures throw kd::db::Error.

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class GroupRegister
{
public:
    explicit GroupRegister(db::Connection &connection);

    // ORDEM = 1, 2, 3 ... over the subgroup's sizes in the order of their CODIGO.
    void renumberSizes(const QString &subgroup);
    // The group with its subgroups and their size lists; products keep their codes.
    void deleteGroup(const QString &group);
    // The subgroup with its size list.
    void deleteSubgroup(const QString &subgroup);
    void deleteSize(const QString &size);

private:
    db::Connection &m_connection;
};

} // namespace kd::catalogue
