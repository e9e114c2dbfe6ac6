#pragma once

#include "companycertificates.h"
#include "fixture.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfestatusservico.h"
#include "nfe/services/twebservices.h"
#include "taxauthoritystandin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kd::nfe::services::test {

inline QByteArray reply(const QString &name)
{
    return readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/") + name);
}

// The message the action raised, or "(nothing raised)".
inline std::string mensagemDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        // The text is copied into the returned string before the exception object goes away.
        // Something thrown that does not derive from std::exception passes through to the caller.
        return e.what();
    }
    return "(nothing raised)";
}

// A component set up as a shop's: the company certificate, homologation in SP, the test
// authority trusted, a services table aimed at the stand-in, files saved under
// build/test-artifacts/<suite>.<test>/.
class StandinTest : public ::testing::Test
{
protected:
    using Reply = kd::nfe::test::StandinReply;

    static const ssl::test::CompanyCertificates &certificados()
    {
        return ssl::test::CompanyCertificates::get();
    }

    void SetUp() override
    {
        // A failed assertion here returns from SetUp at once, and GoogleTest then skips the test
        // body, so no test runs with a null standin or fis.
        ASSERT_TRUE(certificados().error.isEmpty()) << certificados().error.toStdString();
        m_dir = scratch();
        standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certificados().servidorPem, certificados().servidorKey, certificados().caPem);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised names hold "/", which must not make folders of their own.
        const QString nome = QStringLiteral("%1.%2")
                                 .arg(QString::fromUtf8(info->test_suite_name()),
                                      QString::fromUtf8(info->name()))
                                 .replace(QLatin1Char('/'), QLatin1Char('_'));
        // The component works in this run's own folder (a run beside this one works in its
        // own); the folder is copied to the artifacts at the end.
        m_artifacts = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + nome;
        artefatos = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                    + QStringLiteral("/artifacts/") + nome;
        // Files left by an earlier run would be listed by arquivosSalvos and upset the tests that
        // count them, so the folder is emptied before it is made again.
        QDir(artefatos).removeRecursively();
        QDir().mkpath(artefatos);
        fis = componente(certificados().empresa.pfx, certificados().empresa.password,
                         standin->port());
    }

    void TearDown() override
    {
        // QFile::copy does not overwrite an existing file, so the previous run's artifacts must go
        // first or they would stay in place of the new ones.
        QDir(m_artifacts).removeRecursively();
        const QDir from(artefatos);
        for (QDirIterator it(artefatos, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            const QString to = m_artifacts + QLatin1Char('/') + from.relativeFilePath(file);
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(file, to);
        }
    }

    std::unique_ptr<TFisNFe> componente(const QString &pfx, const QString &senha, int porta)
    {
        auto novo = std::make_unique<TFisNFe>();
        TConfiguracoesNFe &cfg = novo->Configuracoes();
        cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
        cfg.Certificados().setArquivoPFX(pfx);
        cfg.Certificados().setSenha(senha.toUtf8());
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
        cfg.WebServices().setArquivoCA(certificados().caPem);
        cfg.WebServices().Salvar = true;
        cfg.Arquivos().setPathSalvar(artefatos);
        cfg.Arquivos().setPathSchemas(schemaFolder(
            *m_dir, QStringLiteral("schemas"),
            {QStringLiteral("consStatServ_v4.00.xsd"), QStringLiteral("consStatServ_v3.10.xsd")}));
        QByteArray tabela = readFile(
            QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/FisNFeServicos-standin.ini"));
        // The table fixture holds {PORT} where the number belongs: with port 40001 the placeholder
        // becomes 40001 and the file is servicos-40001.ini. A name per port lets a test hold
        // several components, each aimed at a different server.
        tabela.replace("{PORT}", QByteArray::number(porta));
        const QString arquivo = m_dir->filePath(QStringLiteral("servicos-%1.ini").arg(porta));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(tabela);
        f.close();
        cfg.Arquivos().setIniServicos(arquivo);
        return novo;
    }

    // The reference belongs to the component in fis, so it must not be used after fis.reset().
    TNFeStatusServico &status() { return fis->WebServices().StatusServico(); }

    QStringList arquivosSalvos() const
    {
        return QDir(artefatos).entryList(QDir::Files, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> standin;
    QString artefatos;
    QString m_artifacts;
    std::unique_ptr<TFisNFe> fis;
};

} // namespace kd::nfe::services::test
