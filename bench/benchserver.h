#pragma once

// A Firebird server of the bench's own: scripts/services started on a scratch folder that the
// bench alone uses, stopped and removed when the bench ends. Another bench, a second run or
// scripts/test beside it have servers of their own, so none stops the server another reads.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace kd::bench {

class PrivateServer
{
public:
    PrivateServer()
        : m_folder(QDir::tempPath() + QStringLiteral("/kfb.XXXXXX"))
    {
        if (!m_folder.isValid()) {
            std::fprintf(stderr, "no scratch folder for the server\n");
            return;
        }
        // The tests' fixtures read the server's address under this folder.
        qputenv("KARDOMIR_TEST_SERVICES", m_folder.path().toLocal8Bit());
        m_running = services("start");
        if (!m_running)
            std::fprintf(stderr, "the bench's own Firebird server did not start\n");
    }
    ~PrivateServer()
    {
        if (m_running)
            services("stop");
    }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool running() const { return m_running; }

private:
    bool services(const char *command) const
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KARDOMIR_TEST_SERVICES"), m_folder.path());
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(KARDOMIR_SERVICES_SCRIPT), {QString::fromLatin1(command)});
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit
               && script.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    bool m_running = false;
};

} // namespace kd::bench
