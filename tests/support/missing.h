#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>

// A test that cannot run because a server or a tool is missing (the tests' Firebird server,
// MariaDB, isql-fb, zbarimg, python3-xmlschema…): on a developer's machine it is skipped with
// the reason; under CI=true (which scripts/test sets) it fails, naming what is missing, so
// that a run that says "passed" ran every test it holds. Like GTEST_SKIP it returns from the
// function it is written in (a fixture's SetUp stops the test there):
//
//     if (!server)
//         KARDOMIR_MISSING(reason);
namespace kd::testing {

inline bool missingFails()
{
    const char *ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

inline std::string missingText(const QString &what)
{
    return what.toStdString();
}
inline std::string missingText(const std::string &what)
{
    return what;
}
inline std::string missingText(const char *what)
{
    return what;
}

} // namespace kd::testing

#define KARDOMIR_MISSING(what) \
    switch (0) \
    case 0: \
    default: \
        if (!::kd::testing::missingFails()) \
            GTEST_SKIP() << ::kd::testing::missingText(what); \
        else \
            GTEST_FAIL() << "missing under CI=true: " << ::kd::testing::missingText(what)
