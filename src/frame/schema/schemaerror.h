#pragma once

#include "platform/error/error.h"

#include <QString>

namespace kd::schema {

// A statement of the schema update (or the reading of the structure) failed. what() and
// text() hold the driver's text followed by the statement; statement() the statement alone.
class SchemaError : public kd::Error
{
public:
    SchemaError(const QString &driverText, const QString &statement);

    QString driverText() const { return m_driverText; }
    QString statement() const { return m_statement; }

private:
    QString m_driverText;
    QString m_statement;
};

} // namespace kd::schema
