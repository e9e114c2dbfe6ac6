/*
 * Prepares the surroundings of the device tests. Before the first test it empties a home directory
 * for the run and points CUPS at an address meant to have no printers. A test that needs queues
 * calls devicesCups, which starts one private server on first use and shares it afterwards. The
 * other helpers supply scratch directories, expected jobs and a place to keep output.
 */
#include "deviceenv.h"

#include <QDir>
#include <QFile>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

namespace {

QString scratchRoot()
{
    const QByteArray tmp = qgetenv("KARDOMIR_TEST_TMP");
    return (tmp.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(tmp))
           + QStringLiteral("/devices");
}

// The tried flag is separate from cups so that a failed start is not repeated: later callers get
// null and the same reason.
struct CupsHolder
{
    std::unique_ptr<PrivateCups> cups;
    QString reason;
    bool tried = false;
};

CupsHolder &holder()
{
    static CupsHolder h;
    return h;
}

// Before any test: the run's own settings file, and no CUPS but ours.
struct DevicesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        const QString home = scratchRoot() + QStringLiteral("/home");
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        qputenv("KARDOMIR_HOME", home.toLocal8Bit());
        useServerWithoutPrinters();
    }
};

[[maybe_unused]] const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new DevicesEnvironment);

} // namespace

PrivateCups *devicesCups(QString *reason)
{
    CupsHolder &h = holder();
    if (!h.tried) {
        h.tried = true;
        auto cups = std::make_unique<PrivateCups>();
        if (cups->start(scratchRoot() + QStringLiteral("/cups"), &h.reason))
            h.cups = std::move(cups);
    }
    // Done on every call, since a test in between may have switched to the server without
    // printers.
    if (h.cups)
        usePrivateServer();
    *reason = h.reason;
    return h.cups.get();
}

void useServerWithoutPrinters()
{
    qputenv("CUPS_SERVER", "127.0.0.1:1");
    cupsSetServer("127.0.0.1:1");
}

void usePrivateServer()
{
    if (!holder().cups)
        return;
    const QByteArray server = holder().cups->server().toLatin1();
    qputenv("CUPS_SERVER", server);
    cupsSetServer(server.constData());
}

QString devicesScratch(const QString &name)
{
    const QString dir = scratchRoot() + QLatin1Char('/') + name;
    // Asking again for the same name wipes what was there.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

QByteArray goldenJob(const QString &file)
{
    QFile f(QStringLiteral(KARDOMIR_FIXTURES "/devices/labels/") + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void keepArtifact(const QString &file, const QByteArray &bytes)
{
    // Null outside a running test, so call this only from within one.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                   + QString::fromLatin1(info->name());
    // Parameterised test names contain slashes, which would otherwise make nested directories.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + name;
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace kd::testing
