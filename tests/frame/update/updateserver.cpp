/*
 * Runs the FTP server script as a child process and learns its port from the line it prints. The
 * constructor blocks until that line arrives or a wait fails, and leaves either a positive port or
 * a text in m_error. The destructor kills a child that is still running.
 */
#include "updateserver.h"

namespace kd::frame::test {

UpdateServer::UpdateServer(const QString &root, const QString &user, const QString &password)
{
    // Debian's own interpreter holds pyftpdlib, whatever python3 the PATH finds first.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(KARDOMIR_FIXTURES "/update/ftp_server.py"),
                     QStringLiteral("--root"), root, QStringLiteral("--user"), user,
                     QStringLiteral("--password"), password});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start python3: ") + m_process.errorString();
        return;
    }
    QByteArray output;
    // Output may come in pieces. "PORT 2121" gives 2121; other text leaves 0.
    while (!output.contains('\n') && m_process.waitForReadyRead(10000))
        output += m_process.readAllStandardOutput();
    const QByteArray line = output.trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("update server did not start: ")
                  + QString::fromLocal8Bit(output + m_process.readAllStandardError());
}

UpdateServer::~UpdateServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace kd::frame::test
