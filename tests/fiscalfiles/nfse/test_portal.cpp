#include "fiscalfiles/nfse/tfrmnotafiscalservico.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/os/registry.h"
#include "portalstandin.h"
#include "testcertificates.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kd::fiscalfiles::nfse;
using kd::net::test::PortalStandin;
using kd::net::test::TestCertificates;

namespace {

const QByteArray kLoginPage
    = "<html><head><title>Nota Carioca</title></head><body><p id='m'>senhaweb login</p></body>"
      "</html>";

// The browser of this test process alone trusts the key of the test authority's server
// certificate, through Chromium's own pinning flag; nothing of the system's trust changes.
// It must be set before the first page of the process is made.
void trustTestServerKey()
{
    // The initialiser of a static local runs once, so the flags aren't appended again for each
    // test in the process.
    static const bool done = [] {
        const TestCertificates &certs = TestCertificates::get();
        // Flags already in the environment are kept. The added text starts with a space to part it
        // from them, and trimmed() removes that space when there were none.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += " --disable-gpu --ignore-certificate-errors-spki-list="
                 + PortalStandin::publicKeyPin(certs.serverPem);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        // Chromium doesn't start as root with its sandbox on, which matters where tests run as
        // root, as in many containers.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }();
    (void)done;
}

// toPlainText() answers later through a callback, so this keeps the event loop turning until it
// comes, for at most 200 x 25 ms = 5 seconds. The text is empty if no answer came in that time.
QString pageText(QWebEnginePage *page)
{
    QString text;
    bool ready = false;
    page->toPlainText([&](const QString &t) {
        text = t;
        ready = true;
    });
    for (int i = 0; i < 200 && !ready; ++i)
        QTest::qWait(25);
    return text;
}

class PortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trustTestServerKey();
        ASSERT_TRUE(TestCertificates::get().error.isEmpty())
            << TestCertificates::get().error.toStdString();
    }

    kd::dialogs::ScopedDialogScript script;
};

TEST_F(PortalTest, TheLogInPageOfATrustedPortalLoads)
{
    const TestCertificates &certs = TestCertificates::get();
    PortalStandin portal(certs.serverPem.toStdString(), certs.serverKey.toStdString(), kLoginPage);
    TfrmNotaFiscalServico window(QStringLiteral("localhost:%1").arg(portal.port()));
    QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
    window.show();
    // wait() only notices signals that arrive while it runs; the second condition accepts a load
    // that had already finished.
    ASSERT_TRUE(loaded.wait(30000) || !loaded.isEmpty());
    EXPECT_TRUE(loaded.last().at(0).toBool());
    EXPECT_EQ(window.browser()->url().toString(),
              QStringLiteral("https://localhost:%1/senhaweb/login.aspx").arg(portal.port()));
    EXPECT_TRUE(pageText(window.browser()->page()).contains("senhaweb login"));
    EXPECT_TRUE(window.refusedCertificates().isEmpty());
    EXPECT_TRUE(portal.paths().contains("/senhaweb/login.aspx"));
}

TEST_F(PortalTest, APortalWhoseCertificateFailsIsRefusedAndNothingIsShown)
{
    // The pinned key belongs to the server certificate, so the self-signed one isn't covered by
    // the flag and has to fail the browser's check.
    const TestCertificates &certs = TestCertificates::get();
    PortalStandin portal(certs.selfSignedPem.toStdString(), certs.selfSignedKey.toStdString(),
                         kLoginPage);
    TfrmNotaFiscalServico window(QStringLiteral("localhost:%1").arg(portal.port()));
    QSignalSpy refused(&window, &TfrmNotaFiscalServico::certificateRefused);
    QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
    window.show();
    ASSERT_TRUE(loaded.wait(30000) || !loaded.isEmpty());
    EXPECT_FALSE(loaded.last().at(0).toBool());
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(pageText(window.browser()->page()).contains("senhaweb login"));
    EXPECT_TRUE(portal.paths().isEmpty());
}

TEST_F(PortalTest, WithoutAHostTheWindowSaysSoAndGoesNowhere)
{
    // Queued before the window exists, so the answer is ready whenever the message comes up.
    script.answer(kd::dialogs::Button::Ok);
    TfrmNotaFiscalServico window(QString{});
    window.show();
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls().at(0).text, "O endereço do portal da NFS-e não está configurado.");
    EXPECT_TRUE(window.browser()->url().isEmpty());
}

TEST_F(PortalTest, TheAddressTakesOnlyAHostAndTheHostIsASetting)
{
    EXPECT_EQ(TfrmNotaFiscalServico::pageAddress("notacarioca.rio.gov.br").toString(),
              "https://notacarioca.rio.gov.br/senhaweb/login.aspx");
    // In a web address the part before @ is a user name and the real host follows it, so such text
    // is refused with an empty address, as is a blank one.
    EXPECT_TRUE(TfrmNotaFiscalServico::pageAddress("user@evil.example").isEmpty());
    EXPECT_TRUE(TfrmNotaFiscalServico::pageAddress("   ").isEmpty());
    // A registry file in a temporary folder starts out empty, which the default needs, and leaves
    // the user's own settings alone.
    QTemporaryDir dir;
    kd::os::Registry registry(dir.filePath("registry.ini"));
    // Nothing stored: the Nota Carioca portal, the settings panel's default.
    EXPECT_EQ(TfrmNotaFiscalServico::portalHost(registry), "notacarioca.rio.gov.br");
    ASSERT_TRUE(TfrmNotaFiscalServico::setPortalHost(registry, "nfse.example.gov.br"));
    EXPECT_EQ(TfrmNotaFiscalServico::portalHost(registry), "nfse.example.gov.br");
}

TEST_F(PortalTest, MaximizarMaximisesAndReadsMinimizarThenBack)
{
    script.answer(kd::dialogs::Button::Ok);
    TfrmNotaFiscalServico window(QString{});
    window.show();
    EXPECT_EQ(window.size(), QSize(800, 600));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto *button = window.findChild<QPushButton *>("bTela");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Maximizar");
    button->click();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(button->text(), "Minimizar");
    // Despite its text, the second click restores the normal size and doesn't minimise the window.
    button->click();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(button->text(), "Maximizar");
}

TEST_F(PortalTest, TheTitlePanelDragsTheBorderlessWindow)
{
    script.answer(kd::dialogs::Button::Ok);
    TfrmNotaFiscalServico window(QString{});
    window.show();
    window.move(100, 100);
    QWidget *panel = window.findChild<QWidget *>("Panel1");
    ASSERT_NE(panel, nullptr);
    // Kept in screen coordinates, because the panel moves along with the window and a local point
    // would shift during the drag.
    const QPoint start = panel->mapToGlobal(QPoint(20, 5));
    const auto send = [panel](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        // Qt reports a move with no causing button; the held button goes in the separate buttons
        // argument.
        QMouseEvent event(type, panel->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    };
    // Read back after move(), as the window system may not place the window exactly at 100, 100.
    // From there the drag has to shift it by 50 and 30.
    const QPoint before = window.pos();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(50, 30), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(50, 30), Qt::NoButton);
    EXPECT_EQ(window.pos(), before + QPoint(50, 30));
}

} // namespace
