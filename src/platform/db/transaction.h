#pragma once

namespace kd::db {

class Connection;

// One unit of work on a connection. The outermost Transaction begins and commits once;
// leaving its scope uncommitted rolls everything back. A Transaction made while the
// connection is already in one joins it: its commit() only marks its part as done, and
// leaving its scope uncommitted dooms the outer one, whose commit() then rolls back and
// throws instead of committing half the work.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isOuter() const { return m_outer; }

private:
    Connection &m_connection;
    bool m_outer = false;
    bool m_done = false;
};

// A reading unit of work: begun READ ONLY when none is open (Connection::beginReadOnly) and
// ended with its scope, so a write in it fails; inside a caller's open unit of work it only
// reads there and leaves that work as it found it (a Transaction would mark it
// rollback-only).
class ReadScope
{
public:
    explicit ReadScope(Connection &connection);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    Connection &m_connection;
    bool m_own = false;
};

} // namespace kd::db
