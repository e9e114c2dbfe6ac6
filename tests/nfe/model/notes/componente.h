#pragma once

#include "companycertificates.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisnfe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// The NF-e component as the note tests use it: the test company's certificate, the shipped
// schemas, the loopback services table, folders in a scratch folder of the test, "-03:00".
namespace kd::nfe::notes::teste {

inline QString tabelaServicos()
{
    return QStringLiteral(KARDOMIR_FIXTURES "/nfe/notes/FisNFeServicos.ini");
}

inline const ssl::test::CompanyCertificates &certificados()
{
    const auto &c = ssl::test::CompanyCertificates::get();
    EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    return c;
}

struct Componente
{
    std::unique_ptr<QTemporaryDir> pasta;
    services::TFisNFe fis;

    explicit Componente(const ssl::test::CompanyCertificate *certificado = nullptr)
    {
        const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
        const QString base = QString::fromLocal8Bit(tmp ? tmp : "/tmp");
        QDir().mkpath(base);
        pasta = std::make_unique<QTemporaryDir>(base + QStringLiteral("/nfe_notes_XXXXXX"));
        auto &c = fis.Configuracoes();
        c.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        c.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        const auto &cert = certificado ? *certificado : certificados().empresa;
        c.Certificados().setArquivoPFX(cert.pfx);
        c.Certificados().setSenha(cert.password.toUtf8());
        c.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        c.Arquivos().setIniServicos(tabelaServicos());
        c.Arquivos().PathNFe = pasta->filePath(QStringLiteral("nfe"));
        c.Arquivos().setPathSalvar(pasta->filePath(QStringLiteral("salvar")));
        c.Arquivos().Salvar = false;
        c.WebServices().Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
        c.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        c.Geral().setIdCSC(QStringLiteral("1"));
        c.Geral().setCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    }
};

inline std::string mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EFisDFeException &e) {
        return e.what();
    }
    return "(nada levantado)";
}

// A copy under build/test-artifacts/<suite>.<test>/; gives its path.
inline QString artefato(const QString &nome, const std::string &texto)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QLatin1String(info->test_suite_name()) + QLatin1Char('.')
                        + QLatin1String(info->name());
    QDir().mkpath(dir);
    QFile out(dir + QLatin1Char('/') + nome);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(texto.data(), qint64(texto.size()));
    return out.fileName();
}

// Debian's xmlsec1, independent of our signer.
inline bool xmlsec1Verifica(const QString &arquivo)
{
    QProcess tool;
    tool.start(QStringLiteral("xmlsec1"),
               {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"),
                certificados().empresa.pem, QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), arquivo});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

inline std::string entre(const std::string &texto, const std::string &abre, const std::string &fecha)
{
    const size_t a = texto.find(abre);
    if (a == std::string::npos)
        return {};
    const size_t b = texto.find(fecha, a + abre.size());
    return b == std::string::npos ? std::string() : texto.substr(a + abre.size(), b - a - abre.size());
}

} // namespace kd::nfe::notes::teste
