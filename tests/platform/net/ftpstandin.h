#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The FTP server stand-in (pyftpdlib, tests/fixtures/net/ftp_standin.py) serving a folder,
// started for one test and stopped with it.
namespace kd::net::test {

class FtpStandin
{
public:
    enum class Tls { Off, Offer, Require };

    FtpStandin(const QString &root, const QString &user, const QString &password,
               Tls tls = Tls::Off, bool mlsd = true);
    ~FtpStandin();

    int port() const { return m_port; }
    QString error() const { return m_error; } // empty when the server runs

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace kd::net::test
