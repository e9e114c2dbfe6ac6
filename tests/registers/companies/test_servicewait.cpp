/*
 * Checks how waitForServiceEnd follows a running service to its end, and what
 * DatabaseCopy::restore does without a backup file. The wait gets its output, running state, clock
 * and pause from four functions of a scripted FakeService, so these tests spend no real time
 * waiting. Each test sets up the script, runs the wait with a limit, then looks at what was read
 * and whether the end was seen.
 */
#include "registers/companies/servicewait.h"

#include "support/testdatabase.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "registers/companies/databasecopy.h"

#include <QByteArrayList>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <deque>

namespace {

using namespace std::chrono_literals;
using kd::companies::detail::ServiceReading;
using kd::companies::detail::waitForServiceEnd;

// A service that gives its output read by read ("" = nothing for now) and keeps running for
// some polls after its last line, as the engine does while it finishes its last step. Its
// time is its own: a read takes readDelay, a pause between polls 10 ms.
struct FakeService
{
    std::deque<QByteArray> output;
    int pollsAfterOutput = 0;
    std::chrono::milliseconds readDelay = 0ms;
    bool failsAfterEnd = false;

    bool ended = false;
    QByteArrayList read;
    std::chrono::steady_clock::time_point clock;

    // The four functions capture this, so the FakeService must outlive the reading. They share one
    // state: the running check sets ended, which the next read looks at, and both the read and the
    // pause move the clock.
    ServiceReading reading()
    {
        return {[this] {
                    // The failure shows only in a read made after the running check has returned
                    // false, so a wait that stops at that answer would miss it.
                    if (ended && failsAfterEnd)
                        throw kd::db::Error(QStringLiteral("gbak: ERROR: the restore failed"));
                    clock += readDelay;
                    if (output.empty())
                        return QByteArray();
                    const QByteArray line = output.front();
                    output.pop_front();
                    if (!line.isEmpty())
                        read << line;
                    return line;
                },
                [this] {
                    // Unread output counts as still running, so the countdown starts only once the
                    // queue is empty.
                    if (!output.empty())
                        return true;
                    if (pollsAfterOutput > 0) {
                        --pollsAfterOutput;
                        return true;
                    }
                    ended = true;
                    return false;
                },
                [this] { return clock; }, [this] { clock += 10ms; }};
    }
};

TEST(ServiceWaitTest, ReturnsOnlyOnceTheServiceHasFinishedAfterItsLastLine)
{
    FakeService service;
    service.output = {"gbak:adjusting the ONLINE and FORCED WRITES flags"};
    service.pollsAfterOutput = 3;

    waitForServiceEnd(service.reading(), 1s);

    EXPECT_TRUE(service.ended);
}

TEST(ServiceWaitTest, OutputAfterAPauseIsReadToo)
{
    FakeService service;
    // The two empty reads stand between lines; a wait that took the first as the end would lose
    // "gbak:finishing".
    service.output = {"gbak:restoring domain", "", "", "gbak:finishing"};

    waitForServiceEnd(service.reading(), 1s);

    EXPECT_EQ(service.read, (QByteArrayList{"gbak:restoring domain", "gbak:finishing"}));
    EXPECT_TRUE(service.ended);
}

TEST(ServiceWaitTest, TheErrorTheServiceEndedWithIsThrown)
{
    FakeService service;
    service.output = {"gbak:restoring domain"};
    service.failsAfterEnd = true;

    EXPECT_THROW(waitForServiceEnd(service.reading(), 1s), kd::db::Error);
}

TEST(ServiceWaitTest, AServiceThatNeverEndsIsAnError)
{
    FakeService service;
    service.output = {"gbak:adjusting the ONLINE and FORCED WRITES flags"};
    service.pollsAfterOutput = INT_MAX;

    try {
        // At 10 ms a pause, the fake clock passes 50 ms after about five pauses, long before the
        // INT_MAX polls run out.
        waitForServiceEnd(service.reading(), 50ms);
        FAIL() << "no error";
    } catch (const kd::db::Error &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("não terminou")))
            << error.text().toStdString();
    }
    // The wait gave up by its limit, not because the service stopped.
    EXPECT_FALSE(service.ended);
}

TEST(ServiceWaitTest, TheLimitCountsFromTheLastLineNotFromTheStart)
{
    // Fifteen lines 40 ms apart: 600 ms in all, never 300 ms without a line.
    FakeService service;
    for (int i = 0; i < 15; ++i)
        service.output.push_back("gbak:writing data");
    // The delay applies to empty reads as well, so the clock also moves once the lines are used
    // up.
    service.readDelay = 40ms;

    EXPECT_NO_THROW(waitForServiceEnd(service.reading(), 300ms));
    EXPECT_TRUE(service.ended);
}

TEST(DatabaseCopyTest, ARestoreFromAMissingBackupThrowsTheEnginesError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("COPY.fdb"));

    EXPECT_THROW(
        kd::companies::DatabaseCopy::restore(kd::testing::TestDatabase::embeddedParams(target),
                                             dir.filePath(QStringLiteral("MISSING.fbk")), target),
        kd::db::Error);
    // A failed restore must leave no target file behind.
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
