/*
 * Makes the keys and certificates for the TLS tests by running the openssl command-line tool in a
 * fresh folder. The first call of get() runs the whole chain of steps, and later calls in the
 * process return the same result. The steps refer to each other's files by relative name, so their
 * order matters and they all run in that folder. A failure stops the chain and leaves its message
 * in the error field.
 */
#include "testcertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace kd::net::test {

namespace {

bool openssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // The wait also fails when the program cannot be started, so a machine without openssl gets an
    // error here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(' '),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // A short write counts as a failure as well.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TestCertificates make()
{
    TestCertificates c;
    c.folder = scratchFolder(QStringLiteral("certs"));
    const QString f = c.folder;
    c.caPem = f + "/ca.pem";
    c.serverPem = f + "/server.pem";
    c.serverKey = f + "/server.key";
    c.selfSignedPem = f + "/self.pem";
    c.selfSignedKey = f + "/self.key";
    c.clientP12 = f + "/client.p12";
    c.clientP12Password = QStringLiteral("Cert#Segredo9");
    // The extension files must be written before the steps, as signing a request with x509 takes
    // the extensions from them and does not copy any from the request by default.
    writeText(f + "/server.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                 "extendedKeyUsage=serverAuth\n");
    writeText(f + "/client.ext", "extendedKeyUsage=clientAuth\n");
    const QString san = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");
    // The authority comes first because it signs the server and client certificates, and the
    // PKCS#12 file last because it packs the client's certificate and key. The self-signed
    // certificate bears the same names as the server's but is outside that authority, so trusting
    // ca.pem does not cover it. The -nodes option leaves the key files unencrypted, so they load
    // without a passphrase.
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
         "-days", "2", "-subj", "/CN=Kardomir Test CA"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
         "-subj", "/CN=localhost"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out",
         "self.pem", "-days", "2", "-subj", "/CN=localhost", "-addext", san},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "client.key", "-out", "client.csr",
         "-subj", "/CN=EMPRESA TESTE LTDA:12345678000195"},
        {"x509", "-req", "-in", "client.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "client.pem", "-days", "2", "-extfile", "client.ext"},
        {"pkcs12", "-export", "-in", "client.pem", "-inkey", "client.key", "-certfile", "ca.pem",
         "-passout", "pass:" + c.clientP12Password, "-out", "client.p12"},
    };
    for (const QStringList &step : steps) {
        // Later steps read files made by earlier ones, so going on would replace the first error
        // with one that only follows from it.
        if (!openssl(f, step, &c.error))
            break;
    }
    return c;
}

} // namespace

const TestCertificates &TestCertificates::get()
{
    // A local static is initialised once even when several threads call at the same time. A failed
    // run is kept too and is not tried again in this process.
    static const TestCertificates certificates = make();
    return certificates;
}

QString scratchFolder(const QString &name)
{
    // A variable that is unset and one set to nothing both fall back to the system's temporary
    // folder.
    QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    // Id128 writes the UUID as 32 hex digits without dashes; the first 12 keep runs that share a
    // base folder apart.
    const QString path = base + "/net-" + name + "-"
                         + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(path);
    return path;
}

} // namespace kd::net::test
