#pragma once

#include <gtest/gtest.h>

#include <QString>

// The engine of the main database a test executable runs on: Firebird, or a MariaDB server
// when the environment says KARDOMIR_TEST_ENGINE=mariadb (the "_mariadb" CTest entries run
// the same executable so). The workstation fixture and the server databases follow it.
namespace kd::testing {

enum class Engine { Firebird, MariaDb };

Engine testEngine();
inline bool onMariaDb()
{
    return testEngine() == Engine::MariaDb;
}

} // namespace kd::testing

// A test that needs Firebird itself (the embedded engine, gfix, the native row reader, record
// versions) says what, and is skipped on the MariaDB pass; it stays a test of one engine.
// Like GTEST_SKIP it returns from the function it is written in.
#define KARDOMIR_NEEDS_FIREBIRD(what) \
    if (::kd::testing::onMariaDb()) \
    GTEST_SKIP() << "needs Firebird itself: " << (what)
