/*
 * Checks the settings of a TFisNFe through the getters of its sections: Geral, WebServices,
 * Certificados, Arquivos and RespTec. Setters normalise their input, and several pass the result
 * on to the component's SSL object, so both sides are compared. The storage tests turn flags into
 * folder paths below a scratch directory. The settings-file fixture fills a source component, sets
 * the file key and writes an ini file, which its tests load into a fresh component. Secrets depend
 * on that key being set before writing and before reading.
 */
#include "fixture.h"

#include "nfe/model/xml/fisexception.h"
#include "platform/text/inifile.h"

#include <QFileInfo>

#include <filesystem>

#include <gtest/gtest.h>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;

TEST(TConfiguracoesNFe, SettersNormaliseWhatTheyReceive)
{
    TFisNFe fis;
    TConfiguracoesNFe &cfg = fis.Configuracoes();
    // Read before any setter runs, so SP and 35 are the defaults that the rows below start from.
    EXPECT_EQ(cfg.WebServices().UF(), "SP");
    EXPECT_EQ(cfg.WebServices().UFCodigo(), 35);

    struct Row
    {
        const char *uf;
        const char *expectedUf;
        int expectedCode;
    };
    // Lower case is accepted and raised, while the unknown "XX" leaves SP and 35 in place. A new
    // component per row keeps one row's state out of the next.
    for (const Row &row : {Row{"sp", "SP", 35}, Row{"XX", "SP", 35}, Row{"AL", "AL", 27}}) {
        SCOPED_TRACE(row.uf);
        TFisNFe f;
        f.Configuracoes().WebServices().setUF(QString::fromLatin1(row.uf));
        EXPECT_EQ(f.Configuracoes().WebServices().UF(), row.expectedUf);
        EXPECT_EQ(f.Configuracoes().WebServices().UFCodigo(), row.expectedCode);
    }

    // Zero attempts is not stored; the count becomes 5.
    cfg.WebServices().setTentativas(0);
    EXPECT_EQ(cfg.WebServices().Tentativas(), 5);
    // The interval has a floor: 200 is raised to 1000.
    cfg.WebServices().setIntervaloTentativas(200);
    EXPECT_EQ(cfg.WebServices().IntervaloTentativas(), 1000u);

    struct Csc
    {
        const char *in;
        const char *out;
    };
    // The identifier comes out with six digits: "12" is padded on the left, "abc" holds no number
    // and gives zeros, and "12345678" keeps its first six digits.
    for (const Csc &row : {Csc{"12", "000012"}, Csc{"abc", "000000"}, Csc{"12345678", "123456"}}) {
        SCOPED_TRACE(row.in);
        cfg.Geral().setIdCSC(QString::fromLatin1(row.in));
        EXPECT_EQ(cfg.Geral().IdCSC(), row.out);
    }
    cfg.Geral().setCSC(QStringLiteral("  ABC123  "));
    EXPECT_EQ(cfg.Geral().CSC(), "ABC123");

    EXPECT_EQ(cfg.Geral().FormatoAlerta(), FormatoAlertaPadrao);
    // A format without the %MSG% marker leaves the default in place. The next one shows that the
    // marker alone is enough, with no other placeholder required.
    cfg.Geral().setFormatoAlerta(QStringLiteral("sem marcador"));
    EXPECT_EQ(cfg.Geral().FormatoAlerta(), FormatoAlertaPadrao);
    cfg.Geral().setFormatoAlerta(QStringLiteral("%MSG% apenas"));
    EXPECT_EQ(cfg.Geral().FormatoAlerta(), "%MSG% apenas");

    // Inner blanks go as well as outer ones, and letters become upper case. The SSL object must
    // receive this normalised form, not the raw text.
    cfg.Certificados().setNumeroSerie(QStringLiteral(" 0a 1b 2c "));
    EXPECT_EQ(cfg.Certificados().NumeroSerie(), "0A1B2C");
    EXPECT_EQ(fis.SSL().NumeroSerie(), "0A1B2C");

    // One setter drives both the numeric code and the model name reported by the component.
    cfg.Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    EXPECT_EQ(cfg.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(fis.GetNomeModeloDFe(), "NFCe");
}

TEST(TConfiguracoesNFe, BackEndChoicesDeriveThePreset)
{
    TFisNFe fis;
    TGeralConf &geral = fis.Configuracoes().Geral();
    // SSLLib() is worked out from the separate choices: WinCrypt, WinHttp and LibXml2 together
    // match the libWinCrypt preset.
    geral.setSSLCryptLib(ssl::cryWinCrypt);
    geral.setSSLHttpLib(TSSLHttpLib::httpWinHttp);
    geral.setSSLXmlSignLib(ssl::xsLibXml2);
    EXPECT_EQ(geral.SSLLib(), TSSLLib::libWinCrypt);
    EXPECT_EQ(fis.SSL().SSLXmlSignLib(), ssl::xsLibXml2);
    // WinCrypt combined with OpenSSL for HTTP matches no preset, so the result turns into
    // libCustom.
    geral.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(geral.SSLLib(), TSSLLib::libCustom);

    // The other direction: choosing a preset overwrites the three separate choices, here replacing
    // WinCrypt, and carries them to the SSL object.
    geral.setSSLLib(TSSLLib::libOpenSSL);
    EXPECT_EQ(geral.SSLCryptLib(), ssl::cryOpenSSL);
    EXPECT_EQ(geral.SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(geral.SSLXmlSignLib(), ssl::xsLibXml2);
    EXPECT_EQ(fis.SSL().SSLCryptLib(), ssl::cryOpenSSL);
    // libCustom assigns no back end, so the OpenSSL choices stay. It is also kept as set, although
    // those choices would still match libOpenSSL.
    geral.setSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(geral.SSLLib(), TSSLLib::libCustom);
    EXPECT_EQ(geral.SSLCryptLib(), ssl::cryOpenSSL);
}

TEST(TConfiguracoesNFe, PasswordKeyIsRenewedOnlyForAnotherPassword)
{
    TFisNFe fis;
    TCertificadosConf &cert = fis.Configuracoes().Certificados();
    cert.setSenha("segredo");
    // Held as a separate value, so the comparison after the second setSenha is against the key as
    // it was before that call.
    const QByteArray key = cert.ChaveSenha();
    EXPECT_EQ(key.size(), 9);
    EXPECT_EQ(cert.Senha(), "segredo");
    EXPECT_EQ(fis.SSL().Senha(), "segredo");
    // Setting the same password again must not replace the key under which it is held.
    cert.setSenha("segredo");
    EXPECT_EQ(cert.ChaveSenha(), key);
    cert.setSenha("outro");
    EXPECT_EQ(cert.Senha(), "outro");
}

TEST(TConfiguracoesNFe, ScrambleUndoesItselfAndSkipsBytesEqualToTheKey)
{
    // Each byte is XORed with the key, which repeats over the text. 'a' equals the key byte, would
    // give zero and is therefore left as it is; 'b' (0x62) gives 0x03 and 'c' (0x63) gives 0x02.
    EXPECT_EQ(StrCrypt("abc", "a"), QByteArray("a\x03\x02"));
    // Skipping equal bytes keeps the function its own inverse: a skipped byte still equals the key
    // byte on the second pass and is skipped again.
    EXPECT_EQ(StrCrypt(StrCrypt("senha do proxy", "chave"), "chave"), "senha do proxy");
    EXPECT_EQ(StrCrypt("texto", ""), "texto");
}

class StoragePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Redirects the storage root to the scratch directory, because asking for a path also
        // creates the folder on disk.
        dir = scratch();
        fis.Configuracoes().Arquivos().setPathSalvar(dir->path());
    }

    // Joins by plain concatenation, so the argument has to bring its own leading slash.
    QString under(const QString &rest) const { return dir->path() + rest; }

    // Declared before the component, so it is destroyed after it and the directory object outlives
    // its user.
    std::unique_ptr<QTemporaryDir> dir;
    TFisNFe fis;
    // Fixed date behind the expected folder names: 2022, 03 and 15.
    const QDateTime march2022{QDate(2022, 3, 15), QTime(10, 0)};
};

TEST_F(StoragePath, MonthAloneMakesOneLevelAndWithTheYearTwo)
{
    TArquivosConfNFe &arq = fis.Configuracoes().Arquivos();
    arq.setSepararPorMes(true);
    EXPECT_EQ(arq.GetPathNFe(march2022, {}, {}, 55), under("/202203"));
    // The getter has a side effect: the folder exists once the path has been returned.
    EXPECT_TRUE(QFileInfo(under("/202203")).isDir());

    // A second component starts with its flags at their defaults, but shares the scratch root.
    TFisNFe other;
    TArquivosConfNFe &both = other.Configuracoes().Arquivos();
    both.setPathSalvar(dir->path());
    both.setSepararPorMes(true);
    // With the year flag on, "202203" splits into "2022/03", and the day adds "15" below it.
    both.SepararPorAno = true;
    both.setSepararPorDia(true);
    EXPECT_EQ(both.GetPathNFe(march2022, {}, {}, 55), under("/2022/03/15"));
    // The day level depends on the month level, so switching the month off clears the day flag
    // too.
    both.setSepararPorMes(false);
    EXPECT_FALSE(both.SepararPorDia());
}

TEST_F(StoragePath, LevelsFollowTheFlagsAndSkipWhatIsEmpty)
{
    TArquivosConfNFe &arq = fis.Configuracoes().Arquivos();
    arq.SepararPorCNPJ = true;
    arq.SepararPorModelo = true;
    arq.AdicionarLiteral = true;
    // No CNPJ and no certificate loaded: no CNPJ level.
    EXPECT_EQ(arq.GetPathNFe(march2022, {}, {}, 65), under("/NFCe"));
    // Only the digits of the CNPJ are used. Its slash would otherwise split the folder name in
    // two. The model and literal flags are both on, yet NFe appears once.
    EXPECT_EQ(arq.GetPathNFe(march2022, QStringLiteral("12.345.678/0001-95"), {}, 55),
              under("/12345678000195/NFe"));
    // Model 0 selects no particular document model and ends in the NFe folder.
    EXPECT_EQ(arq.GetPathNFe(march2022, {}, {}, 0), under("/NFe"));
    EXPECT_EQ(arq.OrdenacaoPath.size(), 3u);
}

TEST_F(StoragePath, EventFolderEndsWithTheEventNameUnderItsLiteral)
{
    TArquivosConfNFe &arq = fis.Configuracoes().Arquivos();
    arq.AdicionarLiteral = true;
    // Assigned directly, without a trailing slash; the path builder has to put the separator
    // before "Evento".
    arq.PathEvento = under("/nfe");
    EXPECT_EQ(arq.GetPathEvento(codes::TnfeTpEvento::teCancelamento),
              under("/nfe/Evento/Cancelamento"));
    EXPECT_TRUE(QFileInfo(under("/nfe/Evento/Cancelamento")).isDir());
    // No folder of its own was set for this kind, so the root given in SetUp is the base, followed
    // by the literal.
    EXPECT_EQ(arq.GetPathInu(), under("/Inu"));
}

TEST(TConfiguracoesNFe, DefaultFoldersLieInTheProgramFolder)
{
    TFisNFe fis;
    const TArquivosConfNFe &arq = fis.Configuracoes().Arquivos();
    EXPECT_TRUE(arq.PathSalvar().endsWith("/Docs/"));
    EXPECT_TRUE(arq.PathSchemas().endsWith("/Schemas/"));
    EXPECT_TRUE(arq.IniServicos().endsWith("/FisNFeServicos.ini"));
    EXPECT_TRUE(
        fis.Configuracoes().WebServices().ArquivoCA().endsWith("/nfe/icp-brasil-chain.pem"));
    // The default CA file has already reached the SSL object, although the test called no setter.
    EXPECT_EQ(fis.SSL().CAFileHTTPS, fis.Configuracoes().WebServices().ArquivoCA());
}

namespace {

// Fills the sections with recognisable values. Where a default is visible in these tests, such as
// SP, 5 attempts or Salvar on, the value differs, so a key lost between writing and reading shows
// up.
void fillSettings(TConfiguracoesNFe &cfg)
{
    cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
    cfg.Geral().FormaEmissao = codes::TnfeTipoEmissao::teSVCRS;
    cfg.Geral().Salvar = false;
    cfg.Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    cfg.Geral().VersaoDF = codes::TnfeVersaoDF::ve310;
    cfg.Geral().setIdCSC(QStringLiteral("7"));
    cfg.Geral().setCSC(QStringLiteral("CSC-SECRETO"));
    cfg.WebServices().setUF(QStringLiteral("AL"));
    cfg.WebServices().Ambiente = codes::TnfeTipoAmbiente::taProducao;
    cfg.WebServices().setProxyHost(QStringLiteral("proxy.loja.test"));
    cfg.WebServices().setProxyPort(QStringLiteral("3128"));
    cfg.WebServices().setProxyUser(QStringLiteral("caixa"));
    cfg.WebServices().setProxyPass(QStringLiteral("senha-do-proxy"));
    cfg.WebServices().setTentativas(9);
    cfg.WebServices().setIntervaloTentativas(2500);
    cfg.WebServices().TimeOut = 12000;
    cfg.WebServices().QuebradeLinha = QStringLiteral(";");
    cfg.WebServices().setArquivoCA(QStringLiteral("/etc/loja/ca.pem"));
    cfg.Certificados().setArquivoPFX(QStringLiteral("/certificados/loja.pfx"));
    cfg.Certificados().setSenha("senha-do-certificado");
    // The length is given explicitly because the data ends in a zero byte, at which a plain C
    // string would stop after three bytes.
    cfg.Certificados().setDadosPFX(QByteArray("\x30\x82\x01\x00", 4));
    cfg.Arquivos().setPathSalvar(QStringLiteral("/dados/nfe"));
    // Only the day flag is set here; the month flag has to follow from it.
    cfg.Arquivos().setSepararPorDia(true);
    cfg.Arquivos().PathEvento = QStringLiteral("/dados/eventos");
    cfg.Arquivos().SalvarEvento = true;
    cfg.RespTec().IdCSRT = 3;
    cfg.RespTec().CSRT = QStringLiteral("CSRT-SECRETO");
}

// A component with every kind of setting filled, written under a file key.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = scratch();
        file = dir->filePath(QStringLiteral("nfe.ini"));
        // Must be set before GravarIni, since secrets are left out of the file when there is no
        // key.
        source.Configuracoes().ChaveCryptINI = "chave-do-arquivo";
        fillSettings(source.Configuracoes());
        // A fatal failure here keeps the test body from running against a file that was not
        // written.
        ASSERT_TRUE(source.Configuracoes().GravarIni(file));
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString file;
    TFisNFe source;
};

} // namespace

TEST_F(SettingsFile, WrittenSettingsReadBackIntoANewComponent)
{
    namespace fs = std::filesystem;
    // Compared for equality, so any permission beyond reading and writing by the owner fails.
    EXPECT_EQ(fs::status(file.toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // Searches the raw bytes, not parsed keys, so a secret in clear text is found wherever it
    // stands.
    const QByteArray text = readFile(file);
    for (const char *secret :
         {"senha-do-proxy", "senha-do-certificado", "CSC-SECRETO", "CSRT-SECRETO"})
        EXPECT_FALSE(text.contains(secret)) << secret;

    TFisNFe target;
    // The reader needs the same key as the writer to recover the secrets.
    target.Configuracoes().ChaveCryptINI = "chave-do-arquivo";
    ASSERT_TRUE(target.Configuracoes().LerIni(file));
    const TConfiguracoesNFe &a = source.Configuracoes();
    const TConfiguracoesNFe &b = target.Configuracoes();
    EXPECT_EQ(b.Geral().SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_EQ(b.Geral().FormaEmissao, a.Geral().FormaEmissao);
    EXPECT_EQ(b.Geral().Salvar, false);
    EXPECT_EQ(b.Geral().ModeloDF(), codes::TnfeModeloDF::moNFCe);
    EXPECT_EQ(b.Geral().VersaoDF, codes::TnfeVersaoDF::ve310);
    // Set as "7", and read back in its padded form.
    EXPECT_EQ(b.Geral().IdCSC(), "000007");
    EXPECT_EQ(b.Geral().CSC(), "CSC-SECRETO");
    EXPECT_EQ(b.WebServices().UF(), "AL");
    EXPECT_EQ(b.WebServices().Ambiente, codes::TnfeTipoAmbiente::taProducao);
    EXPECT_EQ(b.WebServices().ProxyHost(), "proxy.loja.test");
    EXPECT_EQ(b.WebServices().ProxyPort(), "3128");
    EXPECT_EQ(b.WebServices().ProxyUser(), "caixa");
    EXPECT_EQ(b.WebServices().ProxyPass(), "senha-do-proxy");
    EXPECT_EQ(b.WebServices().Tentativas(), 9);
    EXPECT_EQ(b.WebServices().IntervaloTentativas(), 2500u);
    EXPECT_EQ(b.WebServices().TimeOut, 12000);
    EXPECT_EQ(b.WebServices().QuebradeLinha, ";");
    EXPECT_EQ(b.WebServices().ArquivoCA(), "/etc/loja/ca.pem");
    // Loading must also update the SSL object, not just the stored setting; the certificate
    // password is checked the same way.
    EXPECT_EQ(target.SSL().CAFileHTTPS, "/etc/loja/ca.pem");
    EXPECT_EQ(b.Certificados().ArquivoPFX(), "/certificados/loja.pfx");
    EXPECT_EQ(b.Certificados().Senha(), "senha-do-certificado");
    EXPECT_EQ(target.SSL().Senha(), "senha-do-certificado");
    EXPECT_EQ(b.Certificados().DadosPFX(), a.Certificados().DadosPFX());
    // The root gains a trailing slash, whereas PathEvento below returns exactly as assigned.
    EXPECT_EQ(b.Arquivos().PathSalvar(), "/dados/nfe/");
    EXPECT_TRUE(b.Arquivos().SepararPorMes());
    EXPECT_TRUE(b.Arquivos().SepararPorDia());
    EXPECT_EQ(b.Arquivos().PathEvento, "/dados/eventos");
    EXPECT_TRUE(b.Arquivos().SalvarEvento);
    EXPECT_EQ(b.RespTec().IdCSRT, 3);
    EXPECT_EQ(b.RespTec().CSRT, "CSRT-SECRETO");
}

TEST_F(SettingsFile, WithoutAFileKeyNoSecretIsWritten)
{
    // Written again without the key: the old protected values must go too.
    source.Configuracoes().ChaveCryptINI.clear();
    ASSERT_TRUE(source.Configuracoes().GravarIni(file));

    kd::text::IniFile ini(kd::text::IniFile::Encoding::Utf8);
    ASSERT_TRUE(ini.load(file));
    // Tests for the key itself, since an empty value left in the file would also count as written.
    EXPECT_FALSE(ini.contains(QStringLiteral("DFe"), QStringLiteral("Senha")));
    EXPECT_FALSE(ini.contains(QStringLiteral("Proxy"), QStringLiteral("Senha")));
    EXPECT_FALSE(ini.contains(QStringLiteral("NFe"), QStringLiteral("CSC")));
    EXPECT_FALSE(ini.contains(QStringLiteral("NFe"), QStringLiteral("CSRT")));
    // An ordinary setting is still there, so the missing secrets are not explained by an empty
    // file.
    EXPECT_EQ(ini.value(QStringLiteral("Proxy"), QStringLiteral("Servidor")), "proxy.loja.test");

    TFisNFe target;
    // Loading without a key still succeeds and simply leaves the secrets empty.
    ASSERT_TRUE(target.Configuracoes().LerIni(file));
    EXPECT_TRUE(target.Configuracoes().WebServices().ProxyPass().isEmpty());
    EXPECT_TRUE(target.Configuracoes().Certificados().Senha().isEmpty());
    EXPECT_TRUE(target.Configuracoes().Geral().CSC().isEmpty());
}

TEST(TConfiguracoesNFe, AbsentKeysKeepTheCurrentValues)
{
    kd::text::IniFile ini;
    // Values from a file pass through the same normalisation as the setters: 0 attempts becomes 5,
    // and the unknown "xx" leaves SP.
    ini.setText(QStringLiteral("[NFe]\nTentativas=0\n[DFe]\nUF=xx\n"));
    TFisNFe fis;
    // Set beforehand and absent from the text, so 3000 survives only if loading leaves missing
    // keys alone.
    fis.Configuracoes().WebServices().setIntervaloTentativas(3000);
    fis.Configuracoes().LerIni(ini);
    EXPECT_EQ(fis.Configuracoes().WebServices().Tentativas(), 5);
    EXPECT_EQ(fis.Configuracoes().WebServices().IntervaloTentativas(), 3000u);
    EXPECT_EQ(fis.Configuracoes().WebServices().UF(), "SP");
    EXPECT_TRUE(fis.Configuracoes().Geral().Salvar);
}

TEST(TConfiguracoesNFe, ParamsOfAMissingFileRaiseAndKeepTheTable)
{
    TFisNFe fis;
    // Filled first, so that a failed load which emptied the table would be noticed.
    fis.Configuracoes().WebServices().Params = QStringList{QStringLiteral("[A]")};
    try {
        fis.Configuracoes().LerParams(QStringLiteral("/nao/existe.ini"));
        // Reached only when nothing was thrown; without it the test would pass silently.
        FAIL() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Arquivo de Parâmetro não encontrado: /nao/existe.ini");
    }
    EXPECT_EQ(fis.Configuracoes().WebServices().Params, QStringList{QStringLiteral("[A]")});
}
