#pragma once

#include <QSqlDatabase>

namespace kd::db {

// A unit of work straight on a Qt handle, for the code that works below Connection (the schema
// update and its seeds run on the QSqlDatabase they are given). It begins at once; leaving its
// scope uncommitted rolls back. Beginning and committing throw Error with the driver's text as
// it stands; a commit that fails rolls back before it throws.
class HandleTransaction
{
public:
    explicit HandleTransaction(QSqlDatabase db);
    ~HandleTransaction();
    HandleTransaction(const HandleTransaction &) = delete;
    HandleTransaction &operator=(const HandleTransaction &) = delete;

    void commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace kd::db
