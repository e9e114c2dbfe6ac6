#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

// A web portal on 127.0.0.1 over TLS: every GET is answered with one HTML page and the
// connection closed. Each connection gets a thread of its own, since a browser opens several
// at once and may leave one idle.
namespace kd::net::test {

class PortalStandin
{
public:
    PortalStandin(const std::string &certificatePem, const std::string &keyPem, QByteArray page);
    ~PortalStandin();

    int port() const { return m_port; }
    // The paths asked, in order.
    QStringList paths() const;

    // base64 of the SHA-256 of a certificate's public key (its SubjectPublicKeyInfo), as
    // browsers pin keys; empty when the file cannot be read.
    static QByteArray publicKeyPin(const QString &certificatePem);

private:
    void run();
    void serve(int socket);

    QByteArray m_page;
    void *m_context = nullptr; // SSL_CTX
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::list<std::thread> m_connections;
    QStringList m_paths;
};

} // namespace kd::net::test
