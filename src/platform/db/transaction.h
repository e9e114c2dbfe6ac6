#pragma once

#include <optional>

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

// A reading unit of work: begun when none is open and rolled back at its end, never
// committed; inside a caller's open unit of work it only reads there and leaves that work as
// it found it (a Transaction would mark it rollback-only).
class ReadScope
{
public:
    explicit ReadScope(Connection &connection);
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    std::optional<Transaction> m_own;
};

} // namespace kd::db
