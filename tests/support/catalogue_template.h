#pragma once

// A fresh embedded database holding the whole catalogue: every table with its keys and
// indexes, the stock-balance triggers and the seed rows, but not the code lists a shop starts
// with (CST, CSOSN, CFOP, payment forms): each test brings the rows it is about. Copied from
// the template "catalogue", built once per build of the tests. Programs that use it link
// frame_schema.

#include "frame/schema/schemaupdate.h"
#include "support/testdatabase.h"

namespace kd::testing {

inline TestDatabase catalogueDatabase()
{
    return TestDatabase::fromTemplate(QStringLiteral("catalogue"), [](db::Connection &c) {
        schema::updateSchema(c, {}, schema::ReferenceLists::Left);
    });
}

} // namespace kd::testing
