/*
 * Accepts TLS connections on the loopback interface and answers them with a fixed HTML page or a
 * 404. The constructor opens the listener and starts an accept thread, which hands each accepted
 * socket to a thread of its own. Those threads share the TLS context and, under m_mutex, the list
 * of paths asked. The destructor has to end the accept thread first, then the connection threads,
 * and only then free what they use.
 */
#include "portalstandin.h"

#include "loopbackserver.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::net::test {

PortalStandin::PortalStandin(const std::string &certificatePem, const std::string &keyPem,
                             QByteArray page)
    : m_page(std::move(page))
    , m_context(makeServerContext(certificatePem, keyPem))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero here, so the system picks a free one at bind; getsockname below reads it
    // back for port().
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because run() uses the listener as soon as it begins.
    m_thread = std::thread([this] { run(); });
}

PortalStandin::~PortalStandin()
{
    m_stop = true;
    m_thread.join();
    // No lock is taken: the accept thread has ended, so the list no longer grows, and holding
    // m_mutex would deadlock with a serve() about to record its path.
    for (std::thread &t : m_connections)
        t.join();
    ::close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX *>(m_context));
}

QStringList PortalStandin::paths() const
{
    std::lock_guard lock(m_mutex);
    return m_paths;
}

void PortalStandin::run()
{
    while (!m_stop) {
        // The 50 ms limit is how long a stop request can go unnoticed while no client comes.
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        timeval timeout{2, 0}; // an idle browser connection ends on its own
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, socket] { serve(socket); });
    }
}

void PortalStandin::serve(int socket)
{
    StandinConnection connection(socket);
    if (!connection.startTls(static_cast<SSL_CTX *>(m_context)))
        return;
    std::string request;
    if (!connection.readLine(&request))
        return;
    // The headers are read up to the blank line and dropped, since closing a socket with unread
    // input can reset it and lose the answer.
    for (std::string header; connection.readLine(&header) && !header.empty();) {
    }
    // For "GET /a HTTP/1.1" start is 3 and end is 6, so two characters from position 4 give "/a".
    // Without a second space, substr takes the rest of the line.
    const size_t start = request.find(' ');
    const size_t end = request.find(' ', start + 1);
    const std::string path = start == std::string::npos
                                 ? std::string()
                                 : request.substr(start + 1, end - start - 1);
    {
        // Recorded before the answer is written, so a client that has its answer will find its
        // path in paths().
        std::lock_guard lock(m_mutex);
        m_paths << QString::fromStdString(path);
    }
    const bool found = path == "/senhaweb/login.aspx";
    const std::string body = found ? m_page.toStdString() : std::string("not found");
    connection.write(std::string(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                     + "Content-Type: text/html; charset=utf-8\r\nContent-Length: "
                     + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

QByteArray PortalStandin::publicKeyPin(const QString &certificatePem)
{
    FILE *file = std::fopen(certificatePem.toLocal8Bit().constData(), "r");
    if (!file)
        return {};
    X509 *certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!certificate)
        return {};
    // With a null pointer i2d allocates the buffer itself, hence the OPENSSL_free below. The
    // certificate owns the key being encoded and is freed only afterwards.
    unsigned char *der = nullptr;
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    X509_free(certificate);
    if (size <= 0)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_Digest(der, size_t(size), digest, &digestSize, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return QByteArray(reinterpret_cast<const char *>(digest), int(digestSize)).toBase64();
}

} // namespace kd::net::test
