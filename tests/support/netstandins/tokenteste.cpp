/*
 * Prepares a SoftHSM2 token by running command-line tools and tells how many logins went through
 * the counting module. The first call of get() builds it: the configuration is written, the token
 * is initialised under a drawn PIN, and the company's key and certificate are converted to DER and
 * imported. The steps share one error text, and once it is set the remaining tool runs are
 * skipped, so callers check `error` before they use the other fields.
 */
#include "tokenteste.h"

#include "companycertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <dlfcn.h>

namespace kd::nfe::ssl::test {

namespace {

// Does nothing when an earlier step has failed, so *error keeps the first failure and the calls
// below need no test between them. `folder` is the working directory, which is why files such as
// key.der have no path.
bool executar(const QString &folder, const QString &program, const QStringList &arguments,
              QString *error)
{
    if (!error->isEmpty())
        return false;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A program that cannot be started, runs longer than 60 seconds, crashes or exits with a code
    // other than 0 counts as failed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // The arguments carry the PIN: only the program is named.
        *error = program + QStringLiteral(" failed: ")
                 + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// The digits are built as text, so a leading zero survives: 0 then 7 gives "07". bounded(10)
// yields 0 to 9.
QString algarismos(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

TokenTeste fazerToken()
{
    TokenTeste t;
    const CompanyCertificates &c = CompanyCertificates::get();
    t.error = c.error;
    t.modulo = QStringLiteral(KARDOMIR_PKCS11_CONTADOR);
    t.moduloReal = QStringLiteral(KARDOMIR_SOFTHSM_MODULE);
    t.pem = c.empresa.pem;
    t.serie = QStringLiteral("0080ABCDEF");
    const QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
    // Named after the running executable, so different test executables under one base folder do
    // not empty each other's token.
    t.folder = base + QStringLiteral("/token-")
               + QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    QDir(t.folder).removeRecursively();
    QDir().mkpath(t.folder + QStringLiteral("/tokens"));
    QFile config(t.folder + QStringLiteral("/softhsm2.conf"));
    if (config.open(QIODevice::WriteOnly))
        config.write("directories.tokendir = " + t.folder.toLocal8Bit()
                     + "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n");
    // Closing writes out the buffered text before a tool or the module reads it.
    config.close();
    // Before the module is first loaded, in this process and in the tools.
    qputenv("SOFTHSM2_CONF", config.fileName().toLocal8Bit());
    t.pin = algarismos(8);
    const QString soPin = algarismos(8);
    const QString key = c.folder + QStringLiteral("/empresa.key");
    executar(t.folder, QStringLiteral("softhsm2-util"),
             {QStringLiteral("--init-token"), QStringLiteral("--free"), QStringLiteral("--label"),
              QStringLiteral("KARDOMIR TESTE"), QStringLiteral("--pin"), t.pin,
              QStringLiteral("--so-pin"), soPin},
             &t.error);
    executar(t.folder, QStringLiteral("openssl"),
             {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-outform"),
              QStringLiteral("DER"), QStringLiteral("-out"), QStringLiteral("key.der")},
             &t.error);
    executar(t.folder, QStringLiteral("openssl"),
             {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
              QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"),
              QStringLiteral("pub.der")},
             &t.error);
    executar(t.folder, QStringLiteral("openssl"),
             {QStringLiteral("x509"), QStringLiteral("-in"), c.empresa.pem,
              QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"),
              QStringLiteral("cert.der")},
             &t.error);
    // The key, the public key and the certificate share ID 01, by which PKCS#11 programs pair a
    // certificate with its key. The tools load SoftHSM2 itself, so these logins do not pass
    // through the counting module.
    const QStringList common{QStringLiteral("--module"),
                             t.moduloReal,
                             QStringLiteral("--login"),
                             QStringLiteral("--pin"),
                             t.pin,
                             QStringLiteral("--id"),
                             QStringLiteral("01"),
                             QStringLiteral("--label"),
                             QStringLiteral("empresa")};
    // The key goes on sensitive and without --extractable: it can never be read back.
    executar(t.folder, QStringLiteral("pkcs11-tool"),
             common
                 + QStringList{QStringLiteral("--write-object"), QStringLiteral("key.der"),
                               QStringLiteral("--type"), QStringLiteral("privkey"),
                               QStringLiteral("--usage-sign"), QStringLiteral("--sensitive")},
             &t.error);
    executar(t.folder, QStringLiteral("pkcs11-tool"),
             common
                 + QStringList{QStringLiteral("--write-object"), QStringLiteral("pub.der"),
                               QStringLiteral("--type"), QStringLiteral("pubkey")},
             &t.error);
    executar(t.folder, QStringLiteral("pkcs11-tool"),
             common
                 + QStringList{QStringLiteral("--write-object"), QStringLiteral("cert.der"),
                               QStringLiteral("--type"), QStringLiteral("cert")},
             &t.error);
    // Another company's certificate without its key, as a token may carry.
    executar(t.folder, QStringLiteral("openssl"),
             {QStringLiteral("x509"), QStringLiteral("-in"), c.outraRaiz.pem,
              QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"),
              QStringLiteral("outra.der")},
             &t.error);
    // ID 02 is given to no key, so a search for this certificate's key finds none.
    executar(t.folder, QStringLiteral("pkcs11-tool"),
             {QStringLiteral("--module"), t.moduloReal, QStringLiteral("--login"),
              QStringLiteral("--pin"), t.pin, QStringLiteral("--id"), QStringLiteral("02"),
              QStringLiteral("--label"), QStringLiteral("outra"), QStringLiteral("--write-object"),
              QStringLiteral("outra.der"), QStringLiteral("--type"), QStringLiteral("cert")},
             &t.error);
    // The key's copies outside the token go.
    QFile::remove(t.folder + QStringLiteral("/key.der"));
    return t;
}

} // namespace

int TokenTeste::logins() const
{
    // RTLD_NOLOAD gives a handle only when the module is already loaded in this process, so asking
    // for the count does not load it. The handle adds a reference, which dlclose() gives back.
    void *handle = dlopen(modulo.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return 0; // not loaded yet: nothing has logged in
    auto count = reinterpret_cast<int (*)()>(dlsym(handle, "kardomir_pkcs11_logins"));
    // -1 tells a loaded module without the counter from one with no logins.
    const int n = count ? count() : -1;
    dlclose(handle);
    return n;
}

const TokenTeste &TokenTeste::get()
{
    // Made on the first call and kept until the process ends; a failed attempt is kept too and not
    // repeated.
    static const TokenTeste token = fazerToken();
    return token;
}

} // namespace kd::nfe::ssl::test
