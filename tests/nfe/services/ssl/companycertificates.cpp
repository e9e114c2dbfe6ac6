/*
 * Creates a certificate authority and five leaf certificates for the SSL tests by running the
 * openssl command line. The first call to get() runs build(), which makes the authority and then
 * has make() issue each certificate under it; later calls return the same object. One error string
 * runs through all the steps: once it is filled, the remaining certificates run no command, so it
 * must be checked before any of the paths is used.
 */
#include "companycertificates.h"

#include <QDir>
#include <QProcess>

namespace kd::nfe::ssl::test {

namespace {

// Succeeds only if the program starts, ends within 60 seconds and exits with 0; otherwise error
// receives the arguments and what openssl wrote to stderr.
bool openssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

// Needs ca.pem and ca.key already in folder, and a non-null error. The password and both paths are
// filled in even when nothing was generated.
CompanyCertificate make(const QString &folder, const QString &name, const QString &subject,
                        const QString &altName, const QString &serial, bool legacy,
                        QString *error)
{
    CompanyCertificate c;
    c.password = QStringLiteral("senha ") + name;
    c.pem = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    c.pfx = folder + QLatin1Char('/') + name + QStringLiteral(".pfx");
    const QString key = name + QStringLiteral(".key");
    // -CA makes the authority the issuer instead of a self-signature, and -nodes leaves the key
    // unencrypted so the pkcs12 step can read it without a prompt.
    QStringList req{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    key, QStringLiteral("-out"), c.pem, QStringLiteral("-days"),
                    QStringLiteral("400"), QStringLiteral("-subj"), subject,
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                    QStringLiteral("ca.key"), QStringLiteral("-set_serial"), serial};
    if (!altName.isEmpty())
        req << QStringLiteral("-addext") << QStringLiteral("subjectAltName=") + altName;
    QStringList p12{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                    key, QStringLiteral("-in"), c.pem, QStringLiteral("-out"), c.pfx,
                    QStringLiteral("-passout"), QStringLiteral("pass:") + c.password};
    if (legacy)
        p12 << QStringLiteral("-legacy");
    if (error->isEmpty() && openssl(folder, req, error))
        openssl(folder, p12, error);
    return c;
}

CompanyCertificates build()
{
    CompanyCertificates c;
    const QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
    c.folder = base + QStringLiteral("/companycertificates");
    QDir(c.folder).removeRecursively();
    QDir().mkpath(c.folder);
    // The result is not tested here because make() does nothing once c.error is set. The
    // authority's 800 days outlast the leaves' 400.
    openssl(c.folder,
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
             QStringLiteral("-days"), QStringLiteral("800"), QStringLiteral("-subj"),
             QStringLiteral("/C=BR/O=ICP-Brasil/CN=AC TESTE RFB v5")},
            &c.error);
    const QString cnpj = QStringLiteral("otherName:2.16.76.1.3.3;UTF8:");
    // The top bit of 0x80ABCDEF is set, so DER stores it with a leading zero byte, 00 80 AB CD EF;
    // the picker test expects exactly 0080ABCDEF.
    c.empresa = make(c.folder, QStringLiteral("empresa"),
                     QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                     cnpj + QStringLiteral("11222333000181"), QStringLiteral("0x80ABCDEF"), false,
                     &c.error);
    // The CN carries no number here, so it can be found only in the alternative name.
    c.soOtherName = make(c.folder, QStringLiteral("filial"),
                         QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA FILIAL"),
                         cnpj + QStringLiteral("11222333000262"), QStringLiteral("0x1234"), false,
                         &c.error);
    // The reverse case: an empty altName drops -addext, leaving the number after the colon in the
    // CN as the only source.
    c.outraRaiz = make(c.folder, QStringLiteral("outra"),
                       QStringLiteral("/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA:11444777000161"),
                       QString(), QStringLiteral("0x2345"), false, &c.error);
    c.cpf = make(c.folder, QStringLiteral("pessoa"),
                 QStringLiteral("/C=BR/O=ICP-Brasil/CN=FULANO DE TAL"),
                 QStringLiteral("otherName:2.16.76.1.3.1;UTF8:01011980529982247250000000000000000"),
                 QStringLiteral("0x3456"), false, &c.error);
    // Same subject and alternative name as empresa; the -legacy export, with its older PKCS#12
    // algorithms, is the difference under test.
    c.legado = make(c.folder, QStringLiteral("legado"),
                    QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                    cnpj + QStringLiteral("11222333000181"), QStringLiteral("0x4567"), true,
                    &c.error);
    return c;
}

} // namespace

const CompanyCertificates &CompanyCertificates::get()
{
    static const CompanyCertificates certificates = build();
    return certificates;
}

} // namespace kd::nfe::ssl::test
