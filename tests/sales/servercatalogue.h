#pragma once

// The catalogue on the test Firebird server, for the tests that start terminals as processes.

#include "frame/schema/schemaupdate.h"
#include "support/testdatabase.h"

#include <memory>

namespace kd::testing {

// The schema updated on a fresh copy; null (with the reason) when the server does not run.
inline std::unique_ptr<ServerTestDatabase> serverCatalogue(QString *reason)
{
    return ServerTestDatabase::create(reason, QStringLiteral("catalogue"), [](db::Connection &c) {
        schema::updateSchema(c, {}, schema::ReferenceLists::Left);
    });
}

} // namespace kd::testing
