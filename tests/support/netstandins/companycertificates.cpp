/*
 * Makes a throwaway certificate authority and, under it, the certificates the tests need, by
 * running the openssl command in one scratch folder. The work happens at the first call of get(),
 * and the result is kept for the life of the process. build() creates the authority first, because
 * the later certificates are signed with its key, and hands one error string through the steps.
 * The first failure fills that string and the remaining openssl steps are skipped, while the paths
 * are still set, so error has to be looked at before a path is used.
 */
#include "companycertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kd::nfe::ssl::test {

namespace {

// Runs one command to its end inside the folder, so relative names such as ca.pem resolve there.
// The arguments reach the program without a shell, which is why subjects and passwords with spaces
// need no quoting.
bool openssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is false for a program that could not be started as well as for one still
    // running after 60 seconds; the latter is killed when process is destroyed.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

// Leaves name.key, name.pem and name.pfx in the folder. The returned paths and password are filled
// in whether or not the commands succeed; only error tells the difference.
CompanyCertificate make(const QString &folder, const QString &name, const QString &subject,
                        const QString &altName, const QString &serial, bool legacy, QString *error)
{
    CompanyCertificate c;
    c.password = QStringLiteral("senha ") + name;
    c.pem = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    c.pfx = folder + QLatin1Char('/') + name + QStringLiteral(".pfx");
    const QString key = name + QStringLiteral(".key");
    // Given -CA and -CAkey, req -x509 signs with the authority's key instead of making a
    // self-signed certificate. -nodes leaves the new key unencrypted, so no command stops to ask
    // for a passphrase.
    QStringList req{QStringLiteral("req"),
                    QStringLiteral("-x509"),
                    QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"),
                    key,
                    QStringLiteral("-out"),
                    c.pem,
                    QStringLiteral("-days"),
                    QStringLiteral("400"),
                    QStringLiteral("-subj"),
                    subject,
                    QStringLiteral("-CA"),
                    QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"),
                    QStringLiteral("ca.key"),
                    QStringLiteral("-set_serial"),
                    serial};
    if (!altName.isEmpty())
        req << QStringLiteral("-addext") << QStringLiteral("subjectAltName=") + altName;
    QStringList p12{QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                    QStringLiteral("-inkey"),   key,
                    QStringLiteral("-in"),      c.pem,
                    QStringLiteral("-out"),     c.pfx,
                    QStringLiteral("-passout"), QStringLiteral("pass:") + c.password};
    if (legacy)
        p12 << QStringLiteral("-legacy");
    // The export reads the key and certificate that the request has just written, so it runs only
    // when that succeeded. An error from an earlier certificate skips both and keeps its text.
    if (error->isEmpty() && openssl(folder, req, error))
        openssl(folder, p12, error);
    return c;
}

CompanyCertificates build()
{
    CompanyCertificates c;
    const QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
    // One folder per test program, so that programs run side by side do not share it.
    c.folder = base + QStringLiteral("/companycertificates-")
               + QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    // Files of an earlier run go first, and the folder must exist again before the first command,
    // which uses it as its working directory.
    QDir(c.folder).removeRecursively();
    QDir().mkpath(c.folder);
    openssl(c.folder,
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
             QStringLiteral("-days"), QStringLiteral("800"), QStringLiteral("-subj"),
             QStringLiteral("/C=BR/O=ICP-Brasil/CN=AC TESTE RFB v5")},
            &c.error);
    // Joined with the digits this gives, for empresa,
    // "otherName:2.16.76.1.3.3;UTF8:11222333000181", which make() puts behind "subjectAltName=".
    const QString cnpj = QStringLiteral("otherName:2.16.76.1.3.3;UTF8:");
    c.empresa = make(c.folder, QStringLiteral("empresa"),
                     QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                     cnpj + QStringLiteral("11222333000181"), QStringLiteral("0x80ABCDEF"), false,
                     &c.error);
    c.soOtherName = make(c.folder, QStringLiteral("filial"),
                         QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA FILIAL"),
                         cnpj + QStringLiteral("11222333000262"), QStringLiteral("0x1234"), false,
                         &c.error);
    // The empty altName leaves the extension out, so here the number stands in the CN alone, the
    // reverse of soOtherName.
    c.outraRaiz = make(c.folder, QStringLiteral("outra"),
                       QStringLiteral("/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA:11444777000161"),
                       QString(), QStringLiteral("0x2345"), false, &c.error);
    c.cpf = make(
        c.folder, QStringLiteral("pessoa"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=FULANO DE TAL"),
        QStringLiteral("otherName:2.16.76.1.3.1;UTF8:01011980529982247250000000000000000"),
        QStringLiteral("0x3456"), false, &c.error);
    c.legado = make(c.folder, QStringLiteral("legado"),
                    QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                    cnpj + QStringLiteral("11222333000181"), QStringLiteral("0x4567"), true,
                    &c.error);
    c.caPem = c.folder + QStringLiteral("/ca.pem");
    // The address is in the subjectAltName too, because TLS clients compare an IP address with
    // that extension. The key path below follows from the name given here, as make() writes
    // name.key.
    const CompanyCertificate servidor = make(
        c.folder, QStringLiteral("servidor"), QStringLiteral("/CN=127.0.0.1"),
        QStringLiteral("IP:127.0.0.1"), QStringLiteral("0x5678"), false, &c.error);
    c.servidorPem = servidor.pem;
    c.servidorKey = c.folder + QStringLiteral("/servidor.key");

    // An expired certificate needs explicit dates, which only "openssl ca" takes.
    QFile config(c.folder + QStringLiteral("/ca.cnf"));
    // The smallest configuration "openssl ca" works with: its paths are relative to the folder,
    // and the policy asks only for a common name, the one field the request below carries. It must
    // be closed before the command runs, so that its text is on disk.
    if (config.open(QIODevice::WriteOnly))
        config.write("[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\nnew_certs_dir=.\n"
                     "serial=serial\ndefault_md=sha256\npolicy=p\nunique_subject=no\n"
                     "[p]\ncommonName=supplied\n");
    config.close();
    // Opening for writing creates the file empty: "openssl ca" wants its database to exist, and an
    // empty one means that nothing has been issued yet.
    QFile(c.folder + QStringLiteral("/index.txt")).open(QIODevice::WriteOnly);
    QFile serial(c.folder + QStringLiteral("/serial"));
    if (serial.open(QIODevice::WriteOnly))
        serial.write("6789\n");
    serial.close();
    c.vencido.password = QStringLiteral("senha vencido");
    c.vencido.pem = c.folder + QStringLiteral("/vencido.pem");
    c.vencido.pfx = c.folder + QStringLiteral("/vencido.pfx");
    // Three steps that each read the file made by the one before: a request with a new key, the
    // certificate signed for 2020-01-01 to 2021-01-01, and the PKCS#12 export.
    const QStringList vencido[] = {
        {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         QStringLiteral("vencido.key"), QStringLiteral("-out"), QStringLiteral("vencido.csr"),
         QStringLiteral("-subj"), QStringLiteral("/CN=EMPRESA TESTE LTDA:11222333000181")},
        {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
         QStringLiteral("ca.cnf"), QStringLiteral("-cert"), QStringLiteral("ca.pem"),
         QStringLiteral("-keyfile"), QStringLiteral("ca.key"), QStringLiteral("-in"),
         QStringLiteral("vencido.csr"), QStringLiteral("-out"), c.vencido.pem,
         QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"),
         QStringLiteral("-enddate"), QStringLiteral("20210101000000Z"), QStringLiteral("-notext")},
        {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
         QStringLiteral("vencido.key"), QStringLiteral("-in"), c.vencido.pem,
         QStringLiteral("-out"), c.vencido.pfx, QStringLiteral("-passout"),
         QStringLiteral("pass:") + c.vencido.password},
    };
    for (const QStringList &step : vencido)
        if (c.error.isEmpty())
            openssl(c.folder, step, &c.error);

    // The copy keeps the pem path and password of empresa; only pfx is replaced, by an export that
    // -nokeys leaves without the private key.
    c.semChave = c.empresa;
    c.semChave.pfx = c.folder + QStringLiteral("/semchave.pfx");
    if (c.error.isEmpty())
        openssl(c.folder,
                {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                 QStringLiteral("-in"), c.empresa.pem, QStringLiteral("-out"), c.semChave.pfx,
                 QStringLiteral("-passout"), QStringLiteral("pass:") + c.semChave.password},
                &c.error);

    c.store = c.folder + QStringLiteral("/store");
    c.storePassword = QStringLiteral("senha store");
    QDir().mkpath(c.store);
    // The keys and certificates made above are exported again under the shared password. The file
    // names repeat those in the parent folder, so only the store/ prefix keeps empresa.pfx there
    // from being overwritten.
    for (const QString &name : {QStringLiteral("empresa"), QStringLiteral("outra")})
        if (c.error.isEmpty())
            openssl(c.folder,
                    {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                     name + QStringLiteral(".key"), QStringLiteral("-in"),
                     name + QStringLiteral(".pem"), QStringLiteral("-out"),
                     QStringLiteral("store/") + name + QStringLiteral(".pfx"),
                     QStringLiteral("-passout"), QStringLiteral("pass:") + c.storePassword},
                    &c.error);
    return c;
}

} // namespace

const CompanyCertificates &CompanyCertificates::get()
{
    // A local static is initialised once even when several threads call at the same time. A failed
    // build is kept as well: later calls return the same error and do not try again.
    static const CompanyCertificates certificates = build();
    return certificates;
}

} // namespace kd::nfe::ssl::test
