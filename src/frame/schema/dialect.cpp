/*
 * Wraps a name in backticks for MariaDB and in double quotes for Firebird.
 */
#include "frame/schema/dialect.h"

namespace kd::schema {

QString quoted(const QString &name, Dialect dialect)
{
    if (dialect == Dialect::MariaDb)
        return QLatin1Char('`') + name + QLatin1Char('`');
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace kd::schema
