#pragma once

// A sale terminal run as a child process on the test Firebird server: the database it reaches
// goes through its standard input (no password in the process list), one value a line.

#include "platform/db/connection.h"

#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace kd::testing {

// What the parent writes to the child: the connection, then the extra lines.
inline QByteArray terminalInput(const db::ConnectionParams &params, const QStringList &extra = {})
{
    QStringList lines{params.protocol, params.host, QString::number(params.port),
                      params.database, params.user, params.password};
    lines << extra;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// What the child reads.
inline db::ConnectionParams readTerminalParams(QTextStream &in)
{
    db::ConnectionParams params;
    params.protocol = in.readLine();
    params.host = in.readLine();
    params.port = in.readLine().toInt();
    params.database = in.readLine();
    params.user = in.readLine();
    params.password = in.readLine();
    return params;
}

// What the child says to the parent: one line, at once.
inline void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A step hook for the child: at the step named stopAt (once) it says "step" and waits for a
// line, to be killed there or let go; any other name, such as "none", never stops it.
inline std::function<void(const QString &)> stopAtStep(QTextStream &in, const QString &stopAt)
{
    return [&in, stopAt, stopped = false](const QString &step) mutable {
        if (stopped || step != stopAt)
            return;
        stopped = true;
        say(QStringLiteral("step"));
        in.readLine();
    };
}

// A workstation program started as a child: it is given the connection and its lines, says
// one word a line ("step", "done", "taken"...), waits at its step for a line, and can be killed
// with no cleanup of any kind.
class ChildWorkstation
{
public:
    ChildWorkstation(const QString &program, const db::ConnectionParams &params,
                     const QStringList &lines)
    {
        m_process.start(program, {});
        m_started = m_process.waitForStarted();
        if (m_started) {
            m_process.write(terminalInput(params, lines));
            m_process.waitForBytesWritten();
        }
    }
    ~ChildWorkstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ChildWorkstation(const ChildWorkstation &) = delete;
    ChildWorkstation &operator=(const ChildWorkstation &) = delete;

    // The next line the child says, or its errors when it says nothing within a minute.
    QString says()
    {
        if (!m_started)
            return QStringLiteral("not started");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return QString::fromUtf8(m_process.readAllStandardError());
        }
        return QString::fromUtf8(m_process.readLine().trimmed());
    }
    // Lets it go on past the step it waits at.
    void letGo()
    {
        m_process.write("\n");
        m_process.waitForBytesWritten();
    }
    // A line for the child to read; it leaves when the parent next waits on this child.
    void tell(const QByteArray &line) { m_process.write(line + '\n'); }
    // The line reaches the child now, not when the test next waits on it: two children told
    // one after the other then really run at once.
    void tellNow(const QByteArray &line)
    {
        tell(line);
        m_process.waitForBytesWritten(5000);
    }
    // Gives it up to msecs to say something more (or to end).
    void waitToSay(int msecs) { m_process.waitForReadyRead(msecs); }
    // Whether it ended within msecs; then its exit code.
    bool ends(int msecs = 60000) { return m_process.waitForFinished(msecs); }
    int exitCode() const { return m_process.exitCode(); }
    // What it wrote to its error output so far.
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Whether it was gone within half a minute.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished();
    }

private:
    QProcess m_process;
    bool m_started = false;
};

// A child started, its first line taken, and killed there with no cleanup of any kind.
inline QString firstWordOf(const QString &program, const db::ConnectionParams &params,
                           const QStringList &lines)
{
    return ChildWorkstation(program, params, lines).says();
}

} // namespace kd::testing
