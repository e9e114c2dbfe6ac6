/*
 * Starts the Python FTP server as a child process and learns from its first output line which port
 * it took. The constructor returns only when the port is known or error() says why not, and the
 * destructor ends the process.
 */
#include "ftpstandin.h"

namespace kd::net::test {

FtpStandin::FtpStandin(const QString &root, const QString &user, const QString &password, Tls tls,
                       bool mlsd, const QString &certificate, const QString &key)
{
    QStringList arguments{QStringLiteral(KARDOMIR_NET_STANDINS "/ftp_standin.py"),
                          "--root",
                          root,
                          "--user",
                          user,
                          "--password",
                          password};
    if (tls != Tls::Off) {
        // Returning here leaves the process unstarted and the port 0, which the destructor copes
        // with.
        if (certificate.isEmpty() || key.isEmpty()) {
            m_error = QStringLiteral("FTP stand-in: TLS needs a certificate and a key");
            return;
        }
        arguments << "--tls" << (tls == Tls::Offer ? "offer" : "require") << "--cert"
                  << certificate << "--key" << key;
    }
    if (!mlsd)
        arguments << "--no-mlsd";
    // Debian's own interpreter holds pyftpdlib, whatever python3 the PATH finds first.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start python3: ") + m_process.errorString();
        return;
    }
    QByteArray output;
    // The line may arrive in pieces, so reading goes on until a newline. The wait ends early if
    // the script exits, and the 10 seconds count anew for each piece.
    while (!output.contains('\n') && m_process.waitForReadyRead(10000))
        output += m_process.readAllStandardOutput();
    const QByteArray line = output.trimmed();
    // "PORT 2121" gives 2121. Text that is not a number gives 0, which is reported below together
    // with the script's output.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("FTP stand-in did not start: ")
                  + QString::fromLocal8Bit(output + m_process.readAllStandardError());
}

FtpStandin::~FtpStandin()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace kd::net::test
