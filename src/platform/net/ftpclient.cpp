/*
 * Lists folders, reads file details and downloads files over FTP through one CurlSession, so that
 * successive calls share a log-in. The public operations log in if needed, encode the path, call
 * prepare() for a clean set of options, add their own and run perform(). connect() also learns two
 * things the later calls depend on: whether the server offers MLSD and which local address active
 * mode should name. download() asks fileInfo() first and writes through a QSaveFile, so a failed
 * transfer leaves an existing local file as it was.
 */
#include "platform/net/ftpclient.h"

#include "platform/net/curlsession.h"
#include "platform/net/ftplistparser.h"

#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

namespace kd::net {

namespace {

// Collects the server's replies in prepare() and the folder data in list().
size_t appendBytes(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

// A call without a body still writes curl's summary of the file ("Last-Modified: ...").
size_t discardBytes(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// What the two curl callbacks share during one download. It lives on the stack of download() and
// borrows the file, the progress function and the cancel flag. reported starts at -1 so that a
// first report of 0 bytes still counts as new.
struct Transfer
{
    QSaveFile *file = nullptr;
    const FtpClient::Progress *progress = nullptr;
    const std::atomic<bool> *cancelled = nullptr;
    qint64 knownSize = 0;
    qint64 reported = -1;
    qint64 written = 0;
};

size_t writeFile(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    const qint64 n = qint64(size * count);
    // Returning 0 makes curl stop with a write error, which classify() maps to LocalFile;
    // download() then adds the file's own reason.
    if (transfer->file->write(data, n) != n)
        return 0;
    transfer->written += n;
    return size * count;
}

// curl calls this often, even while no data moves, which is how a cancel is noticed during a
// stall. Returning 1 aborts the transfer, and classify() turns that into Cancelled.
int onProgress(void *userData, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(userData);
    if (transfer->cancelled->load())
        return 1;
    // The caller's function may be empty, and it is called just when the byte count has changed.
    // While curl does not know the total, the size found by fileInfo() stands in.
    if (*transfer->progress && done != transfer->reported) {
        transfer->reported = done;
        (*transfer->progress)(qint64(done), total > 0 ? qint64(total) : transfer->knownSize);
    }
    return 0;
}

// A line break inside a path could end the FTP command early and turn the rest into a second
// command.
bool hasControl(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

// Nothing is sent yet; the first operation logs in.
FtpClient::FtpClient(FtpSettings settings)
    : m_settings(std::move(settings))
    , m_session(std::make_unique<CurlSession>())
    , m_user(m_settings.user.toUtf8())
    , m_password(m_settings.password.toUtf8())
    , m_caFile(m_settings.caFile.toLocal8Bit())
{
}

FtpClient::~FtpClient() = default;

// Must run before a call sets its own options, because the reset wipes them. It also empties
// m_serverLines, so that they hold the replies of a single call.
void FtpClient::prepare()
{
    m_session->reset();
    CURL *curl = m_session->handle();
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.constData());
    // TRY uses TLS if the server offers it and otherwise goes on without; ALL makes the call fail
    // instead.
    long tls = CURLUSESSL_TRY;
    if (m_settings.security == FtpSecurity::Off)
        tls = CURLUSESSL_NONE;
    else if (m_settings.security == FtpSecurity::Required)
        tls = CURLUSESSL_ALL;
    curl_easy_setopt(curl, CURLOPT_USE_SSL, tls);
    m_session->setServerCheck(true, m_settings.caFile, m_settings.acceptSelfSigned);
    // No overall limit, since a large file may take long. A stalled transfer is ended by the idle
    // limit below.
    m_session->setTimeouts(m_settings.connectTimeoutSeconds, 0);
    if (m_settings.idleTimeoutSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         long(m_settings.idleTimeoutSeconds));
        // Less than 1 byte per second over the idle time counts as a time-out: with 30, half a
        // minute without data ends the call as a Connection error.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_settings.idleTimeoutSeconds));
    }
    if (m_settings.ipv4Only)
        curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // Active mode names the control connection's own address: curl's "-" fails to find
    // it once the control connection runs over TLS.
    const char *port = m_localAddress.isEmpty() ? "-" : m_localAddress.constData();
    // A null value selects passive mode.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, m_settings.activeMode ? port : nullptr);
    // Binary mode, so that line endings in files are not converted.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    m_serverLines.clear();
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &m_serverLines);
    // Without a write function curl would print the data to standard output. Calls that want the
    // data replace this one.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBytes);
}

// Turns a path into the URL path curl expects. The file "in/a b.txt" becomes "/in/a%20b.txt", and
// "/in/a b.txt" becomes "/%2F/in/a%20b.txt". Doubled slashes collapse because empty segments are
// skipped.
bool FtpClient::encodePath(const QString &path, bool folder, QByteArray *url, QString *error) const
{
    if (hasControl(path)) {
        *error = QStringLiteral("Invalid FTP path");
        return false;
    }
    QByteArray encoded;
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (!encoded.isEmpty())
            encoded += '/';
        encoded += QUrl::toPercentEncoding(segment);
    }
    // A leading "%2F" makes the path absolute instead of relative to the log-in folder.
    QByteArray full = path.startsWith(QLatin1Char('/')) ? QByteArray("/%2F") : QByteArray("/");
    if (!encoded.isEmpty())
        full += (full.endsWith('/') ? "" : "/") + encoded;
    // The final slash tells curl that the path is a folder to list and not a file to fetch.
    if (folder && !full.endsWith('/'))
        full += '/';
    // An empty path or "/" is fine for a folder but names no file.
    if (!folder && segments.isEmpty()) {
        *error = QStringLiteral("No file name in the FTP path");
        return false;
    }
    return CurlSession::buildUrl(QStringLiteral("ftp"), m_settings.host, m_settings.port, full,
                                 url, error);
}

// Clears m_connected after a lost connection or a refused log-in, so the next operation runs
// connect() again. Other failures, such as a missing file, keep the log-in.
NetResult FtpClient::perform()
{
    NetResult result = m_session->perform({m_settings.password});
    if (result.error == NetError::Connection || result.error == NetError::Authentication)
        m_connected = false;
    return result;
}

// Logs in without transferring anything, sending FEAT on the way to learn the server's features.
// On success it sets m_mlsd, m_localAddress and m_connected for the calls that follow.
NetResult FtpClient::connect()
{
    prepare();
    QByteArray url;
    QString error;
    if (!encodePath(QString(), true, &url, &error))
        return NetResult::failure(NetError::InvalidInput, error);
    CURL *curl = m_session->handle();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // curl does not copy this list, so it may be freed only after perform().
    curl_slist *commands = curl_slist_append(nullptr, "FEAT");
    curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
    NetResult result = perform();
    curl_slist_free_all(commands);
    if (!result.ok()) {
        // A FEAT refused by an old server is no reason to fail the log-in.
        if (result.error != NetError::Rejected)
            return result;
        // The handle still points to the freed command list; prepare() removes it before the
        // second attempt. It also empties the reply lines, so m_mlsd ends up false for such a
        // server.
        prepare();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        result = perform();
        if (!result.ok())
            return result;
    }
    m_mlsd = false;
    for (const QByteArray &line : m_serverLines.split('\n')) {
        // Feature lines are indented, as in " MLST size*;modify*;", so they are trimmed before the
        // comparison.
        const QByteArray feature = line.trimmed().toUpper();
        if (feature.startsWith("MLST") || feature.startsWith("MLSD"))
            m_mlsd = true;
    }
    char *localIp = nullptr;
    // Used by prepare() from the next call on; the log-in itself still runs with "-".
    if (curl_easy_getinfo(curl, CURLINFO_LOCAL_IP, &localIp) == CURLE_OK && localIp)
        m_localAddress = localIp;
    m_connected = true;
    return result;
}

// Replacing the session destroys the old handle and with it the open connection. The address is
// cleared because the next connection may use another one.
void FtpClient::disconnect()
{
    m_session = std::make_unique<CurlSession>();
    m_localAddress.clear();
    m_connected = false;
}

// Goes by the flag alone and sends nothing to test the connection.
NetResult FtpClient::ensureConnected()
{
    return m_connected ? NetResult::success() : connect();
}

// Returns the entries of a folder, or a failed result with no entries. With MLSD one call is
// enough; with LIST, fileInfo() is called for each file as well, which costs extra exchanges with
// the server.
FtpListing FtpClient::list(const QString &folder)
{
    FtpListing listing;
    listing.result = ensureConnected();
    if (!listing.result.ok())
        return listing;
    QByteArray url;
    QString error;
    if (!encodePath(folder, true, &url, &error)) {
        listing.result = NetResult::failure(NetError::InvalidInput, error);
        return listing;
    }
    prepare();
    CURL *curl = m_session->handle();
    QByteArray data;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data);
    // Replaces the LIST command that curl would send for a folder.
    if (m_mlsd)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    listing.result = perform();
    if (!listing.result.ok())
        return listing;
    if (m_mlsd) {
        listing.entries = FtpListParser::parseMlsd(data);
        return listing;
    }
    // LIST times are rough (minutes, or days for old files): MDTM gives the exact ones.
    listing.entries = FtpListParser::parseList(data);
    // Joins folder and name without doubling the slash: "in" gives "in/", while "in/", "/" and an
    // empty folder stay as they are.
    const QString prefix = folder.endsWith(QLatin1Char('/')) || folder.isEmpty()
                               ? folder
                               : folder + QLatin1Char('/');
    for (FtpEntry &entry : listing.entries) {
        if (entry.isDirectory)
            continue;
        FtpEntry exact;
        // A file whose details cannot be read keeps its LIST values, and the listing as a whole
        // still succeeds.
        if (fileInfo(prefix + entry.name, &exact).ok()) {
            if (exact.modified.isValid())
                entry.modified = exact.modified;
            if (exact.size >= 0)
                entry.size = exact.size;
        }
    }
    return listing;
}

// Gets size and time without fetching the file: with no body wanted, curl asks the server for them
// by command. *entry is overwritten only on success.
NetResult FtpClient::fileInfo(const QString &path, FtpEntry *entry)
{
    NetResult result = ensureConnected();
    if (!result.ok())
        return result;
    QByteArray url;
    QString error;
    if (!encodePath(path, false, &url, &error))
        return NetResult::failure(NetError::InvalidInput, error);
    prepare();
    CURL *curl = m_session->handle();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    result = perform();
    if (!result.ok())
        return result;
    *entry = FtpEntry{};
    entry->name = path.section(QLatin1Char('/'), -1);
    curl_off_t seconds = -1;
    // curl gives -1 when the time is unknown; modified then stays unset, which list() checks for.
    if (curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &seconds) == CURLE_OK && seconds >= 0)
        entry->modified = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
    curl_off_t size = -1;
    // Size 0 is a real, empty file; -1 means that the server did not tell.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK)
        entry->size = size >= 0 ? qint64(size) : -1;
    return result;
}

// Fetches a file into localPath. A cancel flag that is already set ends the call before anything
// is sent, and asking for the file's details first means that a missing remote file is noticed
// before a local one is opened.
NetResult FtpClient::download(const QString &remotePath, const QString &localPath,
                              const Progress &progress)
{
    if (m_cancelled)
        return NetResult::failure(NetError::Cancelled, QStringLiteral("Download cancelled"));
    FtpEntry info;
    NetResult result = fileInfo(remotePath, &info);
    if (!result.ok())
        return result;
    QByteArray url;
    QString error;
    if (!encodePath(remotePath, false, &url, &error))
        return NetResult::failure(NetError::InvalidInput, error);

    // The data goes to a temporary file that replaces localPath only at commit().
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return NetResult::failure(
            NetError::LocalFile,
            QStringLiteral("Cannot write \"%1\": %2").arg(localPath, file.errorString()));
    // An unknown size of -1 becomes 0 here, so progress never reports a negative total.
    Transfer transfer{&file, &progress, &m_cancelled, std::max<qint64>(info.size, 0), -1};
    prepare();
    CURL *curl = m_session->handle();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // curl leaves progress calls off by default; without this line onProgress would not run and a
    // cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    result = perform();
    // curl knows just that the callback failed, so its text is replaced by the file's own error.
    if (result.error == NetError::LocalFile)
        result.message
            = QStringLiteral("Cannot write \"%1\": %2").arg(localPath, file.errorString());
    if (!result.ok()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return NetResult::failure(
            NetError::LocalFile,
            QStringLiteral("Cannot write \"%1\": %2").arg(localPath, file.errorString()));
    // Sends the closing report if the last one fell short: after 900 of 1000 bytes it reports 1000
    // of 1000. If the size was unknown, the bytes written serve as the total.
    if (progress && transfer.reported != transfer.written)
        progress(transfer.written, std::max(transfer.knownSize, transfer.written));
    return result;
}

} // namespace kd::net
