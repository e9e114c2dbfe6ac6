#pragma once

#include "loopbackserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// A tax-authority web service on 127.0.0.1: TLS with a server certificate, requiring a
// client certificate of the given authority. It records every request (method, path,
// headers, body, the client's subject) and answers each path from a script: status, body,
// a delay, silence (nothing until the client closes) or a redirection.
namespace kd::nfe::test {

struct StandinReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/soap+xml; charset=utf-8";
    int delayMs = 0;
    bool silent = false;
    bool held = false;   // answered only once the test calls release()
    QByteArray location; // a redirection's Location header

    static StandinReply with(int status, const QByteArray &body, int delayMs = 0)
    {
        StandinReply r;
        r.status = status;
        r.body = body;
        r.delayMs = delayMs;
        return r;
    }
    // The answer waits for the test's word instead of a clock: the call is sure to be
    // running while the test does what it must meanwhile.
    static StandinReply heldUntilReleased(int status, const QByteArray &body)
    {
        StandinReply r = with(status, body);
        r.held = true;
        return r;
    }
    static StandinReply silence()
    {
        StandinReply r;
        r.silent = true;
        return r;
    }
    static StandinReply redirect(int status, const QByteArray &location)
    {
        StandinReply r;
        r.status = status;
        r.contentType = "text/plain";
        r.location = location;
        return r;
    }
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString clientSubject;

    QByteArray header(const QByteArray &name) const; // the first, compared without case
    int headerCount(const QByteArray &name) const;
};

class TaxAuthorityStandin
{
public:
    TaxAuthorityStandin(const QString &serverPem, const QString &serverKey,
                        const QString &clientCaPem);
    ~TaxAuthorityStandin();

    int port() const;
    QString url(const QString &path) const; // https://127.0.0.1:<port><path>

    // The reply to every request of that path from now on; a path never scripted gets 404.
    void answer(const QByteArray &path, const StandinReply &reply);
    // Replies served in turn before the scripted one (first in, first out).
    void answerOnce(const QByteArray &path, const StandinReply &reply);

    QList<RecordedRequest> requests() const;
    int failedHandshakes() const { return m_failedHandshakes; }
    // Connections that carried at least one request, since the start.
    int connections() const { return m_connections; }
    // Keeps each connection open for further requests until the client closes it. While one
    // client holds its connection no other is served: for one client at a time.
    void setKeepAlive(bool keep) { m_keepAlive = keep; }
    // The refusal is counted on the server's thread, possibly after the client gave up.
    bool waitForFailedHandshake(int ms) const;
    // True once a silent answer saw its client close the connection, within `ms`.
    bool waitForSilentClose(int ms);
    // The first request of that path, once it has come (woken by its arrival; the bound
    // only keeps a broken test from hanging); nothing when none came within `ms`.
    std::optional<RecordedRequest> waitForRequest(const QByteArray &path, int ms) const;
    // Lets held answers go, this one and those to come.
    void release();

private:
    void serve(kd::net::test::StandinConnection &connection);
    // One request of the connection; false when the connection is to end.
    bool serveRequest(kd::net::test::StandinConnection &connection, bool first);
    void handshakeFailed();

    mutable std::mutex m_mutex;
    // Signalled when a request comes, a silent reply's connection closes and a handshake
    // fails.
    mutable std::condition_variable m_closed;
    QMap<QByteArray, StandinReply> m_script;
    QMap<QByteArray, QList<StandinReply>> m_once;
    QList<RecordedRequest> m_requests;
    std::atomic<int> m_failedHandshakes{0};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_keepAlive{false};
    bool m_silentClosed = false;
    bool m_released = false;
    SSL_CTX *m_context = nullptr;
    std::unique_ptr<kd::net::test::LoopbackServer> m_server;
};

} // namespace kd::nfe::test
