#include "frame/schema/schemaerror.h"

namespace kd::schema {

namespace {

QString compose(const QString &driverText, const QString &statement)
{
    if (statement.isEmpty())
        return driverText;
    return driverText + QLatin1Char('\n') + statement;
}

} // namespace

SchemaError::SchemaError(const QString &driverText, const QString &statement)
    : std::runtime_error(compose(driverText, statement).toStdString())
    , m_text(compose(driverText, statement))
    , m_driverText(driverText)
    , m_statement(statement)
{
}

} // namespace kd::schema
