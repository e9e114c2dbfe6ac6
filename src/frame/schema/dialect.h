#pragma once

#include <QString>

namespace kd::schema {

// The two engines the main database may run on.
enum class Dialect {
    Firebird,
    MariaDb,
};

// An identifier quoted for the engine (names are upper case, so quoting does not change them).
QString quoted(const QString &name, Dialect dialect);

} // namespace kd::schema
