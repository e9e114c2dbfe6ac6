#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// An FTP server stand-in (pyftpdlib, ftp_standin.py beside this file) serving a folder
// read-only to one account on a free port of 127.0.0.1, started for one test and stopped with
// it: plain, or explicit FTPS offered or required with the certificate and key given, with or
// without MLSD.
namespace kd::net::test {

class FtpStandin
{
public:
    enum class Tls { Off, Offer, Require };

    FtpStandin(const QString &root, const QString &user, const QString &password,
               Tls tls = Tls::Off, bool mlsd = true, const QString &certificate = {},
               const QString &key = {});
    ~FtpStandin();

    int port() const { return m_port; }
    QString error() const { return m_error; } // empty when the server runs

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace kd::net::test
