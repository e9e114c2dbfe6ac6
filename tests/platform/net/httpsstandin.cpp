/*
 * Plays the server side of one HTTPS exchange per connection: handshake, request line, headers,
 * body, record, fixed answer. The loopback server hands each connection to serve(), while tests
 * read the results through accessors; the mutex guards the data they share.
 */
#include "httpsstandin.h"

#include <algorithm>
#include <cctype>

namespace kd::net::test {

HttpsStandin::HttpsStandin(const std::string &certificate, const std::string &key,
                           const std::string &clientCa)
    : m_context(makeServerContext(certificate, key, clientCa))
{
    // Created after the context, which serve() needs from the first connection on.
    m_server = std::make_unique<LoopbackServer>(
        [this](StandinConnection &connection) { serve(connection); });
}

HttpsStandin::~HttpsStandin()
{
    // The server goes first because its callback uses the context; freeing that earlier could pull
    // it from under a running connection.
    m_server.reset();
    SSL_CTX_free(m_context);
}

std::vector<ReceivedRequest> HttpsStandin::requests() const
{
    // The copy is made under the lock, so the caller can read it while further requests arrive.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int HttpsStandin::refusedHandshakes() const
{
    std::lock_guard lock(m_mutex);
    return m_refusedHandshakes;
}

void HttpsStandin::serve(StandinConnection &c)
{
    if (!c.startTls(m_context)) {
        std::lock_guard lock(m_mutex);
        ++m_refusedHandshakes;
        return;
    }
    ReceivedRequest request;
    request.clientSubject = c.peerCertificateSubject();
    if (!c.readLine(&request.requestLine))
        return;
    std::string line;
    while (c.readLine(&line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // Without a Content-Length no body is read and it stays empty.
    const auto length = request.headers.find("content-length");
    if (length != request.headers.end())
        c.readExact(std::stoul(length->second), &request.body);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    const std::string body = answer();
    c.write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
            "X-Standin: sefaz\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

} // namespace kd::net::test
