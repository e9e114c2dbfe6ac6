#pragma once

#include "platform/net/ftpentry.h"
#include "platform/net/netresult.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// An FTP session with the update server: log-in once, then folder listings with sizes and
// server times (MLSD when the server offers it, else LIST with MDTM for each file) and
// downloads with progress. TLS per `security`: Auto uses explicit FTPS when the server
// offers it and plain FTP otherwise; Required refuses a server without it. The client is
// used from one thread at a time (the updater's worker); cancel() may come from any thread.
// A download goes to a temporary file renamed over the target only when complete, so a
// failed or cancelled one leaves the old file untouched.
namespace kd::net {

class CurlSession;

enum class FtpSecurity { Auto, Off, Required };

struct FtpSettings
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    FtpSecurity security = FtpSecurity::Auto;
    bool acceptSelfSigned = false; // of a TLS server certificate
    QString caFile;
    bool activeMode = true; // the server connects back for data
    bool ipv4Only = true;
    int connectTimeoutSeconds = 30;
    int idleTimeoutSeconds = 60; // a transfer that receives nothing this long fails
};

struct FtpListing
{
    NetResult result;
    QList<FtpEntry> entries; // in the server's order
};

class FtpClient
{
public:
    // Called on the thread that runs download(): bytes received, and the file's size
    // (0 when the server tells none).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit FtpClient(FtpSettings settings);
    ~FtpClient();

    // Logs in and learns what the server offers; the other calls connect when needed.
    NetResult connect();
    void disconnect();
    bool isConnected() const { return m_connected; }
    bool offersMlsd() const { return m_mlsd; }

    FtpListing list(const QString &folder);
    // Size and server time of one file.
    NetResult fileInfo(const QString &path, FtpEntry *entry);
    NetResult download(const QString &remotePath, const QString &localPath,
                       const Progress &progress = {});

    // Stops the running download and refuses new ones until clearCancel().
    void cancel() { m_cancelled = true; }
    void clearCancel() { m_cancelled = false; }

private:
    void prepare();
    bool encodePath(const QString &path, bool folder, QByteArray *url, QString *error) const;
    NetResult perform();
    NetResult ensureConnected();

    FtpSettings m_settings;
    std::unique_ptr<CurlSession> m_session;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_caFile;
    QByteArray m_serverLines;
    QByteArray m_localAddress;
    bool m_connected = false;
    bool m_mlsd = false;
    std::atomic<bool> m_cancelled{false};
};

} // namespace kd::net
