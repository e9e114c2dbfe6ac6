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

// How the test ends: a skip, or under CI=true a fatal failure.
inline ::testing::TestPartResult::Type missingResult()
{
    return missingFails() ? ::testing::TestPartResult::kFatalFailure
                          : ::testing::TestPartResult::kSkip;
}

inline std::string missingText(const QString &what)
{
    return (missingFails() ? "missing under CI=true: " : "") + what.toStdString();
}
inline std::string missingText(const std::string &what)
{
    return missingText(QString::fromStdString(what));
}
inline std::string missingText(const char *what)
{
    return missingText(QString::fromUtf8(what));
}

} // namespace kd::testing

// As GTEST_SKIP and GTEST_FAIL are made, one statement whichever it is.
#define KARDOMIR_MISSING(what) \
    return ::testing::internal::AssertHelper(::kd::testing::missingResult(), __FILE__, __LINE__, \
                                             "") \
           = ::testing::Message() << ::kd::testing::missingText(what)
