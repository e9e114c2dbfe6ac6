/*
 * Checks the transfer window as the program gets it, built by the form registry instead of by the
 * fixture's open(). SetUp registers the forms first and the tests write the settings afterwards,
 * so the settings must be read when the window is created. The access object stands in for the
 * frame and shows whether the window passes its authorisation request on to it.
 */
#include "legacytest.h"

#include "exchange/legacy/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"

#include <QDialog>

namespace kd::testing {
namespace {

// Reports a user as logged in but refuses each authorisation, keeping the request in asked. A name
// and level 4 become "name/4".
class Access : public frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return {}; }
    QString currentUserCode() const override { return {}; }
    bool hasRight(const QString &) const override { return false; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &funcao, int nivel) override
    {
        asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
        return false;
    }
    QString acesso(const QString &, const QString &) override { return {}; }

    QStringList asked;
};

const QString kKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Transferencia");

class LegacyFormsTest : public LegacyTest
{
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        if (HasFatalFailure())
            return;
        m_frame = std::make_unique<frame::FrameServices>(
            frame::FrameServices{*m_modulo, m_access});
        exchange::legacy::registerForms(m_forms, *m_frame);
    }

    Access m_access;
    // Made in SetUp because it needs *m_modulo. As it is declared after m_access, it is destroyed
    // before the object it was built with.
    std::unique_ptr<frame::FrameServices> m_frame;
};

TEST_F(LegacyFormsTest, TheWindowOpensOnTheFoldersOfTheSettingsAndAsksTheFramesLogIn)
{
    os::Registry registry;
    ASSERT_TRUE(registry.writeString(kKey, QStringLiteral("PastaTarvelmo"), legacyPath({})));
    {
        // The block ends the table writer's life before the window is created, so the transfer
        // reads a finished file.
        FixtureTable t(legacyPath(QStringLiteral("QV0046.DB")),
                       {alpha("CODIGO", 6), alpha("MARCA", 20)});
        t.add({QStringLiteral("9"), QStringLiteral("Da pasta configurada")});
    }
    std::unique_ptr<QDialog> window(m_forms.create(QStringLiteral("Tfrmtransf_dados"), nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Exportação de Dados Senvaro/Tarvelmo+"));
    m_script.answer(dialogs::Button::Ok);
    window->findChild<QPushButton *>(QStringLiteral("btransf_c000019"))->click();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"));
    // The wipe asks the frame's protected log-in.
    m_script.answer(dialogs::Button::Ok);
    // The refused authorisation leads to a single message, which takes the queued Ok. The wipe
    // stops there, and the row just transferred is still present for the last check.
    window->findChild<QPushButton *>(QStringLiteral("bzerar_banco"))->click();
    EXPECT_EQ(m_access.asked, QStringList{QStringLiteral("Zerar Banco de Dados/4")});
    m_script.answer(dialogs::Button::Yes);
    window->findChild<QPushButton *>(QStringLiteral("bfechar"))->click();
    // Yes at closing commits the session, so the row can be read from outside it. It also proves
    // the configured folder was used: code 9 exists only in the table written above, and its MARCA
    // arrives as NOME.
    EXPECT_EQ(value(QStringLiteral("select NOME from c000019 where CODIGO = '9'")).toString(),
              QStringLiteral("Da pasta configurada"));
}

// A window that can't reach its database is reported in a dialog and create() returns null, so
// callers must test the pointer.
TEST_F(LegacyFormsTest, AnUnreachableTargetIsToldWithoutItsPassword)
{
    os::Registry registry;
    // The folder in this path is never created, so opening the database fails whatever the
    // credentials are.
    ASSERT_TRUE(registry.writeString(kKey, QStringLiteral("Banco"),
                                     m_folder.path() + QStringLiteral("/nao/existe.fdb")));
    ASSERT_TRUE(registry.writeString(kKey, QStringLiteral("Senha"), QStringLiteral("s3gr3d0!")));
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(m_forms.create(QStringLiteral("Tfrmtransf_dados"), nullptr), nullptr);
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_FALSE(m_script.calls().last().text.contains(QStringLiteral("s3gr3d0!")));
}

} // namespace
} // namespace kd::testing
