/*
 * Carries printout bytes to a file or device node, a CUPS queue, a printer's TCP port or a memory
 * buffer, and picks the carrier from a configured path. sinkForPath only parses and chooses;
 * connections and descriptors are made in open, fed by write and released by close. In the file,
 * CUPS and socket sinks, m_fd or m_started marks a sink as open: write on one that is not open
 * fails with EBADF, while close on it succeeds and does nothing. Their destructors release what a
 * failed or unfinished print left behind, and for CUPS that includes cancelling the job.
 */
#include "platform/textprint/printsink.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd::textprint {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes everything, resuming after interrupted and partial writes; sockets never raise
// SIGPIPE.
bool writeAll(int fd, QByteArrayView bytes, QString *error, bool socket = false)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    // The kernel may take only part: if 60 of 100 bytes go out, p moves on by 60 and left drops to
    // 40 for the next pass. Empty input skips the loop and counts as written.
    while (left > 0) {
        const ssize_t n = socket ? ::send(fd, p, size_t(left), MSG_NOSIGNAL)
                                 : ::write(fd, p, size_t(left));
        if (n < 0) {
            // A signal arrived before any byte was taken, so the same range is tried again.
            if (errno == EINTR)
                continue;
            *error = systemError(errno);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The header keeps the connection as void *, so that its users need not include the CUPS headers.
http_t *httpOf(void *p)
{
    return static_cast<http_t *>(p);
}

// CUPS keeps only the latest error, so callers read it before abandon(), whose cancel request
// would replace it.
QString cupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Whether the workstation's CUPS server (CUPS_SERVER, client.conf) has a queue of that name.
bool cupsQueueExists(const QString &name)
{
    // The server is read anew: it may change while running.
    cupsSetServer(nullptr);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    // The destination is a copy owned by the caller; only its existence matters here.
    cupsFreeDests(1, dest);
    return true;
}

} // namespace

// File or device ---------------------------------------------------------------------

FileSink::FileSink(QString path)
    : m_path(std::move(path))
{
}

// A failure to close cannot be reported from here, which is why a normal print ends through
// close().
FileSink::~FileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileSink::open(QString *error)
{
    const QByteArray name = QFile::encodeName(m_path);
    // stat follows symbolic links, so a link to a device node counts as the device. A path that
    // does not exist yet fails stat and is treated as a file.
    struct stat st
    {};
    // A device node is written as it is; a file is created or emptied.
    const bool device = ::stat(name.constData(), &st) == 0 && S_ISCHR(st.st_mode);
    // O_NOCTTY keeps a serial port from becoming the controlling terminal of the process.
    const int flags = device ? (O_WRONLY | O_NOCTTY) : (O_WRONLY | O_CREAT | O_TRUNC);
    do {
        // The mode counts only when the file is created, hence the fchmod below for one that
        // already existed. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
        m_fd = ::open(name.constData(), flags | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        *error = systemError(errno);
        return false;
    }
    // Receipts carry the customer's CPF: owner only, also for a file that was there before.
    // A file of another user keeps the mode its owner gave it.
    if (!device)
        (void)::fchmod(m_fd, 0600);
    return true;
}

bool FileSink::write(QByteArrayView bytes, QString *error)
{
    if (m_fd < 0) {
        *error = systemError(EBADF);
        return false;
    }
    return writeAll(m_fd, bytes, error);
}

bool FileSink::close(QString *error)
{
    if (m_fd < 0)
        return true;
    // The member is cleared first, so neither the destructor nor a second close can close a number
    // the system may have given to something else. EINTR counts as closed: on Linux the descriptor
    // is gone by then and must not be closed again.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

// CUPS ------------------------------------------------------------------------------

CupsSink::CupsSink(QString path, QString host, int port, QString queue)
    : m_path(std::move(path))
    , m_host(std::move(host))
    , m_port(port)
    , m_queue(std::move(queue))
{
}

CupsSink::~CupsSink()
{
    abandon();
}

// Cancels the job while its number is still held, then drops the connection; the order matters
// because the cancel request travels over that connection. Calling it again finds nothing to do.
// After a successful print close() sets m_jobId to 0 first, so only the connection goes.
void CupsSink::abandon()
{
    if (m_jobId > 0 && m_http) {
        cupsCancelJob2(httpOf(m_http), m_queue.toUtf8().constData(), m_jobId, 0);
    }
    if (m_http)
        httpClose(httpOf(m_http));
    m_http = nullptr;
    m_jobId = 0;
    m_started = false;
}

bool CupsSink::open(QString *error)
{
    // cupsServer() may answer the path of a local socket instead of a host name; the leading slash
    // tells them apart, and the port is then not used to connect. Either connection attempt is
    // limited to 30000 ms.
    const QByteArray host = m_host.isEmpty() ? QByteArray(cupsServer()) : m_host.toUtf8();
    const int port = m_port > 0 ? m_port : ippPort();
    m_http = host.startsWith('/') ? httpConnect2(host.constData(), 0, nullptr, AF_LOCAL,
                                                 HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr)
                                  : httpConnect2(host.constData(), port, nullptr, AF_UNSPEC,
                                                 HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
    if (!m_http) {
        *error = QStringLiteral(u"servidor de impressão %1 inacessível: %2")
                     .arg(QString::fromUtf8(host), systemError(errno));
        return false;
    }
    const QByteArray queue = m_queue.toUtf8();
    // Create-Job by hand: the library's own helper looks the queue up on the default server,
    // not on the connection it is given.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                     host.startsWith('/') ? "localhost" : host.constData(), port, "/printers/%s",
                     queue.constData());
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 m_documentName.constData());
    cups_option_t *options = nullptr;
    const int count = cupsAddOption("raw", "true", 0, &options);
    // The options are copied into the request, so they can be freed before it is sent.
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);
    const QByteArray resource = "/printers/" + queue;
    // cupsDoRequest frees the request whatever the outcome; only the response is left to delete.
    ipp_t *response = cupsDoRequest(httpOf(m_http), request, resource.constData());
    ipp_attribute_t *id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)
                                   : nullptr;
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successes, including those where the server
    // ignored some attribute. Anything else, or an answer without a job-id, leaves 0, which means
    // no job.
    m_jobId = id && cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    if (m_jobId <= 0) {
        *error = cupsError();
        m_jobId = 0;
        abandon();
        return false;
    }
    // The final 1 marks this as the job's last document, so the server waits for no other.
    // HTTP_STATUS_CONTINUE means it is ready for the data; on any other answer the job already
    // exists and abandon() has to cancel it.
    if (cupsStartDocument(httpOf(m_http), queue.constData(), m_jobId, m_documentName.constData(),
                          CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        *error = cupsError();
        abandon();
        return false;
    }
    m_started = true;
    return true;
}

bool CupsSink::write(QByteArrayView bytes, QString *error)
{
    if (!m_started) {
        *error = systemError(EBADF);
        return false;
    }
    // A failed write gives up the whole job: abandon() cancels it and clears m_started, so a later
    // write gets EBADF and a later close does nothing.
    if (cupsWriteRequestData(httpOf(m_http), bytes.data(), size_t(bytes.size()))
        != HTTP_STATUS_CONTINUE) {
        *error = cupsError();
        abandon();
        return false;
    }
    return true;
}

bool CupsSink::close(QString *error)
{
    if (!m_started)
        return true;
    // The server's verdict on the document arrives only here, after the last byte. m_jobId is
    // still set, so a refusal cancels the job.
    const ipp_status_t status = cupsFinishDocument(httpOf(m_http), m_queue.toUtf8().constData());
    m_started = false;
    if (status > IPP_STATUS_OK_CONFLICTING) {
        *error = cupsError();
        abandon();
        return false;
    }
    m_jobId = 0; // queued: no longer ours to cancel
    abandon();
    return true;
}

// Raw port ---------------------------------------------------------------------------

SocketSink::SocketSink(QString path, QString host, int port, int timeoutMs)
    : m_path(std::move(path))
    , m_host(std::move(host))
    , m_port(port)
    , m_timeoutMs(timeoutMs)
{
}

SocketSink::~SocketSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Tries the addresses of the host in turn, IPv4 or IPv6, and keeps the first that connects. The
// time limit holds for each address: with 10000 ms and two silent addresses the wait can reach 20
// seconds, name resolution not counted.
bool SocketSink::open(QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(m_port);
    const int rc = ::getaddrinfo(m_host.toUtf8().constData(), service.constData(), &hints, &found);
    // getaddrinfo answers with its own codes, which strerror does not know.
    if (rc != 0) {
        *error = QString::fromLocal8Bit(::gai_strerror(rc));
        return false;
    }
    // Each failed address overwrites this, so the reason shown is that of the last one tried.
    int lastError = ECONNREFUSED;
    for (addrinfo *a = found; a && m_fd < 0; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the
        // wait.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            r = ::poll(&p, 1, m_timeoutMs);
            // poll sets no errno when time runs out, so the reason is supplied here.
            if (r == 0) {
                errno = ETIMEDOUT;
                r = -1;
            } else if (r > 0) {
                // A writable socket only tells that the attempt has ended, perhaps in a refusal;
                // SO_ERROR holds the outcome.
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                errno = soError;
                r = soError == 0 ? 0 : -1;
            }
        }
        // The connected socket goes back to blocking mode, because writeAll would take the EAGAIN
        // of a full send buffer for a failure.
        if (r == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            m_fd = fd;
        } else {
            // Saved before close, which may change errno.
            lastError = errno;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (m_fd < 0) {
        *error = systemError(lastError);
        return false;
    }
    return true;
}

bool SocketSink::write(QByteArrayView bytes, QString *error)
{
    if (m_fd < 0) {
        *error = systemError(EBADF);
        return false;
    }
    return writeAll(m_fd, bytes, error, true);
}

bool SocketSink::close(QString *error)
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    ::shutdown(fd, SHUT_WR);
    if (::close(fd) != 0 && errno != EINTR) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

// Capture ----------------------------------------------------------------------------

bool CaptureSink::open(QString *)
{
    // The bytes of an earlier print are kept: printing twice to one sink gives both printouts in a
    // row and two opens.
    ++m_opens;
    m_open = true;
    return true;
}

bool CaptureSink::write(QByteArrayView bytes, QString *)
{
    m_bytes += bytes;
    return true;
}

bool CaptureSink::close(QString *)
{
    ++m_closes;
    m_open = false;
    return true;
}

// Choosing the sink ------------------------------------------------------------------

QString emptyPathText()
{
    return QStringLiteral(u"O caminho da impressora matricial não foi configurado. Informe-o em "
                          u"Configurações, página Faturamento, quadro Impressora Matricial, "
                          u"campo Caminho: um arquivo, um dispositivo (/dev/usb/lp0) ou uma "
                          u"fila do CUPS (cups:FILA).");
}

std::unique_ptr<PrintSink> sinkForPath(const QString &path, QString *error)
{
    const QString p = path.trimmed();
    if (p.isEmpty()) {
        *error = emptyPathText();
        return nullptr;
    }
    // The whole text must match: "lpt1:" is refused, while "LPT10" and "COM1.txt" go on to the
    // later tests.
    static const QRegularExpression windowsPort(
        QStringLiteral("^(LPT[1-9]|COM[1-9]|PRN|AUX)(:)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (windowsPort.match(p).hasMatch() || p.startsWith(QLatin1String("\\\\"))) {
        *error = QStringLiteral(u"\"%1\" não é um caminho de impressora neste sistema. "
                                u"Informe um arquivo ou dispositivo (/dev/usb/lp0), uma fila "
                                u"do CUPS (cups:FILA) ou uma impressora de rede "
                                u"(socket://endereco:9100).")
                     .arg(p);
        return nullptr;
    }
    if (p.startsWith(QLatin1String("cups://"), Qt::CaseInsensitive)
        || p.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QUrl url(p);
        const bool cups = url.scheme().compare(QLatin1String("cups"), Qt::CaseInsensitive) == 0;
        // The URL's path is "/notas"; the queue is what follows the slash.
        const QString queue = url.path().mid(1);
        if (!url.isValid() || url.host().isEmpty() || (cups && queue.isEmpty())) {
            *error = QStringLiteral(u"\"%1\" não é um endereço de impressora válido.").arg(p);
            return nullptr;
        }
        // Without a port in the URL this passes 0, which CupsSink::open replaces with ippPort().
        if (cups)
            return std::make_unique<CupsSink>(p, url.host(), url.port(0), queue);
        return std::make_unique<SocketSink>(p, url.host(), url.port(9100));
    }
    if (p.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        const QString queue = p.mid(5);
        if (queue.isEmpty()) {
            *error = QStringLiteral(u"\"%1\" não é um endereço de impressora válido.").arg(p);
            return nullptr;
        }
        // The empty host makes CupsSink::open use cupsServer().
        return std::make_unique<CupsSink>(p, QString(), 0, queue);
    }
    // A bare name the CUPS server knows is its queue, as lpstat lists them.
    if (!p.contains(QLatin1Char('/')) && cupsQueueExists(p))
        return std::make_unique<CupsSink>(p, QString(), 0, p);
    // Nothing is opened yet, so a missing directory or a lack of rights shows only at open().
    return std::make_unique<FileSink>(p);
}

QString defaultCupsQueuePath()
{
    // The server is read anew (environment, client.conf): it may change while running.
    cupsSetServer(nullptr);
    // A null name asks for the default destination.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    // The name is copied before the destination that holds it is freed.
    const QString queue = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return queue.isEmpty() ? QString() : QStringLiteral("cups:") + queue;
}

} // namespace kd::textprint
