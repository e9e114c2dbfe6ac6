#pragma once

#include "loopbackserver.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An HTTPS server stand-in that demands a client certificate signed by the test authority,
// records each request and answers 200 with a small SOAP body.
namespace kd::net::test {

struct ReceivedRequest
{
    std::string requestLine;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string clientSubject;
};

class HttpsStandin
{
public:
    HttpsStandin(const std::string &certificate, const std::string &key,
                 const std::string &clientCa);
    ~HttpsStandin();

    int port() const { return m_server->port(); }
    std::vector<ReceivedRequest> requests() const;
    int refusedHandshakes() const;

    static const char *answer() { return "<retEnviNFe><cStat>103</cStat></retEnviNFe>"; }

private:
    void serve(StandinConnection &connection);

    SSL_CTX *m_context = nullptr;
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    int m_refusedHandshakes = 0;
    std::unique_ptr<LoopbackServer> m_server;
};

} // namespace kd::net::test
