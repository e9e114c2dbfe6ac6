#pragma once

// A sale terminal run as a child process on the test Firebird server: the database it reaches
// goes through its standard input (no password in the process list), one value a line.

#include "platform/db/connection.h"

#include <QProcess>
#include <QStringList>
#include <QTextStream>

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
        if (m_process.waitForStarted()) {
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
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace kd::testing
