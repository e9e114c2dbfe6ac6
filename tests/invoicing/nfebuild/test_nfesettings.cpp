/*
 * Drives the settings page the way a user does, by filling and clicking controls found by object
 * name, then checks the three places a setting ends up: the NF-e component, the ini file and the
 * controls themselves. Each test gets a fresh fixture whose scratch folder holds the file and the
 * key, so nothing carries over between tests. Data goes from file to page and component through
 * Ler_Config_NFe, and back through btnSalvarConfigClick. Modal dialogs are answered by scripts or
 * runners that have to be set up before the click that opens them.
 */
#include "invoicing/nfebuild/nfesettingspage.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/inicianfe.h"
#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"
#include "nfe/services/tfisnfe.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/os/paths.h"
#include "platform/os/secretprotector.h"
#include "platform/text/inifile.h"
#include "platform/ui/modalrunner.h"

#include "companycertificates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kd::invoicing;
namespace codes = kd::nfe::codes;

// The program folder, the per-user key and "Kardomir.ini" in a scratch folder of the test.
class NFeSettingsTest : public ::testing::Test
{
protected:
    NFeSettingsTest()
    {
        // qgetenv gives a null array when the variable is not set; the destructor relies on that
        // to tell unset from empty.
        m_home = qgetenv("KARDOMIR_HOME");
        // The variable has to point at the scratch folder before programPath is asked for the ini
        // file, or the tests would work on the real program folder.
        qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
        m_file = kd::os::programPath(QStringLiteral("Kardomir.ini"));
        // The component gets its starting values and its DANFE before the page is built on it; the
        // first test looks at those values before any load.
        kd::invoicing::configureInvoiceComponent(m_fis, &m_danfe);
        m_page = std::make_unique<NFeSettingsPage>(m_fis, m_protector, m_file);
    }
    ~NFeSettingsTest() override
    {
        // The page goes first, while the component and protector it was built on still exist and
        // the environment still points at the scratch folder.
        m_page.reset();
        if (m_home.isNull())
            qunsetenv("KARDOMIR_HOME");
        else
            qputenv("KARDOMIR_HOME", m_home);
    }

    template<typename T>
    T *control(const char *name)
    {
        // The lookup needs both the class and the object name to match, so a control that is
        // renamed or changes its class in the page is reported here by name.
        T *found = m_page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    // Replaces the whole file. The bytes go out unchanged, since the file is not opened in text
    // mode, so the tests write \r\n themselves. ASSERT_TRUE needs a void function, and on failure
    // it leaves this helper only.
    void writeFile(const QByteArray &text)
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that is missing or cannot be opened reads as empty bytes.
    QByteArray fileBytes()
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Loads the file from disk again on each call, so a test sees what the page really wrote and
    // not what a control still holds.
    QString stored(const char *section, const char *key)
    {
        kd::text::IniFile ini;
        ini.load(m_file);
        return ini.value(QLatin1String(section), QLatin1String(key));
    }

    // Declared first because m_protector builds its key path from it; being destroyed last, it
    // keeps the folder until everything else is gone.
    QTemporaryDir m_folder;
    QByteArray m_home;
    QString m_file;
    kd::nfe::services::TFisNFe m_fis;
    kd::nfe::danfe::TFisNFeDANFEFR m_danfe;
    // The key path is given outright, so this protector does not depend on KARDOMIR_HOME, which is
    // not yet redirected when members are initialised.
    kd::os::SecretProtector m_protector{m_folder.filePath(QStringLiteral("user/secret.key"))};
    std::unique_ptr<NFeSettingsPage> m_page;
};

TEST_F(NFeSettingsTest, WithoutAFileTheDefaultsAreApplied)
{
    auto &cfg = m_fis.Configuracoes();
    // The window's own settings before any load: folders under the base folder, state SP.
    EXPECT_EQ(cfg.WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(cfg.Arquivos().PathNFe,
              kd::os::varentisPath(QStringLiteral("C:\\Varentis\\server\\nfe\\NFe")));
    EXPECT_EQ(m_danfe.PathPDF(),
              kd::os::varentisPath(QStringLiteral("C:\\Varentis\\Server\\PDF\\")));
    EXPECT_EQ(cfg.Geral().FormatoAlerta(),
              QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    EXPECT_EQ(m_fis.DANFE(), &m_danfe);

    // Loading with no file present is not a no-op: it applies the page's own defaults, which is
    // why the state moves from SP to AL below.
    m_page->Ler_Config_NFe();
    EXPECT_EQ(cfg.Geral().FormaEmissao, codes::TnfeTipoEmissao::teNormal);
    EXPECT_EQ(cfg.WebServices().Ambiente, codes::TnfeTipoAmbiente::taProducao);
    EXPECT_EQ(cfg.WebServices().UF(), QStringLiteral("AL"));
    EXPECT_TRUE(cfg.Geral().Salvar);
    EXPECT_EQ(m_danfe.TipoDANFE, codes::TnfeTipoImpressao::tiRetrato);
    EXPECT_EQ(cfg.Geral().ModeloDFCodigo(), 55);
    EXPECT_EQ(cfg.Geral().VersaoDF, codes::TnfeVersaoDF::ve400);
    EXPECT_EQ(control<QComboBox>("cbUF")->currentText(), QStringLiteral("AL"));
    EXPECT_TRUE(control<QCheckBox>("ckSalvar")->isChecked());
}

TEST_F(NFeSettingsTest, SerialIsNormalisedAndAnUnknownStateKeepsTheComponentsOwn)
{
    writeFile("[WebService]\r\nUF=XX\r\n");
    m_page->Ler_Config_NFe();
    // XX is not in the list, so nothing is selected, and the component keeps SP instead of taking
    // the AL default, which is for a missing setting.
    EXPECT_EQ(control<QComboBox>("cbUF")->currentIndex(), -1);
    EXPECT_EQ(m_fis.Configuracoes().WebServices().UF(), QStringLiteral("SP"));

    // Normalising drops the spaces and raises the letters: "ab 12 cd" becomes "AB12CD" in the
    // component and in the field.
    edit("edtNumSerie")->setText(QStringLiteral("ab 12 cd"));
    m_page->btnSalvarConfigClick();
    // The page says it saved, and where.
    EXPECT_TRUE(control<QLabel>("lblSalvo")
                    ->text()
                    .startsWith(QStringLiteral("Configurações salvas em %1 às ")
                                    .arg(QDir::toNativeSeparators(m_file))))
        << control<QLabel>("lblSalvo")->text().toStdString();
    EXPECT_EQ(m_fis.Configuracoes().Certificados().NumeroSerie(), QStringLiteral("AB12CD"));
    EXPECT_EQ(edit("edtNumSerie")->text(), QStringLiteral("AB12CD"));
    EXPECT_TRUE(kd::text::IniFile().load(m_file));
    // With no state selected the key is written empty, with either line ending accepted, and the
    // component must still hold SP after that save.
    EXPECT_TRUE(fileBytes().contains("UF=\r\n") || fileBytes().contains("UF=\n"))
        << fileBytes().toStdString();
    EXPECT_EQ(m_fis.Configuracoes().WebServices().UF(), QStringLiteral("SP"));
}

TEST_F(NFeSettingsTest, MessageInHexAndPasswordsNeverInTheClear)
{
    control<QPlainTextEdit>("mmEmailMsg")->setPlainText(QStringLiteral("Ok"));
    const std::pair<const char *, QString> passwords[] = {
        {"edtSenha", QStringLiteral("certif-1234")},
        {"edtProxySenha", QStringLiteral("proxy-5678")},
        {"edtSmtpPass", QStringLiteral("smtp-9012")},
        {"edtintegrasenha", QStringLiteral("emporium-3456")}};
    // The integration has to be ticked before saving; unticked, its details are left as stored and
    // the fourth password would not be written.
    control<QCheckBox>("ckHabIntegracao")->setChecked(true);
    for (const auto &[name, value] : passwords)
        edit(name)->setText(value);
    m_page->btnSalvarConfigClick();

    // The message is stored as two hex digits per byte with a line end added: O is 4F, k is 6B,
    // then CR 0D and LF 0A. Reading it back must give "Ok" without that line end.
    EXPECT_EQ(stored("Email", "Mensagem"), QStringLiteral("4F6B0D0A"));
    const QByteArray bytes = fileBytes();
    for (const auto &[name, value] : passwords) {
        EXPECT_FALSE(bytes.contains(value.toUtf8())) << name;
        // Base64 is only an encoding, so a password stored that way would count as being in the
        // clear too.
        EXPECT_FALSE(bytes.contains(value.toUtf8().toBase64())) << name;
        EXPECT_EQ(edit(name)->text(), value) << name << " reloaded";
        EXPECT_EQ(edit(name)->echoMode(), QLineEdit::Password) << name;
    }
    EXPECT_EQ(control<QPlainTextEdit>("mmEmailMsg")->toPlainText(), QStringLiteral("Ok"));
    // Protection applies to the file only; the component needs the plain password to open the
    // certificate.
    EXPECT_EQ(m_fis.Configuracoes().Certificados().Senha(), QByteArray("certif-1234"));

    // A file written in clear text still loads.
    writeFile("[Proxy]\r\nPass=Pass\r\n[Certificado]\r\nSenha=antiga\r\n");
    m_page->Ler_Config_NFe();
    EXPECT_EQ(edit("edtProxySenha")->text(), QStringLiteral("Pass"));
    EXPECT_EQ(m_fis.Configuracoes().WebServices().ProxyPass(), QStringLiteral("Pass"));
    EXPECT_EQ(edit("edtSenha")->text(), QStringLiteral("antiga"));
}

TEST_F(NFeSettingsTest, UntickedIntegrationKeepsTheStoredDetails)
{
    writeFile("[IntegracaoNFE]\r\nhabintegracao=1\r\ntipo=0\r\ndbname=emporium\r\n"
              "hostname=10.0.0.5\r\n");
    m_page->Ler_Config_NFe();
    EXPECT_EQ(edit("edtIntegradbname")->text(), QStringLiteral("emporium"));
    // With the integration on, tipo=0 is what selects Emporium.
    EXPECT_TRUE(m_page->emporiumSelected());
    // Toggles the box that the file had ticked, so from here on the integration is off.
    control<QCheckBox>("ckHabIntegracao")->click();
    // The page is never shown in this test, so isVisible() would be false either way; isVisibleTo
    // asks whether the group would appear if the page did.
    EXPECT_FALSE(control<QWidget>("gbConfigIntegracao")->isVisibleTo(m_page.get()));
    edit("edtIntegradbname")->setText(QStringLiteral("outro"));
    m_page->btnSalvarConfigClick();
    // Only the on/off flag changes in the file. "outro", typed after unticking, is dropped, so
    // ticking the box again later can bring back the old connection.
    EXPECT_EQ(stored("IntegracaoNFE", "habintegracao"), QStringLiteral("0"));
    EXPECT_EQ(stored("IntegracaoNFE", "dbname"), QStringLiteral("emporium"));
    EXPECT_EQ(stored("IntegracaoNFE", "hostname"), QStringLiteral("10.0.0.5"));
}

TEST_F(NFeSettingsTest, TheTicketImportsBranchStoreAndCityAreTypedOnTheIntegrationPage)
{
    m_page->Ler_Config_NFe();
    control<QCheckBox>("ckHabIntegracao")->click();
    edit("edtintegrafilial")->setText(QStringLiteral("2"));
    edit("edtintegraloja")->setText(QStringLiteral("7"));
    edit("edtintegracidade")->setText(QStringLiteral("101"));
    m_page->btnSalvarConfigClick();
    // The branch is padded with zeros to six digits, "2" to "000002", while store and city are
    // stored as typed. The field shows the padded form after the save.
    EXPECT_EQ(stored("IntegracaoNFE", "filial"), QStringLiteral("000002"));
    EXPECT_EQ(stored("IntegracaoNFE", "loja"), QStringLiteral("7"));
    EXPECT_EQ(stored("IntegracaoNFE", "cidade"), QStringLiteral("101"));
    EXPECT_EQ(edit("edtintegrafilial")->text(), QStringLiteral("000002"));

    // Emptied fields go back to the defaults rather than to no branch or store at all.
    for (const char *name : {"edtintegrafilial", "edtintegraloja", "edtintegracidade"})
        edit(name)->clear();
    m_page->btnSalvarConfigClick();
    EXPECT_EQ(stored("IntegracaoNFE", "filial"), QStringLiteral("000001"));
    EXPECT_EQ(stored("IntegracaoNFE", "loja"), QStringLiteral("4"));
    EXPECT_EQ(stored("IntegracaoNFE", "cidade"), QStringLiteral("3242"));
    EXPECT_EQ(edit("edtintegraloja")->text(), QStringLiteral("4"));
}

// A picture of the page for review: only when KARDOMIR_SCREENSHOTS names a folder.
TEST_F(NFeSettingsTest, PictureOfTheIntegrationPageWhenAsked)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENSHOTS not set";
    writeFile("[IntegracaoNFE]\r\nhabintegracao=1\r\ndbname=emporium\r\nloja=5\r\n");
    m_page->Ler_Config_NFe();
    m_page->resize(900, 600);
    m_page->show();
    // The integration page is reached as the last tab, so a tab added after it would change what
    // the picture shows.
    for (QTabWidget *tabs : m_page->findChildren<QTabWidget *>())
        tabs->setCurrentIndex(tabs->count() - 1);
    // Lets pending layout and paint events run so that the grab shows the selected tab.
    QApplication::processEvents();
    const QString name = folder + QStringLiteral("/nfesettings-integracao.png");
    EXPECT_TRUE(m_page->grab().save(name)) << name.toStdString();
}

TEST_F(NFeSettingsTest, PickersFillTheirFieldsAndCancellingChangesNothing)
{
    kd::dialogs::ScopedDialogScript script;
    // Answers are used up in the order they are given: the path goes to the certificate dialog,
    // and the null string then plays a cancelled logo dialog.
    script.answerText(QStringLiteral("/certificados/loja.pfx"));
    m_page->sbtnCaminhoCertClick();
    script.answerText(QString());
    m_page->sbtnLogoMarcaClick();
    EXPECT_EQ(edit("edtCaminho")->text(), QStringLiteral("/certificados/loja.pfx"));
    EXPECT_EQ(edit("edtLogoMarca")->text(), QString());
    // Fatal on purpose, because the lines below index both recorded calls.
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Selecione o Certificado"));
    EXPECT_EQ(script.calls()[0].value, kd::os::sDiretorioAplicacao());
    EXPECT_TRUE(script.calls()[0].filter.contains(QStringLiteral("*.pfx")));
    EXPECT_EQ(script.calls()[1].title, QStringLiteral("Selecione o Logo"));
    // Nothing reaches the file before "Salvar Configurações".
    EXPECT_FALSE(QFile::exists(m_file));
}

TEST_F(NFeSettingsTest, IniciaNFeReadsTheProtectedPassword)
{
    // Inicia_NFe reads through the protector of this user: the key beside the settings.
    const kd::os::SecretProtector userProtector;
    // Inicia_NFe is given only a component and a file, so the password must be saved by a page
    // using the default protector, not the fixture's, which has a key path of its own.
    NFeSettingsPage page(m_fis, userProtector, m_file);
    page.findChild<QLineEdit *>(QStringLiteral("edtSenha"))->setText(QStringLiteral("segredo"));
    page.btnSalvarConfigClick();
    EXPECT_NE(stored("Certificado", "Senha"), QStringLiteral("segredo"));

    // A fresh component has never seen the page, so the password can only have come from the file.
    kd::nfe::services::TFisNFe other;
    kd::nfe::services::Inicia_NFe(other, m_file);
    EXPECT_EQ(other.Configuracoes().Certificados().Senha(), QByteArray("segredo"));
}

TEST_F(NFeSettingsTest, TheReplyIsWrittenWholeAsTempXmlAndShownIndented)
{
    QPlainTextEdit memo;
    QTextEdit viewer;
    memo.setPlainText(QStringLiteral("<retConsSit><cStat>100</cStat></retConsSit>"));
    // Two replies are shown in a row so that the comparison below proves the second replaces the
    // first in temp.xml instead of being added to it.
    NFeSettingsPage::Exibir_Retorno(&memo, &viewer);
    memo.setPlainText(QStringLiteral("<retEnvEvento><cStat>135</cStat></retEnvEvento>"));
    NFeSettingsPage::Exibir_Retorno(&memo, &viewer);
    QFile temp(m_folder.filePath(QStringLiteral("temp.xml")));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    // The file keeps the reply on one line as received, plus a line end; only the viewer gets the
    // version indented by four spaces.
    EXPECT_EQ(temp.readAll(), QByteArray("<retEnvEvento><cStat>135</cStat></retEnvEvento>\r\n"));
    EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("\n    <cStat>135</cStat>")))
        << viewer.toPlainText().toStdString();
}

// The "..." of the serial shows the picker over the page, modal; a PKCS#12 file chosen in it
// fills the path, password and serial, and the saved settings sign with that file.
TEST_F(NFeSettingsTest, CertificatePickerTakesAPkcs12FileAndCancellingKeepsWhatWasTyped)
{
    const auto &certs = kd::nfe::ssl::test::CompanyCertificates::get();
    ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
    // Points at a module that does not exist, so the result does not depend on a token or driver
    // installed on the machine.
    m_fis.SSL().ModuloPKCS11 = QStringLiteral("/nao/existe/pkcs11.so");
    m_page->show();
    // Deliberately wrong for the test certificate: the first half checks that it survives a
    // cancel, the second that it leads to a password prompt.
    edit("edtSenha")->setText(QStringLiteral("errada"));
    edit("edtCNPJauth")->setText(QStringLiteral("11222333000181"));
    edit("edtNumSerie")->setText(QStringLiteral("DIGITADO"));
    auto *getCert = control<QAbstractButton>("sbtnGetCert");

    kd::ui::ModalRunner cancel;
    // Registered before the click because the picker is modal: mouseClick returns only after the
    // dialog closes, so the callback has to close it.
    cancel.whenShown<kd::nfe::ssl::TfrmSelecionarCertificado>(
        [&](kd::nfe::ssl::TfrmSelecionarCertificado &picker) {
            EXPECT_EQ(picker.parentWidget(), m_page.get());
            QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnCancelar")),
                              Qt::LeftButton);
        });
    QTest::mouseClick(getCert, Qt::LeftButton);
    // The expectations inside the callback run only if the picker appeared, so this must be
    // checked as well.
    EXPECT_TRUE(cancel.called());
    EXPECT_EQ(edit("edtNumSerie")->text(), QStringLiteral("DIGITADO"));
    EXPECT_EQ(edit("edtSenha")->text(), QStringLiteral("errada"));

    kd::dialogs::ScopedDialogScript script;
    script.answerText(certs.empresa.pfx);
    script.answerText(certs.empresa.password); // the typed password does not open it
    kd::ui::ModalRunner choose;
    choose.whenShown<kd::nfe::ssl::TfrmSelecionarCertificado>(
        [&](kd::nfe::ssl::TfrmSelecionarCertificado &picker) {
            EXPECT_TRUE(picker.isModal());
            QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnArquivoPFX")),
                              Qt::LeftButton);
            QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnOK")),
                              Qt::LeftButton);
        });
    QTest::mouseClick(getCert, Qt::LeftButton);
    EXPECT_TRUE(choose.called());
    // Both answers used means that the file was chosen and that the password was asked for after
    // "errada" failed.
    EXPECT_EQ(script.pendingAnswers(), 0);
    EXPECT_EQ(edit("edtCaminho")->text(), certs.empresa.pfx);
    EXPECT_EQ(edit("edtSenha")->text(), certs.empresa.password);
    // The expected serial is read straight from the file, so the test holds no fixed number that a
    // new certificate would break.
    EXPECT_EQ(edit("edtNumSerie")->text(),
              kd::nfe::ssl::lerArquivoPFX(certs.empresa.pfx, certs.empresa.password.toUtf8())
                  .NumeroSerie);
    EXPECT_EQ(edit("edtCNPJauth")->text(), QStringLiteral("11222333000181"));

    m_page->btnSalvarConfigClick();
    // Loads from the path and password just saved into the component; the CNPJ then comes from the
    // certificate itself, not from the edtCNPJauth field.
    m_fis.SSL().CarregarCertificado();
    EXPECT_EQ(m_fis.SSL().CertCNPJ(), QStringLiteral("11222333000181"));
}

} // namespace
