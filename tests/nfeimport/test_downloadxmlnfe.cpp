/*
 * Drives the form that downloads a note's XML through a plugin library, steering that library from
 * outside. SetUp makes a program folder and hands the log and picture paths over in KD_BAIXAR_*
 * environment variables. A test then installs the plugin, may write Config.ini, and after that
 * asks for the form, which is built on first use. Results are read back from the call log, the
 * scripted message boxes, the form's fields and the disk. One test goes further and runs the form
 * from the import screen.
 */
#include "importtest.h"

#include "nfeimport/download/tfrmdownloadxmlnfe.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "platform/os/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/formregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kd::testing {
namespace {

using nfeimport::download::TfrmDownloadXMLNFe;

class DownloadFormTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        m_program = m_folder.filePath(QStringLiteral("programa"));
        QDir().mkpath(m_program);
        m_log = m_folder.filePath(QStringLiteral("chamadas.log"));
        m_oldCurrent = QDir::currentPath();
        // The log shows the library being given the bare name Captcha.jpg, so a relative path has
        // to resolve inside the test's own folder, not where the tests were started.
        QDir::setCurrent(m_folder.path());
        const QString picture = m_folder.filePath(QStringLiteral("origem.png"));
        QImage image(120, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(picture, "PNG");
        qputenv("KD_BAIXAR_LOG", m_log.toLocal8Bit());
        qputenv("KD_BAIXAR_CAPTCHA", picture.toLocal8Bit());
        // Cleared because a value inherited from the shell or from an earlier test would change
        // how the library answers.
        qunsetenv("KD_BAIXAR_RESULT");
        qunsetenv("KD_BAIXAR_CERT");
        qunsetenv("KD_BAIXAR_XML");
    }
    void TearDown() override
    {
        // The form goes first, while the directory and the variables it ran under are still in
        // place.
        m_window.reset();
        QDir::setCurrent(m_oldCurrent);
        for (const char *name : {"KD_BAIXAR_LOG", "KD_BAIXAR_CAPTCHA", "KD_BAIXAR_RESULT",
                                 "KD_BAIXAR_CERT", "KD_BAIXAR_XML"})
            qunsetenv(name);
        ImportTest::TearDown();
    }

    // QFile::copy does not overwrite, so a second call within one test fails the assertion. Call
    // it before iniciar(), which otherwise reports the library as not found.
    void installPlugin()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(DOWNLOAD_PLUGIN),
                                m_program + QStringLiteral("/libBaixarXMLNFe.so")));
    }
    // Takes raw bytes so that a test can write Windows-1252 text, such as \xe3 for ã. WriteOnly
    // truncates, so each call replaces the whole file.
    void config(const QByteArray &windows1252)
    {
        QFile f(m_program + QStringLiteral("/Config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(windows1252);
    }
    // Built on first use, so a test can put the plugin and Config.ini in place beforehand. After
    // m_window.reset() the next call builds a fresh form.
    TfrmDownloadXMLNFe &window()
    {
        if (!m_window)
            m_window = std::make_unique<TfrmDownloadXMLNFe>(m_program);
        return *m_window;
    }
    QLineEdit *edit(const char *name)
    {
        // Gives null when no child has that object name, and the callers use the result directly,
        // so renaming an edit in the form breaks these tests.
        return window().findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // The calls the library saw, each "name|argument|…" as Windows-1252 bytes.
    QList<QByteArray> calls() const
    {
        QFile f(m_log);
        // No log means no call was made, which is why tests can delete the file to start counting
        // afresh.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    QString m_program;
    QString m_log;
    QString m_oldCurrent;
    std::unique_ptr<TfrmDownloadXMLNFe> m_window;
};

TEST_F(DownloadFormTest, WithoutTheLibraryTheFormSaysSo)
{
    m_script.answer(dialogs::Button::Ok);
    window().iniciar();
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().front().text,
              QStringLiteral("Não foi possivel encontrar a DLL. \"libBaixarXMLNFe.so\""));
    // Nothing else can be asked of it.
    edit("EditChave")->setText(kKey);
    window().baixar();
    window().atualizarCaptcha();
    EXPECT_EQ(m_script.calls().size(), 1);
}

TEST_F(DownloadFormTest, TheProxyReachesTheLibraryBeforeTheFirstCaptchaOnlyWhenSwitchedOn)
{
    installPlugin();
    // The registry holds the password that must be used, with ñ expected as byte \xf1 in the log;
    // the one in Config.ini is a decoy.
    os::Registry().writeString(TfrmDownloadXMLNFe::chaveDoProxy(), QStringLiteral("Pass"),
                               QStringLiteral("señha"));
    struct Case
    {
        const char *name;
        QByteArray ativado;
        QList<QByteArray> expected;
    };
    const Case cases[] = {
        {"on", "1", {"Proxy|proxy.loja|8080|jo\xe3o|se\xf1ha", "Captcha|Captcha.jpg"}},
        {"off", "0", {"Captcha|Captcha.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Old log lines and the old form would carry the previous case's setting into this one.
        QFile::remove(m_log);
        m_window.reset();
        // The password in the shared file is not the one used.
        config("[Proxy]\r\nHost=proxy.loja\r\nPort=8080\r\nUser=jo\xe3o\r\nPass=errada\r\n"
               "Ativado="
               + c.ativado + "\r\n");
        window().iniciar();
        // Comparing the whole list also checks the order: the proxy line has to come before the
        // captcha line.
        EXPECT_EQ(calls(), c.expected);
        EXPECT_FALSE(
            window().findChild<QLabel *>(QStringLiteral("ImgCaptcha"))->pixmap().isNull());
        EXPECT_EQ(edit("EditProxyUser")->text(), QStringLiteral("joão"));
        // This Config.ini has no Pasta section, so the folder is the default one under the program
        // folder.
        EXPECT_EQ(edit("EditPasta")->text(), m_program + QStringLiteral("/nfe/xml_entradas"));
    }
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(DownloadFormTest, TheKeyGoesAsTypedAndTheFileIsNamedByItsDigits)
{
    installPlugin();
    config("[Certificado]\r\nSerial=\r\n[Pasta]\r\nPasta=" + m_folder.filePath("xml").toLocal8Bit()
           + "\r\n");
    window().iniciar();
    // The 44 digits of the key with four separators, 48 characters in all. The library gets all
    // 48, while the file name has the digits alone.
    const QString typed = QStringLiteral("3526 1299.9999-9999 9999550010000001231123456780");
    struct Case
    {
        const char *name;
        QString serial;
        const char *operation;
    };
    const Case cases[] = {
        {"without certificate", QString(), "BaixarXMLNFeSemCert"},
        {"with certificate", QStringLiteral("4F2A"), "BaixarXMLNFeComCert"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_log);
        // The previous pass ended as Accepted, and the check for 0 further down needs a clean
        // start.
        window().setResult(0);
        qunsetenv("KD_BAIXAR_RESULT");
        // The serial picks the operation: empty gives BaixarXMLNFeSemCert, 4F2A gives
        // BaixarXMLNFeComCert.
        edit("EditCertSerialNumber")->setText(c.serial);
        edit("EditChave")->setText(typed);
        edit("EditCaptcha")->setText(QStringLiteral("XÇ12"));
        m_script.answer(dialogs::Button::Ok);
        window().baixar();
        const QByteArray file = m_folder.filePath("xml").toLocal8Bit() + "/" + kKey.toLatin1()
                                + ".xml";
        // The literal is split after \xc7 because the digits 1 and 2 would otherwise be read as
        // part of the hex escape.
        EXPECT_EQ(calls(), QList<QByteArray>({QByteArray(c.operation) + "|" + typed.toLatin1()
                                                  + "|X\xc7"
                                                    "12|"
                                                  + file,
                                              "Msg"}));
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Captcha inválido"));
        EXPECT_EQ(window().result(), 0);
        EXPECT_TRUE(edit("EditCaptcha")->text().isEmpty());

        qputenv("KD_BAIXAR_RESULT", "1");
        // The refusal emptied the field, so the second attempt has to type a captcha again.
        edit("EditCaptcha")->setText(QStringLiteral("AB12"));
        window().baixar();
        EXPECT_EQ(window().result(), int(QDialog::Accepted));
        EXPECT_EQ(window().property("chave").toString(), typed);
        EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(file)));
    }
}

TEST_F(DownloadFormTest, AKeyWithAWrongCheckDigitNeverReachesTheLibrary)
{
    installPlugin();
    window().iniciar();
    // Drops what iniciar() logged, so that any line found at the end comes from baixar().
    QFile::remove(m_log);
    // Three ways to fail: the last digit changed from 0 to 1, one digit short at 43, and empty.
    for (const QString &key :
         {QString(kKey).replace(43, 1, QLatin1Char('1')), kKey.left(43), QString()}) {
        SCOPED_TRACE(key.toStdString());
        edit("EditChave")->setText(key);
        m_script.answer(dialogs::Button::Ok);
        window().baixar();
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Chave de acesso inválida."));
    }
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DownloadFormTest, EscapeLeavesTheFlagAndTheCertificateIsChosenThroughTheLibrary)
{
    installPlugin();
    window().iniciar();
    qputenv("KD_BAIXAR_CERT", "7A3F09");
    window().buscarCertificado();
    EXPECT_EQ(edit("EditCertSerialNumber")->text(), QStringLiteral("7A3F09"));
    // Uses contains() because the log also has the lines from iniciar().
    EXPECT_TRUE(calls().contains("SetCertificadoDigital|7A3F09"));

    // A value from before, to show that leaving by Escape does not touch the property.
    window().setProperty("chave", QStringLiteral("anterior"));
    window().show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the edit, as when the user is typing there, and the dialog still has to close.
    // sendEvent() delivers before it returns, so the outcome can be checked at once.
    QCoreApplication::sendEvent(edit("EditChave"), &escape);
    EXPECT_EQ(window().result(), int(QDialog::Rejected));
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().property("chave").toString(), QStringLiteral("anterior"));
}

TEST_F(DownloadFormTest, TheImportScreenImportsTheDownloadedKey)
{
    installPlugin();
    qputenv("KD_BAIXAR_RESULT", "1");
    qputenv("KD_BAIXAR_XML", importFixture().toLocal8Bit());
    // Declared before the screen, which works through a pointer to it, so it is destroyed after
    // the screen.
    ui::FormRegistry forms;
    forms.add(TfrmDownloadXMLNFe::className(), [this](QWidget *owner) -> QDialog * {
        return new TfrmDownloadXMLNFe(m_program, owner);
    });
    nfeimport::ImportServices s(*m_modulo);
    s.forms = &forms;
    s.programFolder = m_program;
    // Plays the user in place of a modal loop: fills in the key and captcha, downloads, and
    // returns the dialog's result. The cast to a reference throws if the screen opens any other
    // form.
    s.runDialog = [](QDialog &d) {
        auto &form = dynamic_cast<TfrmDownloadXMLNFe &>(d);
        form.iniciar();
        form.findChild<QLineEdit *>(QStringLiteral("EditChave"))->setText(kKey);
        form.findChild<QLineEdit *>(QStringLiteral("EditCaptcha"))->setText(QStringLiteral("AB"));
        form.baixar();
        return form.result();
    };
    nfeimport::Tfrmimporta_nfe screen(std::move(s));
    screen.importarOnline();
    EXPECT_EQ(screen.findChild<QLineEdit *>(QStringLiteral("eid"))->text(), kKey);
    EXPECT_TRUE(QFile::exists(m_program + QStringLiteral("/nfe/xml_entradas/") + kKey
                              + QStringLiteral(".xml")));
}

TEST_F(DownloadFormTest, TheWindowsFitTheSmallestScreen)
{
    window().show();
    EXPECT_LE(window().width(), 1366);
    EXPECT_LE(window().height(), 768);
    // The size hint is checked too, so a layout that wants more than 768 fails even when the
    // window itself is held smaller.
    EXPECT_LE(window().sizeHint().height(), 768);
}

} // namespace
} // namespace kd::testing
