/*
 * Gives the note tests a component ready to sign and validate. Componente makes a scratch folder,
 * points the output paths into it and sets certificate, schemas, services and time zone. The free
 * functions keep copies of what a test produced and check signatures with the same company's
 * certificate.
 */
#pragma once

#include "../../services/ssl/sslteste.h"
#include "companycertificates.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisnfe.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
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
    // Declared before fis, so it is destroyed after it: the folder is still there while the
    // component goes.
    std::unique_ptr<QTemporaryDir> pasta;
    services::TFisNFe fis;

    // Null takes the test company's certificate; another one serves to provoke the CNPJ mismatch.
    explicit Componente(const ssl::test::CompanyCertificate *certificado = nullptr)
    {
        const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
        const QString base = QString::fromLocal8Bit(tmp ? tmp : "/tmp");
        // QTemporaryDir makes only the last folder, so its parent must exist.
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
        // Off, so signing writes no file unless a test turns it on.
        c.Arquivos().Salvar = false;
        c.WebServices().Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
        // Manual mode keeps the expected offsets free of the machine's own zone.
        c.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        c.Geral().setIdCSC(QStringLiteral("1"));
        c.Geral().setCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    }
};

using ssl::test::messageOf;

// A copy under build/test-artifacts/<suite>.<test>/, beside the signing certificate.
inline QString artefato(const QString &nome, const std::string &texto)
{
    return ssl::test::keepArtifact(nome, QByteArray::fromStdString(texto),
                                   certificados().empresa.pem);
}

// Debian's xmlsec1, independent of our signer.
inline bool xmlsec1Verifica(const QString &arquivo)
{
    return ssl::test::xmlsec1Verifies(arquivo, certificados().empresa.pem, "infNFe");
}

// Text between the first opening and the first closing after it, empty if either is missing. The
// opening may be cut short: with "<infNFe" the attributes come along.
inline std::string entre(const std::string &texto, const std::string &abre,
                         const std::string &fecha)
{
    const size_t a = texto.find(abre);
    if (a == std::string::npos)
        return {};
    const size_t b = texto.find(fecha, a + abre.size());
    return b == std::string::npos ? std::string()
                                  : texto.substr(a + abre.size(), b - a - abre.size());
}

} // namespace kd::nfe::notes::teste
