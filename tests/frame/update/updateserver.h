#pragma once

#include <QProcess>
#include <QString>

// The loopback FTP update server of the tests (tests/fixtures/update/ftp_server.py,
// pyftpdlib) serving a folder read-only to one account.
namespace kd::frame::test {

class UpdateServer
{
public:
    UpdateServer(const QString &root, const QString &user, const QString &password);
    ~UpdateServer();

    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace kd::frame::test
