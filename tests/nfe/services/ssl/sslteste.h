#pragma once

#include "nfe/model/xml/fisexception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <functional>
#include <string>

#include <gtest/gtest.h>

// Helpers shared by the certificate tests.
namespace kd::nfe::ssl::test {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The message the call raised, or "(nothing raised)".
inline std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EFisDFeException &e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Keeps a signed document and the signing certificate for independent tools.
inline QString keepArtifact(const QString &file, const QByteArray &xml, const QString &pem)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QLatin1String(info->test_suite_name()) + QLatin1Char('.')
                        + QLatin1String(info->name());
    QDir().mkpath(dir);
    QFile out(dir + QLatin1Char('/') + file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    QFile::remove(dir + QStringLiteral("/certificado.pem"));
    QFile::copy(pem, dir + QStringLiteral("/certificado.pem"));
    // The checks read this run's own copy: a run beside it rewrites the shared artifact with
    // its own certificate's signature.
    const QString own = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                        + QStringLiteral("/artifacts/") + QLatin1String(info->test_suite_name())
                        + QLatin1Char('.') + QLatin1String(info->name());
    QDir().mkpath(own);
    QFile copy(own + QLatin1Char('/') + file);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(xml);
    return copy.fileName();
}

// Debian's xmlsec1 tool, independent of our signer, with the signed element's Id declared.
inline bool xmlsec1Verifies(const QString &file, const QString &pem, const char *element)
{
    QProcess tool;
    tool.start(QStringLiteral("xmlsec1"),
               {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), pem,
                QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QLatin1String(element),
                file});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace kd::nfe::ssl::test
