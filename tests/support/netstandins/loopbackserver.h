#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A TCP server on 127.0.0.1 for stand-ins of SMTP and HTTPS peers: it serves one
// connection at a time on its own thread with a handler that speaks the protocol, and may
// switch the connection to TLS.
namespace kd::net::test {

class StandinConnection
{
public:
    explicit StandinConnection(int socket);
    ~StandinConnection();

    // Server side of a TLS handshake; false when the peer fails it (no client certificate).
    bool startTls(SSL_CTX *context);
    bool isTls() const { return m_ssl != nullptr; }
    std::string peerCertificateSubject() const;

    bool readLine(std::string *line); // without the line break
    bool readExact(size_t count, std::string *out);
    bool write(const std::string &text);

private:
    bool fill();

    int m_socket;
    SSL *m_ssl = nullptr;
    std::string m_buffer;
};

class LoopbackServer
{
public:
    using Handler = std::function<void(StandinConnection &)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();

    int port() const { return m_port; }

private:
    void run();

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A server context with a certificate and key in PEM files; with `clientCa` set, a client
// certificate signed by that authority is required.
SSL_CTX *makeServerContext(const std::string &certificate, const std::string &key,
                           const std::string &clientCa = {});

} // namespace kd::net::test
