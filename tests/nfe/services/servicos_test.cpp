/*
 * Tests how TFisNFe finds the address, version and SOAP action of a web service in an INI table,
 * and how the schema files present in a folder settle the version used. The ServicesTable tests
 * read a small fixture table and build their own schema folders, so both sides of a lookup are
 * under the test's control. The BuiltInServicesTable tests make their own component and check
 * which table is loaded, depending on whether the configured INI file exists. Lookups report
 * through reference arguments, and failures arrive as EFisDFeException.
 */
#include "fixture.h"

#include "nfe/model/xml/fisexception.h"

#include <gtest/gtest.h>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;
using codes::TLayOut;
using codes::TnfeTipoAmbiente;

namespace {

// A component reading the fixture table, with a schema folder of the given files.
class ServicesTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory has to exist before useSchemas runs, because that dereferences dir.
        dir = scratch();
        fis.Configuracoes().Arquivos().setIniServicos(
            fixture(QStringLiteral("FisNFeServicos.ini")));
        useSchemas({QStringLiteral("nfe_v4.00.xsd")});
    }

    void useSchemas(const QStringList &files)
    {
        // The counter gives every call a new folder name: SetUp takes s1, and a test that calls
        // again gets s2. Files from an earlier call therefore never mix with the new set.
        fis.Configuracoes().Arquivos().setPathSchemas(
            schemaFolder(*dir, QStringLiteral("s%1").arg(++folders), files));
    }

    // Runs the call and returns the exception's message, so that a test can compare the text with
    // EXPECT_EQ. If nothing is thrown the marker string comes back and the comparison fails
    // readably. An exception of another type is not caught here and fails the test through
    // GoogleTest.
    std::string raised(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EFisDFeException &e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    // Declared before fis, so it is destroyed after it and the component never outlives the
    // directory it was pointed at.
    std::unique_ptr<QTemporaryDir> dir;
    TFisNFe fis;
    int folders = 0;
};

} // namespace

TEST_F(ServicesTable, StateHandsOverToTheSharedAuthoriser)
{
    fis.Configuracoes().WebServices().setUF(QStringLiteral("AL"));
    fis.Configuracoes().WebServices().Ambiente = TnfeTipoAmbiente::taProducao;
    // This overload takes the version as a result, so the starting 0 is not a request; the 4.0
    // expected below matches the one schema version SetUp provides.
    double versao = 0;
    QString url;
    fis.LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
    EXPECT_EQ(url, "https://127.0.0.1/svrs/NfeStatusServico4");
    EXPECT_DOUBLE_EQ(versao, 4.0);
    EXPECT_EQ(fis.LerVersaoDeParams(TLayOut::LayNfeStatusServico), "4.00");
}

TEST_F(ServicesTable, ContingencyFormOfIssueTakesItsSectionWhateverTheState)
{
    fis.Configuracoes().WebServices().Ambiente = TnfeTipoAmbiente::taProducao;
    fis.Configuracoes().Geral().FormaEmissao = codes::TnfeTipoEmissao::teSVCAN;
    // Three states must all end at the same svcan address, which shows that the form of issue
    // outranks the UF when the section is chosen.
    for (const char *uf : {"AL", "SP", "MG"}) {
        SCOPED_TRACE(uf);
        fis.Configuracoes().WebServices().setUF(QString::fromLatin1(uf));
        double versao = 0;
        QString url;
        fis.LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
        EXPECT_EQ(url, "https://127.0.0.1/svcan/NfeStatusServico4");
    }
}

TEST_F(ServicesTable, KeyLookUpTakesTheBestVersionNotAboveTheOneAsked)
{
    struct Row
    {
        const char *name;
        const char *uf;
        const char *servico;
        double asked;
        const char *url;
        double found;
    };
    // Asking for 4.00 where the best key is 3.10 returns the 3.10 address and lowers the version
    // to 3.10. Asking for 3.00, below the versioned key, falls back to the key without a version
    // and leaves 3.00 as asked. The last row shows that the case of the service name does not
    // matter.
    const Row rows[] = {
        {"older version only", "XX", "NfeStatusServico", 4.00,
         "https://127.0.0.1/xx/NfeStatusServico310", 3.10},
        {"below every version: the plain key", "XX", "NfeStatusServico", 3.00,
         "https://127.0.0.1/xx/NfeStatusServico", 3.00},
        {"one decimal, found by the scan", "YY", "NfeConsultaCadastro", 2.00,
         "https://127.0.0.1/yy/CadConsultaCadastro2", 2.00},
        {"service name in another case", "XX", "nfestatusservico", 3.10,
         "https://127.0.0.1/xx/NfeStatusServico310", 3.10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The version goes in as the one asked for and comes out as the one found, so each row
        // needs its own modifiable copy.
        double versao = row.asked;
        QString url;
        fis.LerServicoDeParams(QStringLiteral("NFe"), QString::fromLatin1(row.uf),
                               TnfeTipoAmbiente::taHomologacao, QString::fromLatin1(row.servico),
                               versao, url);
        EXPECT_EQ(url, row.url);
        EXPECT_DOUBLE_EQ(versao, row.found);
    }
}

TEST_F(ServicesTable, SoapActionComesFromTheNamedSection)
{
    double versao = 4.00;
    QString url, servico, soapAction;
    fis.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("BA"),
                           TnfeTipoAmbiente::taProducao, QStringLiteral("NfeStatusServico"),
                           versao, url, servico, soapAction);
    EXPECT_EQ(url, "https://127.0.0.1/ba/NfeStatusServico4");
    EXPECT_EQ(soapAction, "http://127.0.0.1/wsdl/NFeStatusServico4/nfeStatusServicoNF");
    // The service name stays empty here although the address and the SOAP action are filled in.
    EXPECT_TRUE(servico.isEmpty());
}

TEST_F(ServicesTable, LookUpFailuresNameTheSectionAndTheTable)
{
    // Every question is put for homologation, which is why the section names in the messages end
    // in _H.
    auto ask = [this](const char *modelo, const char *uf, const char *servico) {
        return raised([&] {
            double versao = 4.00;
            QString url;
            fis.LerServicoDeParams(QString::fromLatin1(modelo), QString::fromLatin1(uf),
                                   TnfeTipoAmbiente::taHomologacao, QString::fromLatin1(servico),
                                   versao, url);
        });
    };
    EXPECT_EQ(ask("NFe", "C1", "NfeStatusServico"),
              "Redirecionamento circular detectado: Sessão \"NFe_C1_H\" no arquivo "
              "\"FisNFeServicos\"");
    EXPECT_EQ(ask("NFe", "QQ", "NfeStatusServico"),
              "Sessão \"NFe_QQ_H\", não encontrada no arquivo \"FisNFeServicos\"");
    // The section ZZ exists but lacks the service, so the message differs from the one for QQ,
    // where the section itself is missing.
    EXPECT_EQ(ask("NFe", "ZZ", "NfeStatusServico"),
              "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_ZZ_H\" "
              "no arquivo \"FisNFeServicos\"");
    // The model and the UF are checked for being empty with messages of their own, instead of a
    // complaint about an oddly named section.
    EXPECT_EQ(ask("", "ZZ", "NfeStatusServico"), "ModeloDFe não pode ser vazio");
    EXPECT_EQ(ask("NFe", "", "NfeStatusServico"), "UF não pode ser vazia");
}

TEST_F(ServicesTable, SchemaFilesSettleTheVersion)
{
    // The leiaute file contains the schema's name but does not begin with it, so it must not be
    // picked for consStatServ.
    useSchemas({QStringLiteral("consStatServ_v3.10.xsd"), QStringLiteral("consStatServ_v4.00.xsd"),
                QStringLiteral("leiauteConsStatServ_v4.00.xsd")});
    const QString folder = fis.Configuracoes().Arquivos().PathSchemas();
    double versao = 4.00;
    EXPECT_EQ(fis.LocalizarArquivoSchema(QStringLiteral("consStatServ"), versao),
              folder + "consStatServ_v4.00.xsd");
    // With 3.10 and 4.00 on disk, a request for 3.50 takes the highest version not above it and
    // writes 3.10 back. A request for 3.00 has nothing at or below it, so the path is empty and
    // the version becomes 0. versao is set again before each request because the call overwrites
    // it.
    versao = 3.50;
    EXPECT_EQ(fis.LocalizarArquivoSchema(QStringLiteral("consStatServ"), versao),
              folder + "consStatServ_v3.10.xsd");
    EXPECT_DOUBLE_EQ(versao, 3.10);
    versao = 3.00;
    EXPECT_TRUE(fis.LocalizarArquivoSchema(QStringLiteral("consStatServ"), versao).isEmpty());
    EXPECT_DOUBLE_EQ(versao, 0);

    // A service asked for 4.00 where the folder has only 3.10 speaks 3.10.
    useSchemas({QStringLiteral("consStatServ_v3.10.xsd")});
    fis.Configuracoes().WebServices().setUF(QStringLiteral("AL"));
    fis.Configuracoes().WebServices().Ambiente = TnfeTipoAmbiente::taProducao;
    double found = 0;
    QString url;
    fis.LerServicoDeParams(TLayOut::LayNfeStatusServico, found, url);
    EXPECT_DOUBLE_EQ(found, 3.10);
    // The address is the same as with the 4.00 schema; what the older schema changes is the
    // version reported.
    EXPECT_EQ(url, "https://127.0.0.1/svrs/NfeStatusServico4");
}

TEST_F(ServicesTable, SchemaNameInAnotherCaseMatchesOnlyTheExactVersion)
{
    // The file name is all lower case. An exact request for 3.10 still finds it and returns the
    // name as spelled on disk, but 3.50 does not fall back to it as it does with a correctly
    // spelled name.
    useSchemas({QStringLiteral("consstatserv_v3.10.xsd")});
    const QString folder = fis.Configuracoes().Arquivos().PathSchemas();
    double versao = 3.10;
    EXPECT_EQ(fis.LocalizarArquivoSchema(QStringLiteral("consStatServ"), versao),
              folder + "consstatserv_v3.10.xsd");
    versao = 3.50;
    EXPECT_TRUE(fis.LocalizarArquivoSchema(QStringLiteral("consStatServ"), versao).isEmpty());
}

TEST_F(ServicesTable, EmptySchemaFolderStopsEveryLookUpWithASchema)
{
    // The folder is not literally empty: it holds a text file, which must not count as a schema.
    useSchemas({QStringLiteral("leia-me.txt")});
    const QString folder = fis.Configuracoes().Arquivos().PathSchemas();
    fis.Configuracoes().WebServices().setUF(QStringLiteral("AL"));
    fis.Configuracoes().WebServices().Ambiente = TnfeTipoAmbiente::taProducao;
    EXPECT_EQ(raised([&] {
                  double v = 0;
                  QString url;
                  fis.LerServicoDeParams(TLayOut::LayNfeStatusServico, v, url);
              }),
              ("Nenhum arquivo de Schema encontrado na pasta: \n" + folder).toStdString());
    // The QR-code address has no schema.
    EXPECT_EQ(fis.LerURLDeParams(QStringLiteral("NFCe"), QStringLiteral("AL"),
                                 TnfeTipoAmbiente::taHomologacao, QStringLiteral("URL-QRCode"), 0),
              "http://127.0.0.1/qrcode");
}

TEST_F(ServicesTable, SchemaNamesOfServicesAndEvents)
{
    useSchemas({QStringLiteral("consStatServ_v4.00.xsd"), QStringLiteral("envEvento_v1.00.xsd")});
    const QString folder = fis.Configuracoes().Arquivos().PathSchemas();
    EXPECT_EQ(fis.GerarNomeArqSchema(TLayOut::LayNfeStatusServico, 4.00),
              folder + "consStatServ_v4.00.xsd");
    // Events have a version of their own: 4.00 is asked for, and the envEvento file at 1.00 is the
    // best match.
    EXPECT_EQ(fis.GerarNomeArqSchema(TLayOut::LayNFeEvento, 4.00), folder + "envEvento_v1.00.xsd");
    // Neither event file was put in the folder, so this name is built from the event and the
    // version without needing the file to exist. A version of 0 gives an empty name.
    EXPECT_EQ(fis.GerarNomeArqSchemaEvento(codes::TSchemaNFe::schEnvCCe, 1.0),
              folder + "e110110_v1.00.xsd");
    EXPECT_EQ(fis.GerarNomeArqSchemaEvento(codes::TSchemaNFe::schEnvEPEC, 1.0),
              folder + "e110140NFe_v1.00.xsd");
    EXPECT_TRUE(fis.GerarNomeArqSchemaEvento(codes::TSchemaNFe::schEnvCCe, 0).isEmpty());
    EXPECT_EQ(fis.NomeSchemaDoServico(QStringLiteral("URL-QRCode")), "");
    // The version text runs up to the extension and keeps the _1 suffix.
    EXPECT_EQ(fis.VersaoDoArquivoSchema(QStringLiteral("retEnvAverb_v1.00_1.xsd")), "1.00_1");
    // A decimal comma is accepted, and text that is not a number gives 0 instead of an exception.
    EXPECT_DOUBLE_EQ(fis.TextoParaVersao(QStringLiteral("3,10")), 3.10);
    EXPECT_DOUBLE_EQ(fis.TextoParaVersao(QStringLiteral("x")), 0);
}

TEST(BuiltInServicesTable, ServesWhenNoFileStandsInTheProgramFolder)
{
    TFisNFe fis;
    // The path must not exist, since that is what makes the component use its built-in table.
    fis.Configuracoes().Arquivos().setIniServicos(
        QStringLiteral("/nao/existe/FisNFeServicos.ini"));
    fis.Configuracoes().Arquivos().setPathSchemas(
        QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas"));
    fis.CarregarTabelaServicos();
    // The built-in table must match runtime/nfe/services.ini exactly, including its final newline,
    // which join() does not add. Adding or removing a section there means updating this count too.
    EXPECT_EQ(fis.TabelaServicos().sections().size(), 127);
    EXPECT_EQ(fis.Configuracoes().WebServices().Params.join('\n').toUtf8() + '\n',
              readFile(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/nfe/services.ini")));

    struct Row
    {
        const char *uf;
        TnfeTipoAmbiente ambiente;
        const char *host;
    };
    // The hosts are fragments searched for in the address, so paths may change without breaking
    // the test. AL and MA are served by shared authorisers and SP by its own.
    for (const Row &row : {Row{"AL", TnfeTipoAmbiente::taProducao, "svrs.rs.gov.br"},
                           Row{"MA", TnfeTipoAmbiente::taHomologacao, "sefazvirtual"},
                           Row{"SP", TnfeTipoAmbiente::taProducao, "fazenda.sp.gov.br"}}) {
        SCOPED_TRACE(row.uf);
        fis.Configuracoes().WebServices().setUF(QString::fromLatin1(row.uf));
        fis.Configuracoes().WebServices().Ambiente = row.ambiente;
        double versao = 0;
        QString url;
        fis.LerServicoDeParams(TLayOut::LayNfeAutorizacao, versao, url);
        EXPECT_TRUE(url.contains(QLatin1String(row.host))) << url.toStdString();
        EXPECT_DOUBLE_EQ(versao, 4.00);
    }
}

TEST(BuiltInServicesTable, AFileInTheProgramFolderReplacesItWhole)
{
    TFisNFe fis;
    fis.Configuracoes().Arquivos().setIniServicos(fixture(QStringLiteral("FisNFeServicos.ini")));
    fis.CarregarTabelaServicos();
    // The built-in table serves SP in production, as the test above shows, but the fixture has no
    // such section. Finding it here would mean that the two tables had been merged.
    EXPECT_FALSE(fis.TabelaServicos().hasSection(QStringLiteral("NFe_SP_P")));
    EXPECT_TRUE(fis.TabelaServicos().hasSection(QStringLiteral("nfe_svrs_p")));
}
