/*
 * Runs the FTP client against a local server that serves a scratch folder, and checks listings,
 * downloads, log-in and TLS negotiation. The fixture fills the server folder before each test; the
 * test then starts a server on it, takes the port from that server for the client settings, and
 * compares what arrives with the bytes and times written at the start. Server start-up errors are
 * asserted first, so that a server that did not start is not mistaken for a client failure.
 */
#include "ftpstandin.h"
#include "testcertificates.h"

#include "platform/net/ftpclient.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kd::net;
using namespace kd::net::test;

namespace {

const QString ftpUser = QStringLiteral("atualiza");
const QString ftpPassword = QStringLiteral("Ftp#Segredo42");

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// Creates the parent folders as needed and replaces what the file held. Without a valid time the
// file keeps the one the system gives it.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.flush(); // a later write would set the time again
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// A file that cannot be opened reads as empty, so comparing with non-empty content catches a
// missing file as well as a wrong one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = scratchFolder(QStringLiteral("ftp-root"));
        local = scratchFolder(QStringLiteral("ftp-local"));
        // The bytes follow a formula, so a lost, repeated or shifted block shows in the
        // comparison: i = 10 gives (310 + 1) % 251 = 60. Values run from 0 to 250 and so include
        // NUL, CR and LF, which a text-mode transfer could alter.
        for (int i = 0; i < 300000; ++i)
            package += char((i * 31 + i / 7) % 251);
        writeFile(root + "/release/Beta/SERVER/Kardomir.zip", package,
                  utc(2024, 3, 5, 14, 30, 15));
        writeFile(root + "/release/Beta/SERVER/leia-me.txt", "0123456789",
                  utc(2023, 11, 20, 8, 0, 0));
        writeFile(root + "/release/Beta/SERVER/nota fiscal.xml", "<NFe/>",
                  utc(2025, 1, 2, 3, 4, 5));
        QDir().mkpath(root + "/release/Beta/SERVER/Schemas");
    }

    // Settings that log in correctly and know the test authority; tests change single fields on
    // their copy. The security field keeps its default here, and the timeouts bound how long a
    // stuck connection can hold up the run.
    FtpSettings settings(int port) const
    {
        FtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = ftpUser;
        s.password = ftpPassword;
        s.caFile = TestCertificates::get().caPem;
        s.connectTimeoutSeconds = 5;
        s.idleTimeoutSeconds = 10;
        return s;
    }

    QString root;
    QString local;
    QByteArray package;
};

} // namespace

TEST_F(FtpClientTest, ListingGivesNamesSizesAndServerTimes)
{
    struct Row
    {
        const char *name;
        bool serverMlsd;
        bool active;
    };
    // The last row switches MLSD off on the server, so the client has to put the same entries
    // together from LIST and MDTM.
    const Row rows[] = {
        {"MLSD, passive", true, false},
        {"MLSD, active", true, true},
        {"LIST and MDTM, passive", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own server and client, so nothing learned about one server's features
        // carries over to the next row.
        FtpStandin server(root, ftpUser, ftpPassword, FtpStandin::Tls::Off, row.serverMlsd);
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        FtpSettings s = settings(server.port());
        s.activeMode = row.active;
        FtpClient client(s);
        ASSERT_TRUE(client.connect().ok());
        EXPECT_EQ(client.offersMlsd(), row.serverMlsd);

        FtpListing listing = client.list(QStringLiteral("/release/Beta/SERVER/"));
        ASSERT_TRUE(listing.result.ok()) << listing.result.message.toStdString();
        // The order of a listing is up to the server. QString compares by code unit, capitals
        // before small letters, which gives Kardomir.zip, Schemas, leia-me.txt, nota fiscal.xml
        // and makes the fixed indexes below valid.
        std::sort(listing.entries.begin(), listing.entries.end(),
                  [](const FtpEntry &a, const FtpEntry &b) { return a.name < b.name; });
        ASSERT_EQ(listing.entries.size(), 4);
        const FtpEntry &zip = listing.entries[0];
        EXPECT_EQ(zip.name, QStringLiteral("Kardomir.zip"));
        EXPECT_EQ(zip.size, package.size());
        // The seconds matter: a Unix LIST line has none, and for old files not even the hour, so
        // in the LIST row the exact 14:30:15 has to come from MDTM.
        EXPECT_EQ(zip.modified, utc(2024, 3, 5, 14, 30, 15));
        EXPECT_FALSE(zip.isDirectory);
        EXPECT_EQ(listing.entries[1].name, QStringLiteral("Schemas"));
        EXPECT_TRUE(listing.entries[1].isDirectory);
        EXPECT_EQ(listing.entries[2].name, QStringLiteral("leia-me.txt"));
        EXPECT_EQ(listing.entries[2].size, 10);
        EXPECT_EQ(listing.entries[2].modified, utc(2023, 11, 20, 8, 0, 0));
        EXPECT_EQ(listing.entries[3].name, QStringLiteral("nota fiscal.xml"));
        EXPECT_EQ(listing.entries[3].modified, utc(2025, 1, 2, 3, 4, 5));
    }
}

TEST_F(FtpClientTest, DownloadMatchesAndReportsProgressUpToTheSize)
{
    FtpStandin server(root, ftpUser, ftpPassword);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    FtpClient client(settings(server.port()));
    std::vector<std::pair<qint64, qint64>> steps;
    const QString target = local + "/Kardomir.zip";
    // There is no connect() before this, so the download has to open the session itself.
    const NetResult result = client.download(
        QStringLiteral("/release/Beta/SERVER/Kardomir.zip"), target,
        [&](qint64 done, qint64 total) { steps.emplace_back(done, total); });
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(readFile(target), package);
    ASSERT_FALSE(steps.empty());
    // The last report has to be complete, here (300000, 300000), so a progress bar ends full.
    EXPECT_EQ(steps.back(), std::make_pair(qint64(package.size()), qint64(package.size())));
    // Equal neighbours are allowed, since progress may be reported again without new bytes; going
    // backwards is not.
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].first, steps[i - 1].first);

    // The session stays open: a second file comes over the same log-in.
    ASSERT_TRUE(client
                    .download(QStringLiteral("release/Beta/SERVER/nota fiscal.xml"),
                              local + "/nota fiscal.xml")
                    .ok());
    // This path has no leading slash, unlike the first one, and its name holds a blank; both have
    // to reach the right file.
    EXPECT_EQ(readFile(local + "/nota fiscal.xml"), QByteArray("<NFe/>"));
}

TEST_F(FtpClientTest, FailedOrCancelledDownloadLeavesTheLocalFileAlone)
{
    FtpStandin server(root, ftpUser, ftpPassword);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    const QString target = local + "/Kardomir.zip";
    // The old content differs from the package, so even a partly overwritten target would show.
    writeFile(target, "versão anterior");

    FtpClient client(settings(server.port()));
    // The cancel comes from inside the progress callback, while the transfer is under way.
    NetResult result = client.download(QStringLiteral("/release/Beta/SERVER/Kardomir.zip"), target,
                                       [&](qint64, qint64) { client.cancel(); });
    EXPECT_EQ(result.error, NetError::Cancelled) << result.message.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("versão anterior"));

    // Cleared before the next download, so that its result speaks for the missing file and not for
    // the earlier cancel.
    client.clearCancel();
    result = client.download(QStringLiteral("/release/Beta/SERVER/falta.zip"), target);
    EXPECT_EQ(result.error, NetError::Rejected) << result.message.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("versão anterior"));
    // The whole folder is compared, not just the target, so a partial or temporary file left
    // behind by either attempt fails the test.
    EXPECT_EQ(QDir(local).entryList(QDir::Files), QStringList{QStringLiteral("Kardomir.zip")});
}

TEST_F(FtpClientTest, WrongPasswordIsAnAuthenticationErrorThatHidesThePassword)
{
    FtpStandin server(root, ftpUser, ftpPassword);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    FtpSettings s = settings(server.port());
    s.password = QStringLiteral("Errada#Ftp1");
    FtpClient client(s);
    const NetResult result = client.connect();
    EXPECT_EQ(result.error, NetError::Authentication) << result.message.toStdString();
    // The check looks for the password that was actually sent, the wrong one, because that is what
    // an error text could repeat.
    EXPECT_FALSE(result.message.contains(s.password));
    EXPECT_FALSE(client.isConnected());
}

TEST_F(FtpClientTest, SecuritySettingMeetsWhatTheServerOffers)
{
    const auto &certs = TestCertificates::get();
    ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
    struct Row
    {
        const char *name;
        FtpStandin::Tls server;
        FtpSecurity client;
        bool works;
    };
    // Auto has to work with all three kinds of server. The two failing rows are the
    // contradictions: a client that requires TLS meeting a server without it, and a client that
    // refuses TLS meeting a server that demands it.
    const Row rows[] = {
        {"plain server, auto", FtpStandin::Tls::Off, FtpSecurity::Auto, true},
        {"plain server, off", FtpStandin::Tls::Off, FtpSecurity::Off, true},
        {"plain server, required", FtpStandin::Tls::Off, FtpSecurity::Required, false},
        {"offering server, auto", FtpStandin::Tls::Offer, FtpSecurity::Auto, true},
        {"offering server, required", FtpStandin::Tls::Offer, FtpSecurity::Required, true},
        {"demanding server, auto", FtpStandin::Tls::Require, FtpSecurity::Auto, true},
        {"demanding server, off", FtpStandin::Tls::Require, FtpSecurity::Off, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FtpStandin server(root, ftpUser, ftpPassword, row.server, true, certs.serverPem,
                          certs.serverKey);
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        FtpSettings s = settings(server.port());
        s.security = row.client;
        FtpClient client(s);
        // The control channel shows the negotiation; pyftpdlib drops a TLS data channel
        // whose handshake comes before the transfer command, as curl 7.88 sends it.
        const NetResult result = client.connect();
        // Only success or failure is compared; the kind of error is left open for the failing
        // rows.
        EXPECT_EQ(result.ok(), row.works) << result.message.toStdString();
    }
}

TEST_F(FtpClientTest, TlsServerWithAnUntrustedCertificateIsRefused)
{
    const auto &certs = TestCertificates::get();
    FtpStandin server(root, ftpUser, ftpPassword, FtpStandin::Tls::Offer, true, certs.serverPem,
                      certs.serverKey);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    FtpSettings s = settings(server.port());
    // The certificate stays the same as in the test above; only the authority that vouches for it
    // is taken away, so the refusal comes from the trust check.
    s.caFile.clear();
    // Offered TLS that fails its check is no reason to fall back to plain text.
    const NetResult result = FtpClient(s).connect();
    EXPECT_EQ(result.error, NetError::Connection) << result.message.toStdString();
}
