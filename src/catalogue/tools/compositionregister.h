#pragma once

// The writes of the composition window that are more than a row: a recipe deleted with its
// items. Runs in a kd::db::Transaction (joining the caller's unit of work when one is open);
// database failures throw kd::db::Error with nothing deleted.

#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class CompositionRegister
{
public:
    explicit CompositionRegister(db::Connection &connection);

    // The recipe (c000024) and its items (c000027); `log` writes the user-log entry in the
    // same unit of work.
    void deleteRecipe(const QString &recipe, const std::function<void()> &log);

private:
    db::Connection &m_connection;
};

} // namespace kd::catalogue
