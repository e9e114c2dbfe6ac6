#include "fixture.h"

#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/inicianfe.h"
#include "nfe/services/tfismail.h"
#include "platform/os/paths.h"
#include "smtpstandin.h"

#include <QBuffer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;
using codes::TSchemaNFe;
using codes::TStatusFisNFe;

namespace {

// A DANFE printer that only records what it is asked.
class RecordingDanfe : public notes::TFisDFeDANFeReport
{
public:
    // Filled by the four evento and inutilização methods alone; the DANFE overrides leave no trace
    // here. The order of entries is the order of the calls.
    QStringList calls;
    void ImprimirDANFE(const document::TNFe *) override {}
    void ImprimirDANFECancelado(const document::TNFe *) override {}
    void ImprimirDANFEResumido(const document::TNFe *) override {}
    void ImprimirDANFEPDF(const document::TNFe *) override {}
    void ImprimirDANFEPDF(QIODevice &, const document::TNFe *) override {}
    void ImprimirDANFEResumidoPDF(const document::TNFe *) override {}
    void ImprimirDANFEResumidoPDF(QIODevice &, const document::TNFe *) override {}
    void ImprimirEVENTO() override { calls << QStringLiteral("evento"); }
    void ImprimirEVENTOPDF() override { calls << QStringLiteral("eventoPDF"); }
    void ImprimirINUTILIZACAO() override { calls << QStringLiteral("inutilizacao"); }
    void ImprimirINUTILIZACAOPDF() override { calls << QStringLiteral("inutilizacaoPDF"); }
    QString ArquivoPDF() const override { return QStringLiteral("/tmp/evento.pdf"); }
};

// Lowers the file-size limit of the process for one scope, so that a write fails midway.
class FileSizeLimit
{
public:
    // The default action of SIGXFSZ ends the process, so the signal is ignored before the limit
    // drops; an oversized write then fails with an error the code under test can report.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit as it was. Lowering that too would
        // stop an unprivileged process from raising the soft limit again in the destructor.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler does, so there is no moment when a write could
    // hit the low limit with the deadly default action in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

TEST(TFisNFe, StatusCallsTheHandlerOnlyOnAChange)
{
    TFisNFe fis;
    std::vector<TStatusFisNFe> seen;
    fis.OnStatusChange = [&seen](TFisNFe &sender) { seen.push_back(sender.Status()); };
    // A new component is already idle, so this call changes nothing and is not reported. Of the
    // four calls, the second (idle to service status) and the fourth (back to idle) reach the
    // handler; the third repeats the current status.
    fis.setStatus(TStatusFisNFe::stIdle);
    fis.setStatus(TStatusFisNFe::stNFeStatusServico);
    fis.setStatus(TStatusFisNFe::stNFeStatusServico);
    fis.setStatus(TStatusFisNFe::stIdle);
    EXPECT_EQ(seen, (std::vector<TStatusFisNFe>{TStatusFisNFe::stNFeStatusServico,
                                                TStatusFisNFe::stIdle}));
}

TEST(TFisNFe, ErrorsReachTheLogFirstAndAHandledOneDoesNotRaise)
{
    TFisNFe fis;
    QStringList logged;
    bool handle = false;
    // The lambda reads `handle` by reference, so setting it to true further down turns the same
    // handler from one that lets errors through into one that absorbs them.
    fis.OnGerarLog = [&](const QString &msg, bool &tratado) {
        logged << msg;
        tratado = handle;
    };
    const std::runtime_error cause("disco cheio");
    try {
        // The cause's text is appended on a line of its own: "Falhou" and "disco cheio" become
        // "Falhou\ndisco cheio". The log gets the same text behind "ERRO: ".
        fis.GerarException(QStringLiteral("Falhou"), &cause);
        FAIL() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Falhou\ndisco cheio");
    }
    EXPECT_EQ(logged, QStringList{QStringLiteral("ERRO: Falhou\ndisco cheio")});
    handle = true;
    // The handler now answers that the error is handled, so the call returns normally, but the
    // message is logged all the same. Without a cause there is no second line.
    EXPECT_NO_THROW(fis.GerarException(QStringLiteral("De novo")));
    EXPECT_EQ(logged.last(), "ERRO: De novo");

    // Starts as true to show that FazerLog resets it. The handler would also set it to true, as
    // `handle` still is, so false together with an unchanged count of 2 proves that an empty
    // message never reaches the handler.
    bool tratado = true;
    fis.FazerLog(QString(), tratado);
    EXPECT_FALSE(tratado);
    EXPECT_EQ(logged.size(), 2);
}

TEST(TFisNFe, StatusCodeClassesAndAuthorisationRule)
{
    for (int cStat : {100, 110, 150, 301, 302, 303}) {
        EXPECT_TRUE(TFisNFe::CstatConfirmada(cStat)) << cStat;
        EXPECT_TRUE(TFisNFe::CstatProcessado(cStat)) << cStat;
    }
    // 101 and 135 count as cancelled in the next loop, so they must not pass as confirmed; 204 and
    // 0 belong to neither group.
    for (int cStat : {101, 135, 204, 0})
        EXPECT_FALSE(TFisNFe::CstatConfirmada(cStat)) << cStat;
    for (int cStat : {101, 135, 151, 155})
        EXPECT_TRUE(TFisNFe::CstatCancelada(cStat)) << cStat;
    EXPECT_FALSE(TFisNFe::CstatCancelada(100));

    using codes::TnfeModeloDF;
    using codes::TnfeVersaoDF;
    // The answer depends on all three arguments. Version 4.00 holds for both models here, and 2.00
    // fails. Under 3.10 the model and the number decide together: with 13, moNFe passes and moNFCe
    // does not, while moNFCe passes with 35.
    EXPECT_TRUE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve400, TnfeModeloDF::moNFe, 35));
    EXPECT_TRUE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve310, TnfeModeloDF::moNFe, 13));
    EXPECT_FALSE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve200, TnfeModeloDF::moNFe, 35));
    EXPECT_FALSE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve310, TnfeModeloDF::moNFCe, 13));
    EXPECT_TRUE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve310, TnfeModeloDF::moNFCe, 35));
    EXPECT_TRUE(TFisNFe::EhAutorizacao(TnfeVersaoDF::ve400, TnfeModeloDF::moNFCe, 13));
}

TEST(TFisNFe, SchemaOfADocumentByItsMarkers)
{
    struct Row
    {
        const char *xml;
        TSchemaNFe schema;
    };
    // The four evento rows share the same elements, so the tpEvento value alone has to pick the
    // schema; the blanks around the first 110111 must be ignored. A root that matches no marker,
    // such as outro, falls back to schNfe.
    const Row rows[] = {
        {"<NFe><infNFe Id=\"x\"/></NFe>", TSchemaNFe::schNfe},
        {"<cancNFe><infCanc/></cancNFe>", TSchemaNFe::schcancNFe},
        {"<inutNFe><infInut/></inutNFe>", TSchemaNFe::schInutNFe},
        {"<evento><infEvento><tpEvento> 110111 </tpEvento></infEvento></evento>",
         TSchemaNFe::schEnvEventoCancNFe},
        {"<evento><infEvento><tpEvento>210240</tpEvento></infEvento></evento>",
         TSchemaNFe::schEnvConfRecebto},
        {"<evento><infEvento><tpEvento>110140</tpEvento></infEvento></evento>",
         TSchemaNFe::schEnvEPEC},
        {"<evento><infEvento><tpEvento>110110</tpEvento></infEvento></evento>",
         TSchemaNFe::schEnvCCe},
        {"<outro/>", TSchemaNFe::schNfe},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TFisNFe::IdentificaSchema(row.xml), row.schema) << row.xml;
    EXPECT_EQ(TFisNFe().GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
}

TEST(TFisNFe, GravarWritesUtf8WithItsDeclarationIntoNewFolders)
{
    auto dir = scratch();
    TFisNFe fis;
    // Neither docs nor novo has been made by the test, so the first Gravar has to create both
    // levels.
    fis.Configuracoes().Arquivos().setPathSalvar(dir->filePath(QStringLiteral("docs/novo")));
    struct Row
    {
        const char *name;
        QByteArray content;
        // Says whether the content is UTF-8 already. If so, an existing declaration is kept as
        // written, even in lower case. If not, each 8-bit character is converted (E7 becomes C3
        // A7), a declaration of another encoding is replaced and the "<->" marks disappear.
        bool utf8;
        QByteArray expected;
    };
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const Row rows[] = {
        {"sem declaracao", "<a>a\xC3\xA7\xC3\xA3o</a>", true, decl + "<a>a\xC3\xA7\xC3\xA3o</a>"},
        {"ja declarado", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", true,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
        {"8 bits", "<a>a\xE7\xE3o<-><-></a>", false, decl + "<a>a\xC3\xA7\xC3\xA3o</a>"},
        {"outra codificacao", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE7</a>", false,
         decl + "<a>\xC3\xA7</a>"},
    };
    int i = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The counter is raised before use, so names start at nota1 and the "8 bits" row lands in
        // nota3-nfe.xml, the file copied at the end of the test. Reordering the rows changes which
        // one is copied.
        const QString name = QStringLiteral("nota%1-nfe.xml").arg(++i);
        ASSERT_TRUE(fis.Gravar(name, row.content, {}, row.utf8));
        EXPECT_EQ(readFile(dir->filePath(QStringLiteral("docs/novo/") + name)), row.expected);
    }
    // The folder of the name comes first, then aPath.
    ASSERT_TRUE(fis.Gravar(dir->filePath(QStringLiteral("outra/x.xml")), "<a/>",
                           dir->filePath(QStringLiteral("nao"))));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath(QStringLiteral("outra/x.xml"))));
    ASSERT_TRUE(
        fis.Gravar(QStringLiteral("y.xml"), "<a/>", dir->filePath(QStringLiteral("apath"))));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath(QStringLiteral("apath/y.xml"))));

    const QString copy = QStringLiteral(
        KARDOMIR_BINARY_DIR "/test-artifacts/"
                            "TFisNFe.GravarWritesUtf8WithItsDeclarationIntoNewFolders");
    QDir().mkpath(copy);
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copy + QStringLiteral("/nota3-nfe.xml"));
    QFile::copy(dir->filePath(QStringLiteral("docs/novo/nota3-nfe.xml")),
                copy + QStringLiteral("/nota3-nfe.xml"));
}

TEST(TFisNFe, GravarThatCannotWriteRaisesAndLeavesTheOldFile)
{
    auto dir = scratch();
    TFisNFe fis;
    const QString file = dir->filePath(QStringLiteral("nota-nfe.xml"));
    ASSERT_TRUE(fis.Gravar(file, "<velho/>"));
    const QByteArray old = readFile(file);
    QStringList logged;
    // This handler leaves the flag alone, so the error is logged and still raised.
    fis.OnGerarLog = [&logged](const QString &msg, bool &) { logged << msg; };
    {
        // The new content is 6 + 200 + 7 = 213 bytes even before a declaration, well over 16, so
        // the write cannot complete. The limit covers the whole process, hence the narrow block
        // around this one call.
        FileSizeLimit limit(16);
        try {
            fis.Gravar(file, QByteArray("<novo>") + QByteArray(200, 'x') + "</novo>");
            ADD_FAILURE() << "no exception";
        } catch (const EFisDFeException &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Erro ao salvar.\n")) << e.what();
        }
    }
    // A failed save must not cost the previous document: the file still holds what was read before
    // the attempt.
    EXPECT_EQ(readFile(file), old);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("ERRO: Erro ao salvar.\n"));

    // A folder below a plain file cannot be made; handled, the call gives false.
    fis.OnGerarLog = [](const QString &, bool &tratado) { tratado = true; };
    EXPECT_FALSE(fis.Gravar(file + QStringLiteral("/sub/x.xml"), "<a/>"));
    // A path ending in a slash names no file. With the error handled, this too gives false instead
    // of an exception.
    EXPECT_FALSE(fis.Gravar(dir->filePath(QStringLiteral("pasta/")), "<a/>"));
}

TEST(TFisNFe, EmptyFileNameIsRefused)
{
    TFisNFe fis;
    try {
        // Nothing is left after the last slash, so there is no name to save under. No log handler
        // is set, so the error is raised.
        fis.Gravar(QStringLiteral("/tmp/"), "<a/>");
        FAIL() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Erro ao salvar.\nNome de arquivo não informado");
    }
}

TEST(TFisNFe, DanfeLinkClearsWhenEitherSideGoes)
{
    // Held by pointer so that the test can destroy it at a chosen moment: after the first
    // component, but before the last two.
    auto printer = std::make_unique<RecordingDanfe>();
    {
        TFisNFe fis;
        fis.setDANFE(printer.get());
        EXPECT_EQ(printer->FisNFe(), &fis);
        fis.ImprimirEvento();
        fis.ImprimirInutilizacaoPDF();
        EXPECT_EQ(printer->calls,
                  (QStringList{QStringLiteral("evento"), QStringLiteral("inutilizacaoPDF")}));
    }
    // The component went out of scope first; had it not cleared the printer's pointer, this would
    // be a dangling address.
    EXPECT_EQ(printer->FisNFe(), nullptr);

    TFisNFe fis;
    // Linking from the printer's side must set the component's side as well.
    printer->setFisNFe(&fis);
    EXPECT_EQ(fis.DANFE(), printer.get());
    TFisNFe other;
    // A printer serves one component at a time: giving it to `other` makes `fis` let go of it.
    other.setDANFE(printer.get());
    EXPECT_EQ(fis.DANFE(), nullptr);
    printer.reset();
    EXPECT_EQ(other.DANFE(), nullptr);
    try {
        other.ImprimirEventoPDF();
        FAIL() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Componente DANFE não associado.");
    }
}

TEST(TFisNFe, MailSendsTheStreamUnderItsName)
{
    using kd::net::test::SmtpStandin;
    // Must exist before the mail settings below, which take its port, and its user and password
    // must match theirs.
    SmtpStandin server(SmtpStandin::Mode::Plain, "loja", "senha-smtp");
    TFisNFe fis;
    std::vector<TStatusFisNFe> seen;
    fis.OnStatusChange = [&seen](TFisNFe &sender) { seen.push_back(sender.Status()); };
    try {
        // No mail component is attached yet, so sending is refused, and the status must be idle
        // again afterwards despite the exception.
        fis.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NF-e"), {}, {}, {},
                        nullptr, {}, {});
        FAIL() << "no exception";
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Componente FisMail não associado");
    }
    EXPECT_EQ(fis.Status(), TStatusFisNFe::stIdle);

    auto mail = std::make_unique<TFisMail>();
    mail->Servidor.host = QStringLiteral("127.0.0.1");
    mail->Servidor.port = server.port();
    mail->Servidor.security = kd::net::SmtpSecurity::None;
    mail->Servidor.user = QStringLiteral("loja");
    mail->Servidor.password = QStringLiteral("senha-smtp");
    mail->From = QStringLiteral("nfe@loja.test");
    fis.setMAIL(mail.get());

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc>chave 3523</nfeProc>";
    // QBuffer works on `xml` itself and not on a copy, so the array has to outlive the stream.
    QBuffer stream(&xml);
    stream.open(QIODevice::ReadOnly);
    fis.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Sua NF-e"),
                    {QStringLiteral("<b>Segue</b> a nota")},
                    {QStringLiteral("copia@exemplo.test")}, {}, &stream,
                    QStringLiteral("35230000000000000000550010000000011000000010-nfe.xml"),
                    {QStringLiteral("vendas@loja.test")});
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].recipients,
              (std::vector<std::string>{"cliente@exemplo.test", "copia@exemplo.test"}));
    const QByteArray data = QByteArray::fromStdString(mails[0].data);
    EXPECT_TRUE(data.contains("35230000000000000000550010000000011000000010-nfe.xml"));
    // The 67 bytes of XML make 92 Base64 characters, more than the 76 a MIME line may hold, so a
    // line break would spoil a search for the whole text. The first 40 characters stay on one
    // line.
    EXPECT_TRUE(data.contains(xml.toBase64().left(40)));
    EXPECT_TRUE(data.contains("Sua NF-e"));
    // The list also covers the refused attempt, so just its two ends are checked.
    EXPECT_EQ(seen.front(), TStatusFisNFe::stNFeEmail);
    EXPECT_EQ(seen.back(), TStatusFisNFe::stIdle);

    mail.reset();
    EXPECT_EQ(fis.MAIL(), nullptr);
}

TEST(IniciaNFe, SettingsFileFillsTheComponent)
{
    TFisNFe fis;
    RecordingDanfe printer;
    fis.setDANFE(&printer);
    // These three settings start away from the values expected below (landscape, test environment,
    // teSVCAN), so the checks pass only if Inicia_NFe really overwrites them.
    printer.TipoDANFE = codes::TnfeTipoImpressao::tiPaisagem;
    fis.Configuracoes().WebServices().Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
    fis.Configuracoes().Geral().FormaEmissao = codes::TnfeTipoEmissao::teSVCAN;
    Inicia_NFe(fis, fixture(QStringLiteral("Kardomir.ini")));
    const TConfiguracoesNFe &cfg = fis.Configuracoes();
    EXPECT_EQ(cfg.Certificados().ArquivoPFX(), "/certificados/loja.pfx");
    // The certificate path has to reach the SSL object as well as the configuration.
    EXPECT_EQ(fis.SSL().ArquivoPFX(), "/certificados/loja.pfx");
    EXPECT_EQ(cfg.Certificados().Senha(), "segredo da loja");
    EXPECT_EQ(cfg.WebServices().UF(), "BA");
    EXPECT_EQ(cfg.WebServices().Ambiente, codes::TnfeTipoAmbiente::taProducao);
    EXPECT_TRUE(cfg.WebServices().Visualizar);
    EXPECT_FALSE(cfg.Geral().Salvar);
    EXPECT_EQ(cfg.Arquivos().PathSalvar(), "/dados/nfe/salvos/");
    EXPECT_EQ(cfg.Geral().FormaEmissao, codes::TnfeTipoEmissao::teNormal);
    EXPECT_EQ(cfg.Geral().VersaoDF, codes::TnfeVersaoDF::ve400);
    EXPECT_EQ(printer.TipoDANFE, codes::TnfeTipoImpressao::tiRetrato);
    EXPECT_EQ(printer.Logo, "/dados/logo.png");
}

TEST(IniciaNFe, WithoutAFileTheDefaultsHold)
{
    TFisNFe fis;
    // Set to true beforehand to show that a missing file still resets the setting to its default
    // of false, and does not leave the component as it was.
    fis.Configuracoes().WebServices().Visualizar = true;
    Inicia_NFe(fis, QStringLiteral("/nao/existe/Kardomir.ini"));
    const TConfiguracoesNFe &cfg = fis.Configuracoes();
    EXPECT_EQ(cfg.WebServices().UF(), "AL");
    EXPECT_FALSE(cfg.WebServices().Visualizar);
    EXPECT_TRUE(cfg.Geral().Salvar);
    EXPECT_TRUE(cfg.Certificados().Senha().isEmpty());
    EXPECT_TRUE(cfg.Certificados().ArquivoPFX().isEmpty());
    EXPECT_TRUE(cfg.Arquivos().PathSalvar().endsWith("/Docs/"));
    EXPECT_EQ(cfg.WebServices().Ambiente, codes::TnfeTipoAmbiente::taProducao);
    EXPECT_TRUE(ArquivoConfiguracaoNFe().endsWith("/Kardomir.ini"));
}

TEST(IniciaNFe, DataModuleComponentKeepsItsFoldersUnderTheBaseFolder)
{
    TFisNFe fis;
    ConfigurarComponenteDoModulo(fis);
    const TConfiguracoesNFe &cfg = fis.Configuracoes();
    // PathSalvar reads back with a closing slash, while the PathEvento field holds its folder
    // without one; code that appends a file name must allow for the difference.
    EXPECT_EQ(cfg.Arquivos().PathSalvar(), kd::os::baseFolder() + "server/nfe/NFe/");
    EXPECT_EQ(cfg.Arquivos().PathEvento, kd::os::baseFolder() + "server/nfe/NFe");
    EXPECT_TRUE(cfg.Arquivos().PathSchemas().endsWith("/Schemas/"));
    EXPECT_EQ(cfg.Geral().SSLLib(), TSSLLib::libCustom);
    EXPECT_EQ(cfg.Geral().SSLXmlSignLib(), ssl::xsLibXml2);
    EXPECT_TRUE(cfg.Arquivos().SepararPorMes());
    EXPECT_EQ(cfg.WebServices().AguardarConsultaRet, 30000u);
}
