/*
 * Checks who may do what: a second person's authorisation of a single action, the yes or no answer
 * for a function code, and the log-in through the real window. PermissionsTest logs in "caixa"
 * first and replaces the running of the prompt with a function that fills in or cancels the form.
 * Its tests then watch that the session's user stays the same and that the program is not asked to
 * end. LumbraAccessTest lets the window run modally and acts on it from a timer.
 */
#include "frame/permissions.h"

#include "test_tfrmsenha.h"

#include "platform/db/query.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using kd::dialogs::Button;
using kd::frame::Permissions;
using kd::frame::Tfrmsenha;

// Each prompt gets a new form from the factory passed to m_permissions. The runner set by a test
// then decides what happens to that form.
class PermissionsTest : public kd::testing::LoginFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because the log-in below needs the users it prepares.
        LoginFixture::SetUp();
        ASSERT_TRUE(m_access.logIn(QStringLiteral("caixa"), QStringLiteral("c1")));
        // Counts the requests to end the program, so that a test can show there were none.
        m_permissions.setProgramEnd([this] { ++m_ends; });
    }

    // The next prompt is answered with this log-in.
    void answerWith(const QString &login, const QString &password)
    {
        // The texts are captured by value, since the runner is called after this function has
        // returned. It stays in place until replaced, so it can serve several prompts.
        m_permissions.setRunner([login, password](Tfrmsenha &form) {
            form.show();
            enter(form, login, password);
        });
    }

    Permissions m_permissions{m_access, [this](Tfrmsenha::Mode mode) {
                                  return std::make_unique<Tfrmsenha>(m_access, m_setup, mode);
                              }};
    int m_ends = 0;
};

TEST_F(PermissionsTest, AuthorisationChecksTheLevelAndNeverChangesTheSessionsUser)
{
    struct Row
    {
        const char *login;
        const char *password;
        int level;
        bool granted;
    };
    // The user's level must reach the one asked for: 3 passes for 3 and fails for 4. The last row
    // shows that the session's own user gets no exception.
    const Row rows[] = {
        {"gerente", "g3", 4, false}, // level 3 below 4
        {"gerente", "g3", 3, true},   {"super", "s4", 4, true},
        {"admin", "123456", 4, true}, // privileged
        {"caixa", "c1", 2, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.login);
        answerWith(QString::fromLatin1(row.login), QString::fromLatin1(row.password));
        EXPECT_EQ(m_permissions.autentica(QStringLiteral("Excluir cliente"), row.level),
                  row.granted);
        EXPECT_EQ(m_access.currentUser().login, QStringLiteral("caixa"));
    }
    // The one row is the log-in from SetUp, so the authorisations above were not recorded as
    // sessions.
    EXPECT_EQ(
        kd::db::scalar(m_db.connection(), QStringLiteral("SELECT COUNT(*) FROM UCTabUsersLogged"))
            .toInt(),
        1);
    EXPECT_EQ(m_ends, 0);
}

TEST_F(PermissionsTest, AuthorisationAsksForTheRightWhenOneIsNamed)
{
    // The user's level is enough in both calls, so the named right alone decides between them.
    m_access.setActionRights(m_gerente, {QStringLiteral("Action24")});
    answerWith(QStringLiteral("gerente"), QStringLiteral("g3"));
    EXPECT_TRUE(
        m_permissions.autentica(QStringLiteral("Configurações"), 3, QStringLiteral("Action24")));
    EXPECT_FALSE(
        m_permissions.autentica(QStringLiteral("Configurações"), 3, QStringLiteral("Action76")));
}

TEST_F(PermissionsTest, ARefusedOrCancelledAuthorisationRefusesTheActionOnly)
{
    answerWith(QStringLiteral("super"), QStringLiteral("errada"));
    // Answers the message that follows the wrong password. No gives up instead of trying again.
    m_script.answer(Button::No);
    EXPECT_FALSE(m_permissions.autentica(QStringLiteral("Excluir cliente"), 4));

    QString shown;
    m_permissions.setRunner([&shown](Tfrmsenha &form) {
        // The label is read before the click, because the form may be gone once the prompt has
        // ended.
        shown = form.findChild<QLabel *>(QStringLiteral("lblIdentifique"))->text();
        form.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    EXPECT_FALSE(m_permissions.autentica(QStringLiteral("Excluir cliente"), 4));
    EXPECT_TRUE(shown.contains(QStringLiteral("Excluir cliente")));
    EXPECT_FALSE(m_permissions.programEndRequested());
    EXPECT_EQ(m_ends, 0);
    EXPECT_EQ(m_access.currentUser().login, QStringLiteral("caixa"));
}

TEST_F(PermissionsTest, AccessAnswersFromTheGrantedFunctionCodes)
{
    // One user gets one code, so any other SIM below must come from somewhere else.
    m_access.setFunctionRights(m_caixa, {QStringLiteral("01.07")});
    struct Row
    {
        QString usuario;
        QString funcao;
        const char *answer;
    };
    // The user may be given by log-in name, by number or as an empty text. An unknown name is
    // answered with NAO and raises no error, and the privileged user gets SIM without a grant.
    const Row rows[] = {
        {QStringLiteral("caixa"), QStringLiteral("01.07"), "SIM"},
        {QStringLiteral("caixa"), QStringLiteral("02.01"), "NAO"},
        {QString(), QStringLiteral("01.07"), "SIM"}, // the current user
        {QString::number(m_caixa), QStringLiteral("01.07"), "SIM"},
        {QStringLiteral("gerente"), QStringLiteral("01.07"), "NAO"},
        {QStringLiteral("ninguem"), QStringLiteral("01.07"), "NAO"},
        {QStringLiteral("admin"), QStringLiteral("02.01"), "SIM"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.usuario + QLatin1Char(' ') + row.funcao).toStdString());
        EXPECT_EQ(m_permissions.acesso(row.usuario, row.funcao), QString::fromLatin1(row.answer));
    }
}

} // namespace

namespace {

using kd::frame::LumbraAccess;

class LumbraAccessTest : public kd::testing::LoginFixture
{
protected:
    // Acts on the log-in window once its modal loop runs.
    void whenShown(std::function<void(Tfrmsenha &)> act)
    {
        // The log-in call blocks in its modal loop, so the action is queued beforehand and runs as
        // soon as that loop handles events.
        QTimer::singleShot(0, [act] {
            auto *form = qobject_cast<Tfrmsenha *>(QApplication::activeModalWidget());
            // A fatal check here leaves just the lambda, which keeps act from being called on a
            // null form.
            ASSERT_NE(form, nullptr);
            act(*form);
        });
    }
};

TEST_F(LumbraAccessTest, LogInThroughTheWindowAppliesTheRightsOfTheRibbon)
{
    LumbraAccess access(m_access, m_setup);
    // Registering hands the action on to m_access with its caption, and the right for it is
    // granted afterwards under the same name.
    access.registerActions({{QStringLiteral("Action23"), QStringLiteral("Financeiro"),
                             QStringLiteral("Contas a Receber")}});
    ASSERT_EQ(m_access.actions().size(), 1);
    EXPECT_EQ(m_access.actions()[0].caption, QStringLiteral("Contas a Receber"));
    m_access.setActionRights(m_gerente, {QStringLiteral("Action23")});
    int afterLogin = 0;
    QObject::connect(&m_access, &kd::access::AccessControl::afterLogin, [&] { ++afterLogin; });

    whenShown(
        [](Tfrmsenha &form) { enter(form, QStringLiteral("gerente"), QStringLiteral("g3")); });
    ASSERT_TRUE(access.login(nullptr));
    EXPECT_EQ(afterLogin, 1);
    EXPECT_EQ(access.currentLogin(), QStringLiteral("gerente"));
    EXPECT_TRUE(access.hasRight(QStringLiteral("Action23")));
    EXPECT_FALSE(access.hasRight(QStringLiteral("Action24")));

    // Ends the first session, so that the second log-in starts with nobody logged in.
    access.logoff();
    whenShown([](Tfrmsenha &form) {
        form.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    EXPECT_FALSE(access.login(nullptr)) << "a cancelled log-in ends the program";
    // Still one: the cancelled log-in did not emit the signal.
    EXPECT_EQ(afterLogin, 1);
}

} // namespace
