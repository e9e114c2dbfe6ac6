#include "loopbackserver.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::net::test {

StandinConnection::StandinConnection(int socket)
    : m_socket(socket)
{
}

StandinConnection::~StandinConnection()
{
    // The TLS goodbye still needs the open socket, so it comes before close(). SSL_free does not
    // close a descriptor given with SSL_set_fd.
    if (m_ssl) {
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    ::close(m_socket);
}

// The handshake reads from the socket, not from m_buffer, so the client must not send it before
// the handler is ready to call this. After a failure m_ssl is null again and the destructor skips
// the TLS goodbye.
bool StandinConnection::startTls(SSL_CTX *context)
{
    m_ssl = SSL_new(context);
    SSL_set_fd(m_ssl, m_socket);
    if (SSL_accept(m_ssl) != 1) {
        ERR_clear_error();
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return false;
    }
    return true;
}

std::string StandinConnection::peerCertificateSubject() const
{
    if (!m_ssl)
        return {};
    X509 *peer = SSL_get1_peer_certificate(m_ssl);
    if (!peer)
        return {};
    char subject[512] = {};
    X509_NAME_oneline(X509_get_subject_name(peer), subject, sizeof subject);
    X509_free(peer);
    return subject;
}

bool StandinConnection::fill()
{
    char chunk[16384];
    const int n = m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk)
                        : int(::recv(m_socket, chunk, sizeof chunk, 0));
    // Zero is a closed connection and a negative value an error or the receive timeout; readers
    // treat them alike.
    if (n <= 0)
        return false;
    m_buffer.append(chunk, size_t(n));
    return true;
}

// With "USER a\r\nPA" in the buffer the line is "USER a" and "PA" waits for the next call. If the
// connection ends before a newline, line is left untouched.
bool StandinConnection::readLine(std::string *line)
{
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            m_buffer.erase(0, end + 1);
            return true;
        }
        if (!fill())
            return false;
    }
}

bool StandinConnection::readExact(size_t count, std::string *out)
{
    while (m_buffer.size() < count) {
        if (!fill())
            return false;
    }
    *out = m_buffer.substr(0, count);
    m_buffer.erase(0, count);
    return true;
}

bool StandinConnection::write(const std::string &text)
{
    if (m_ssl)
        return SSL_write(m_ssl, text.data(), int(text.size())) == int(text.size());
    // MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE
    // would end the test process.
    return ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

LoopbackServer::LoopbackServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below. The thread
    // starts last, once the listener and port are set.
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    m_stop = true;
    // The listener is closed only after the join, since run() may still be polling it. A handler
    // at work is waited for.
    m_thread.join();
    ::close(m_listener);
}

void LoopbackServer::run()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms limit is what lets the loop notice m_stop when no client comes.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        timeval timeout{10, 0}; // a stuck client never hangs the test run
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Lives for one turn of the loop and closes the socket at its end, so a handler must not
        // keep a reference to it.
        StandinConnection connection(socket);
        m_handler(connection);
    }
}

SSL_CTX *makeServerContext(const std::string &certificate, const std::string &key,
                           const std::string &clientCa)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context, certificate.c_str());
    SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM);
    // With a client authority the handshake fails unless the client shows a certificate signed by
    // it; without one, no certificate is asked for and peerCertificateSubject() stays empty.
    if (!clientCa.empty()) {
        SSL_CTX_load_verify_locations(context, clientCa.c_str(), nullptr);
        SSL_CTX_set_client_CA_list(context, SSL_load_client_CA_file(clientCa.c_str()));
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return context;
}

} // namespace kd::net::test
