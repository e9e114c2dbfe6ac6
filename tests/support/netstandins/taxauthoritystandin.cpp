/*
 * Serves scripted HTTP answers over TLS with client certificates and records what was asked. On
 * the server's thread serve() makes the handshake and calls serveRequest() until the connection is
 * to end; each call reads one request, records it, picks a reply and sends it. Tests script
 * replies and wait for events from their own thread. Script, records and flags share m_mutex, and
 * the one condition variable m_closed announces all the events, so each waiter checks its own
 * condition.
 */
#include "taxauthoritystandin.h"

#include <chrono>
#include <string>
#include <thread>

namespace kd::nfe::test {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

TaxAuthorityStandin::TaxAuthorityStandin(const QString &serverPem, const QString &serverKey,
                                         const QString &clientCaPem)
{
    m_context = kd::net::test::makeServerContext(serverPem.toStdString(), serverKey.toStdString(),
                                                 clientCaPem.toStdString());
    // Created after the context, since the handler can run as soon as the server exists, and
    // destroyed before it for the same reason.
    m_server = std::make_unique<kd::net::test::LoopbackServer>(
        [this](kd::net::test::StandinConnection &connection) { serve(connection); });
}

TaxAuthorityStandin::~TaxAuthorityStandin()
{
    m_server.reset();
    SSL_CTX_free(m_context);
}

int TaxAuthorityStandin::port() const
{
    return m_server->port();
}

QString TaxAuthorityStandin::url(const QString &path) const
{
    // Nothing is put between port and path, so the path must bring its own leading slash.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void TaxAuthorityStandin::answer(const QByteArray &path, const StandinReply &reply)
{
    std::lock_guard lock(m_mutex);
    m_script[path] = reply;
}

void TaxAuthorityStandin::answerOnce(const QByteArray &path, const StandinReply &reply)
{
    std::lock_guard lock(m_mutex);
    // Replies queue up per path. With 500 and 503 queued here and 200 set through answer(), four
    // requests get 500, 503, 200 and 200.
    m_once[path].append(reply);
}

QList<RecordedRequest> TaxAuthorityStandin::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<RecordedRequest> TaxAuthorityStandin::waitForRequest(const QByteArray &path,
                                                                   int ms) const
{
    std::unique_lock lock(m_mutex);
    const auto first = [&]() -> const RecordedRequest * {
        for (const RecordedRequest &request : m_requests)
            if (request.path == path)
                return &request;
        return nullptr;
    };
    // The condition is checked before any waiting, so a request recorded earlier is returned at
    // once.
    if (!m_closed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return first(); }))
        return std::nullopt;
    // The lock is still held here, so the copy is complete before the server's thread can append
    // to the list and move its elements.
    return *first();
}

bool TaxAuthorityStandin::waitForSilentClose(int ms)
{
    std::unique_lock lock(m_mutex);
    // The flag is not cleared afterwards, so once one silent connection has closed, later calls
    // return true immediately.
    return m_closed.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return m_silentClosed; });
}

bool TaxAuthorityStandin::waitForFailedHandshake(int ms) const
{
    // Woken by the refusal itself; the bound only keeps a broken test from hanging.
    std::unique_lock lock(m_mutex);
    return m_closed.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return m_failedHandshakes > 0; });
}

// Reached when the handshake itself fails or when a connection ends before its first line, so a
// connection is counted at most once.
void TaxAuthorityStandin::handshakeFailed()
{
    std::lock_guard lock(m_mutex);
    // The counter is atomic for readers without the lock, but it is changed under the lock so that
    // a waiter cannot miss the signal between its check and its sleep.
    ++m_failedHandshakes;
    m_closed.notify_all();
}

void TaxAuthorityStandin::release()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_closed.notify_all();
}

void TaxAuthorityStandin::serve(kd::net::test::StandinConnection &connection)
{
    if (!connection.startTls(m_context)) {
        handshakeFailed();
        return;
    }
    for (bool first = true; serveRequest(connection, first); first = false) {
    }
}

bool TaxAuthorityStandin::serveRequest(kd::net::test::StandinConnection &connection, bool first)
{
    RecordedRequest request;
    std::string line;
    if (!connection.readLine(&line)) {
        // A client that sent no certificate is refused at its first read.
        if (first)
            handshakeFailed();
        return false;
    }
    // Counted only once a line has come, and only for the first request, so requests that reuse a
    // kept connection do not add to it.
    if (first)
        ++m_connections;
    const QByteArray requestLine = QByteArray::fromStdString(line);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() < 2)
        return false;
    request.method = parts.at(0);
    request.path = parts.at(1);
    request.clientSubject = QString::fromStdString(connection.peerCertificateSubject());
    size_t length = 0;
    while (connection.readLine(&line) && !line.empty()) {
        const QByteArray text = QByteArray::fromStdString(line);
        // The first colon splits the line, so "Host: localhost:80" gives "Host" and
        // "localhost:80". Lines without a colon or with nothing before it are skipped.
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = text.left(colon).trimmed();
        const QByteArray value = text.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // A value that is not a number converts to 0, and the request is then taken as having no
        // body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = size_t(value.toULongLong());
    }
    std::string body;
    if (length > 0 && !connection.readExact(length, &body))
        return false;
    request.body = QByteArray::fromStdString(body);

    StandinReply reply;
    bool scripted = false;
    {
        std::lock_guard lock(m_mutex);
        // Recorded and signalled before the reply is chosen or delayed, so waitForRequest() can
        // return while a held answer is still pending.
        m_requests.append(request);
        m_closed.notify_all();
        // Looked up with value(), which adds no entry for an unknown path; operator[] is used only
        // once a queued reply is known to exist.
        if (!m_once.value(request.path).isEmpty()) {
            reply = m_once[request.path].takeFirst();
            scripted = true;
        } else if (m_script.contains(request.path)) {
            reply = m_script.value(request.path);
            scripted = true;
        }
    }
    if (!scripted) {
        reply.status = 404;
        reply.body = "not found";
        reply.contentType = "text/plain";
    }
    if (reply.silent) {
        std::string ignored;
        // Reads on without answering until a read fails, and without the lock, so tests can go on
        // meanwhile. Silence takes precedence over a hold or a delay.
        while (connection.readLine(&ignored)) {
        }
        std::lock_guard lock(m_mutex);
        m_silentClosed = true;
        m_closed.notify_all();
        return false;
    }
    if (reply.held) {
        // Bounded only so that a broken test cannot hang the run.
        std::unique_lock lock(m_mutex);
        // The wait gives up the mutex, which release() needs in order to set the flag.
        m_closed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
    }
    if (reply.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
    answer += "Content-Type: " + reply.contentType.toStdString() + "\r\n";
    if (!reply.location.isEmpty())
        answer += "Location: " + reply.location.toStdString() + "\r\n";
    answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // Read once, so the header sent and the value returned agree even if the test changes the
    // setting meanwhile.
    const bool keep = m_keepAlive;
    answer += keep ? "\r\n" : "Connection: close\r\n\r\n";
    answer += reply.body.toStdString();
    return connection.write(answer) && keep;
}

} // namespace kd::nfe::test
