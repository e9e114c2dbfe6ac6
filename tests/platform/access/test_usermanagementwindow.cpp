/*
 * Drives the user management and password change windows as a clerk would: it fills named edits,
 * ticks rights in a tree and presses buttons, then asks the access control what was stored. The
 * dialogs that a save, reset or deletion raises are answered from a script queued beforehand, so
 * answers must be queued in the order the dialogs appear and before the call that opens them.
 * Outgoing mails land in a list instead of being sent. The fixture starts with the administrator
 * logged in and a small set of registered rights.
 */
#include "platform/access/usermanagementwindow.h"

#include "platform/access/accesscontrol.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using kd::access::AccessControl;
using kd::access::ChangePasswordWindow;
using kd::access::UserManagementWindow;
using kd::dialogs::Button;

// gtest builds a new fixture for each test, so users, rights, queued answers and mails do not
// carry over from one test to the next.
class UserWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kd::access::AccessSettings settings;
        settings.hashIterations = 1000;
        m_access = std::make_unique<AccessControl>(m_db.connection(), settings);
        // The mailer keeps the message and reports success, so a test can count and read mails
        // without a mail server.
        m_access->setMailer([this](const kd::net::MailMessage &message) {
            m_mails << message;
            return kd::net::NetResult::success();
        });
        m_access->initialise();
        // Two actions in two groups, one control and one function: the rights tree shows them as 2
        // + 1 + 1 = 4 top-level items, which the first test counts.
        m_access->registerAction(
            {QStringLiteral("Action9"), QStringLiteral("Clientes"), QStringLiteral("Cadastros")});
        m_access->registerAction({QStringLiteral("Action23"), QStringLiteral("Contas a Receber"),
                                  QStringLiteral("Financeiro")});
        m_access->registerControl(QStringLiteral("Form.X"), QStringLiteral("bexcluir"),
                                  QStringLiteral("Excluir"));
        m_access->registerFunction(QStringLiteral("01.07"), QStringLiteral("Formas de PGTO"));
        // This login makes admin the current user. The deletion test relies on that, and the
        // password change test relies on the password used here.
        ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    }

    void TearDown() override
    {
        // Runs after the test body even when an assertion there ended it early, so trouble noted
        // by the script is reported along with the failure it may explain.
        EXPECT_TRUE(m_script.problems().isEmpty())
            << m_script.problems().join(QLatin1Char('\n')).toStdString();
    }

    // Sends real key events after clearing the edit, so the text replaces what was there and
    // passes through the widget's own input handling. A failed ASSERT leaves just this helper; the
    // calling test carries on.
    static void type(QWidget &window, const char *name, const QString &text)
    {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Searches recursively because the rights hang below their group items. The caption must match
    // exactly one item in the whole tree: a right that shares its caption with another right or
    // with a group would fail the assertion.
    static void tick(QWidget &window, const QString &caption)
    {
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeDireitos"));
        const auto items = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        items.first()->setCheckState(0, Qt::Checked);
    }

    // Puts the window in new-user mode and fills everything but the password, which save() asks
    // for through dialogs. Name, e-mail and level 3 are the same for every login, so a test tells
    // its users apart by login.
    void fillNewUser(UserManagementWindow &window, const QString &login)
    {
        window.newUser();
        type(window, "edtNome", QStringLiteral("Maria"));
        type(window, "edtLogin", login);
        type(window, "edtEmail", QStringLiteral("maria@x.com"));
        window.findChild<QSpinBox *>(QStringLiteral("spnNivel"))->setValue(3);
    }

    // Declared ahead of m_access on purpose of order: members are destroyed in reverse, so the
    // access control goes before the connection it works on.
    kd::testing::TestDatabase m_db;
    std::unique_ptr<AccessControl> m_access;
    kd::dialogs::ScopedDialogScript m_script;
    // Filled by the mailer set in SetUp, in sending order.
    QList<kd::net::MailMessage> m_mails;
};

TEST_F(UserWindowsTest, IncludingAUserStoresHisDataPasswordAndTickedRights)
{
    UserManagementWindow window(*m_access);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeDireitos"));
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    // Action groups come first, then the forms that own controls: index 0 is an action group and
    // index 2 is the form, after the two action groups.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Cadastros"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Form.X"));

    fillNewUser(window, QStringLiteral("maria"));
    tick(window, QStringLiteral("Contas a Receber"));
    tick(window, QStringLiteral("Formas de PGTO"));
    tick(window, QStringLiteral("Excluir"));
    // save() asks for the password and then for its confirmation, hence two equal answers.
    m_script.answerText(QStringLiteral("m123"));
    m_script.answerText(QStringLiteral("m123"));
    ASSERT_TRUE(window.save());

    const auto maria = m_access->userByLogin(QStringLiteral("maria"));
    ASSERT_TRUE(maria);
    EXPECT_EQ(maria->name, QStringLiteral("Maria"));
    EXPECT_EQ(maria->level, 3);
    EXPECT_EQ(maria->email, QStringLiteral("maria@x.com"));
    EXPECT_TRUE(m_access->checkCredentials(QStringLiteral("maria"), QStringLiteral("m123")));
    // The rights are compared as whole sets, so this also proves that Action9, left unticked, was
    // not granted.
    EXPECT_EQ(m_access->actionRights(maria->id), QSet<QString>{QStringLiteral("Action23")});
    EXPECT_EQ(m_access->functionRights(maria->id), QSet<QString>{QStringLiteral("01.07")});
    EXPECT_EQ(m_access->controlRights(maria->id, QStringLiteral("Form.X")),
              QSet<QString>{QStringLiteral("bexcluir")});
    EXPECT_TRUE(m_mails.isEmpty()) << "inclusion mails are off";
}

TEST_F(UserWindowsTest, ACheckoutOperatorIsMarkedAndTheWindowSaysHisPasswordIsKept)
{
    UserManagementWindow window(*m_access);
    window.show();
    auto *note = window.findChild<QLabel *>(QStringLiteral("lblOperadorPDV"));
    ASSERT_NE(note, nullptr);
    // A child widget counts as visible once its window is shown, which is why this test calls
    // show() and others do not.
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(
        QStringLiteral("A senha de um operador de caixa fica guardada também")));
    fillNewUser(window, QStringLiteral("joana"));
    auto *operador = window.findChild<QCheckBox *>(QStringLiteral("chkOperadorPDV"));
    ASSERT_NE(operador, nullptr);
    // Clicks 4 pixels from the left edge, on the indicator. A check box ignores clicks beyond its
    // indicator and text, and the centre of a wide one may lie there.
    QTest::mouseClick(operador, Qt::LeftButton, {}, QPoint(4, operador->height() / 2));
    m_script.answerText(QStringLiteral("j123"));
    m_script.answerText(QStringLiteral("j123"));
    ASSERT_TRUE(window.save());
    const auto joana = m_access->userByLogin(QStringLiteral("joana"));
    ASSERT_TRUE(joana);
    EXPECT_TRUE(joana->checkoutOperator);

    // An existing user made an operator: told that the copy comes with the next password.
    fillNewUser(window, QStringLiteral("paulo"));
    m_script.answerText(QStringLiteral("p123"));
    m_script.answerText(QStringLiteral("p123"));
    ASSERT_TRUE(window.save());
    // Also proves that starting a new user cleared the tick left by joana, since the same window
    // and check box are reused.
    ASSERT_FALSE(m_access->userByLogin(QStringLiteral("paulo"))->checkoutOperator);
    // After the save the window still holds paulo, so this second save is an update: it asks for
    // no password and shows one notice, answered with Ok.
    QTest::mouseClick(operador, Qt::LeftButton, {}, QPoint(4, operador->height() / 2));
    m_script.answer(kd::dialogs::Button::Ok);
    ASSERT_TRUE(window.save());
    EXPECT_TRUE(m_access->userByLogin(QStringLiteral("paulo"))->checkoutOperator);
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("Redefinir Senha")));
}

// Controls work the other way round from actions: a form without stored rows leaves its controls
// allowed, and rows appear once a control of that form is unticked.
TEST_F(UserWindowsTest, ANewUserKeepsEveryControlUntilTheOwnerUnticksOne)
{
    m_access->registerControl(QStringLiteral("Form.Clientes"), QStringLiteral("bincluir"),
                              QStringLiteral("Incluir"));
    m_access->registerControl(QStringLiteral("Form.Clientes"), QStringLiteral("bgravar"),
                              QStringLiteral("Gravar"));
    UserManagementWindow window(*m_access);
    fillNewUser(window, QStringLiteral("caixa"));
    tick(window, QStringLiteral("Clientes"));
    m_script.answerText(QStringLiteral("c1"));
    m_script.answerText(QStringLiteral("c1"));
    ASSERT_TRUE(window.save());
    const int id = m_access->userByLogin(QStringLiteral("caixa"))->id;

    // Counts the stored control rows of this user directly in the table, because hasControlRight
    // alone cannot tell "allowed by a row" from "allowed because nothing is stored".
    const auto rows = [&] {
        return kd::db::scalar(
                   m_db.connection(),
                   QStringLiteral("SELECT COUNT(*) FROM UCTabRightsEX WHERE UCIdUser = ?"), {id})
            .toInt();
    };
    EXPECT_EQ(rows(), 0) << "no group was limited";
    for (const char *control : {"bincluir", "bgravar"}) {
        SCOPED_TRACE(control);
        EXPECT_TRUE(m_access->hasControlRight(id, QStringLiteral("Form.Clientes"),
                                              QString::fromLatin1(control)));
    }
    EXPECT_TRUE(
        m_access->hasControlRight(id, QStringLiteral("Form.X"), QStringLiteral("bexcluir")));

    // Unticking one control limits that group alone, and reads back as saved.
    window.loadUser(id);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeDireitos"));
    const auto gravar = tree->findItems(QStringLiteral("Gravar"),
                                        Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(gravar.size(), 1);
    // Nothing is stored for this form yet, still the window shows the control ticked, so the tree
    // agrees with what hasControlRight answers.
    EXPECT_EQ(gravar.first()->checkState(0), Qt::Checked);
    gravar.first()->setCheckState(0, Qt::Unchecked);
    ASSERT_TRUE(window.save());
    EXPECT_TRUE(m_access->hasControlRight(id, QStringLiteral("Form.Clientes"),
                                          QStringLiteral("bincluir")));
    EXPECT_FALSE(
        m_access->hasControlRight(id, QStringLiteral("Form.Clientes"), QStringLiteral("bgravar")));
    // Form.X was not touched, so limiting Form.Clientes must not limit it as well.
    EXPECT_TRUE(
        m_access->hasControlRight(id, QStringLiteral("Form.X"), QStringLiteral("bexcluir")));
    // Loading again replaces what the tree showed with what was stored, so the checks below read
    // the saved state and not the ticks left from the edit.
    window.loadUser(id);
    EXPECT_EQ(tree->findItems(QStringLiteral("Gravar"), Qt::MatchExactly | Qt::MatchRecursive)
                  .first()
                  ->checkState(0),
              Qt::Unchecked);
    EXPECT_EQ(tree->findItems(QStringLiteral("Incluir"), Qt::MatchExactly | Qt::MatchRecursive)
                  .first()
                  ->checkState(0),
              Qt::Checked);
}

TEST_F(UserWindowsTest, RefusedInclusionsWriteNothing)
{
    UserManagementWindow window(*m_access);
    fillNewUser(window, QStringLiteral("maria"));
    // The two answers differ, so save() stops at the comparison; the Ok closes its message.
    m_script.answerText(QStringLiteral("a"));
    m_script.answerText(QStringLiteral("b"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.save());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("As senhas não conferem."));

    fillNewUser(window, QStringLiteral("admin"));
    // The passwords are equal here, so the refusal comes from the login. They are asked for before
    // the taken login is reported, which fixes the order of the three answers.
    m_script.answerText(QStringLiteral("a"));
    m_script.answerText(QStringLiteral("a"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.save());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Já existe um usuário com o login admin."));
    // The one user left is admin: neither maria nor a second admin was written.
    EXPECT_EQ(m_access->users().size(), 1);
}

TEST_F(UserWindowsTest, DeletionAsksAndNeverTakesTheConnectedUser)
{
    kd::access::UserRecord user;
    user.login = QStringLiteral("ze");
    const int id = m_access->addUser(user, QStringLiteral("z"));
    UserManagementWindow window(*m_access);

    window.loadUser(m_access->currentUser().id);
    // The question comes before the check on the connected user: Yes answers it and Ok closes the
    // refusal.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.removeCurrent());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O usuário conectado não pode ser excluído."));

    window.loadUser(id);
    // After a No the window stays on the same user, so the next removeCurrent() asks about him
    // again without another loadUser.
    m_script.answer(Button::No);
    EXPECT_FALSE(window.removeCurrent());
    EXPECT_TRUE(m_access->user(id));
    m_script.answer(Button::Yes);
    EXPECT_TRUE(window.removeCurrent());
    EXPECT_FALSE(m_access->user(id));
}

TEST_F(UserWindowsTest, PasswordResetForcesAChangeAndMailsNoPassword)
{
    kd::access::UserRecord user;
    user.login = QStringLiteral("ze");
    user.email = QStringLiteral("ze@x.com");
    const int id = m_access->addUser(user, QStringLiteral("z"));
    UserManagementWindow window(*m_access);
    window.loadUser(id);
    // The temporary password and its confirmation, then Ok for the closing message.
    m_script.answerText(QStringLiteral("tmp1"));
    m_script.answerText(QStringLiteral("tmp1"));
    m_script.answer(Button::Ok);
    ASSERT_TRUE(window.resetPassword());
    EXPECT_TRUE(m_access->user(id)->passwordExpired);
    // Fatal on purpose: the next line indexes the list and needs the one mail to exist.
    ASSERT_EQ(m_mails.size(), 1);
    EXPECT_FALSE(m_mails[0].body.contains(QStringLiteral("tmp1")));
}

TEST_F(UserWindowsTest, ChangeOfPasswordNeedsTheCurrentOne)
{
    ChangePasswordWindow window(*m_access);
    type(window, "edtSenhaAtual", QStringLiteral("errada"));
    type(window, "edtNovaSenha", QStringLiteral("nova"));
    type(window, "edtConfirmacao", QStringLiteral("nova"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.save());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Senha atual inválida!"));

    // Just the current password is typed again. The refused save left the new password and its
    // confirmation in their edits, and this save takes them from there.
    type(window, "edtSenhaAtual", QStringLiteral("123456"));
    m_script.answer(Button::Ok);
    EXPECT_TRUE(window.save());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Senha alterada com sucesso!"));
    EXPECT_TRUE(m_access->checkCredentials(QStringLiteral("admin"), QStringLiteral("nova")));
}

} // namespace
