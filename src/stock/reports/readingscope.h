#pragma once

// The reports' reads: a transaction of their own on the shared connection, begun when none
// is open and always rolled back, never committed. Inside a caller's open unit of work the
// scope only reads there and leaves that work as it found it.

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock::reports {

class ReadingScope
{
public:
    explicit ReadingScope(db::Connection &connection);
    ~ReadingScope();
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;

private:
    db::Connection &m_connection;
    bool m_own = false;
};

} // namespace kd::stock::reports
