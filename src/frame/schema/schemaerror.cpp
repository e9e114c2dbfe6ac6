/*
 * Composes the message of a failed schema statement for the base class and keeps both parts
 * separately.
 */
#include "frame/schema/schemaerror.h"

namespace kd::schema {

namespace {

QString compose(const QString &driverText, const QString &statement)
{
    // Without a statement, no trailing line break.
    if (statement.isEmpty())
        return driverText;
    return driverText + QLatin1Char('\n') + statement;
}

} // namespace

SchemaError::SchemaError(const QString &driverText, const QString &statement)
    : kd::Error(compose(driverText, statement))
    , m_driverText(driverText)
    , m_statement(statement)
{
}

} // namespace kd::schema
