/*
 * Drives the log-in window Tfrmsenha with typed keys and button clicks, using the database, the
 * access object, the setup and the dialog script of LoginFixture. A test fills m_setup and the
 * users, opens the form with window(), queues the dialog answers and submits a name and password
 * with enter(). It then checks the form's outcome, the m_senhaOk flag, the current user and the
 * recorded dialogs. Answers must be queued before the entry that opens the dialogs, in the order
 * in which they appear.
 */
#include "test_tfrmsenha.h"
#include "support/missing.h"

#include "frame/schema/schemaerror.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/mariadbtestserver.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>

namespace {

using kd::dialogs::Button;
using kd::dialogs::Icon;
using kd::frame::Tfrmsenha;

// The blanks at the end belong to the expected text, because the comparison is exact.
const QString kRetry = QStringLiteral(
    "Usuário ou Senha inválida, ou usuário não tem permissão!\nDeseja tentar outra vez?"
    "          ");

class TfrmsenhaTest : public kd::testing::LoginFixture
{
protected:
    // Counts the rows of all users, so a result of 1 also shows that nobody else was recorded as
    // logged in.
    int loggedRows()
    {
        return kd::db::scalar(m_db.connection(),
                              QStringLiteral("SELECT COUNT(*) FROM UCTabUsersLogged"))
            .toInt();
    }

    // The file stays empty: its existence alone asks for the schema update at the next log-in
    // attempt.
    void writeMarker()
    {
        QFile marker(m_setup.markerPath);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
};

TEST_F(TfrmsenhaTest, AcceptedLogInMakesTheUserCurrent)
{
    auto form = window();
    EXPECT_FALSE(m_senhaOk) << "showing the window clears senha_ok";
    enter(*form, QStringLiteral("gerente"), QStringLiteral("g3"));

    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Accepted);
    EXPECT_TRUE(m_senhaOk);
    EXPECT_FALSE(form->isVisible());
    // The form is hidden by now, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the label would show together with its form.
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("lbl3"))->isVisibleTo(form.get()));
    EXPECT_EQ(m_access.currentUser().login, QStringLiteral("gerente"));
    EXPECT_EQ(loggedRows(), 1);
    EXPECT_TRUE(m_script.calls().isEmpty());
}

// After Yes the same window stays usable: the outcome is still Pending, and a second entry with
// the right password is accepted without another dialog.
TEST_F(TfrmsenhaTest, RefusedLogInAsksAgainAndYesEmptiesBothFields)
{
    auto form = window();
    m_script.answer(Button::Yes);
    enter(*form, QStringLiteral("gerente"), QStringLiteral("errada"));

    ASSERT_EQ(m_script.calls().size(), 1);
    const auto &call = m_script.calls()[0];
    EXPECT_EQ(call.title, QStringLiteral("Atenção"));
    EXPECT_EQ(call.text, kRetry);
    EXPECT_EQ(call.icon, Icon::Critical);
    EXPECT_EQ(call.buttons, Button::Yes | Button::No);
    EXPECT_TRUE(edit(*form, "editUsuario")->text().isEmpty());
    EXPECT_TRUE(edit(*form, "editSenha")->text().isEmpty());
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Pending);
    EXPECT_FALSE(m_access.isLoggedIn());
    EXPECT_FALSE(m_senhaOk);

    enter(*form, QStringLiteral("gerente"), QStringLiteral("g3"));
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Accepted);
}

TEST_F(TfrmsenhaTest, RefusedLogInAnsweredNoAsksForTheProgramsEnd)
{
    auto form = window();
    // The spy has to exist before the entry, since the signal is sent while the refused log-in is
    // being handled.
    QSignalSpy ended(form.get(), &Tfrmsenha::programEndRequested);
    m_script.answer(Button::No);
    enter(*form, QStringLiteral("ninguem"), QStringLiteral("x"));

    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Cancelled);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(m_senhaOk);
    EXPECT_FALSE(m_access.isLoggedIn());
}

// Cancelling by button ends in the same outcome and the same single signal as answering No, but
// without a question.
TEST_F(TfrmsenhaTest, CancelAsksForTheProgramsEnd)
{
    auto form = window();
    QSignalSpy ended(form.get(), &Tfrmsenha::programEndRequested);
    form->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Cancelled);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TfrmsenhaTest, ACheckThatFailsAsksWithoutTheBlankAfterTheComma)
{
    auto form = window();
    // With the connection closed the password cannot be checked at all, which is a different case
    // from a wrong password and has its own text.
    m_db.connection().close();
    m_script.answer(Button::Yes);
    enter(*form, QStringLiteral("gerente"), QStringLiteral("g3"));
    ASSERT_EQ(m_script.calls().size(), 1);
    // The text differs from kRetry by one blank after the comma. The copy is needed because
    // replace() changes the string it is called on, and kRetry is constant.
    EXPECT_EQ(m_script.calls()[0].text, QString(kRetry).replace(QStringLiteral("inválida, ou"),
                                                                QStringLiteral("inválida,ou")));
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Pending);
}

// Sixteen letters are cut to 15 and eleven digits to 10. Return then moves from the user name to
// the password and on to the button, where it submits.
TEST_F(TfrmsenhaTest, FieldsStopAtTheirLengthsAndEnterMovesOn)
{
    auto form = window();
    QLineEdit *user = edit(*form, "editUsuario");
    QLineEdit *secret = edit(*form, "editSenha");
    QTest::keyClicks(user, QStringLiteral("abcdefghijklmnop"));
    QTest::keyClicks(secret, QStringLiteral("12345678901"));
    EXPECT_EQ(user->text(), QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(secret->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    EXPECT_EQ(user->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    form->activateWindow();
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), secret);
    QTest::keyClick(secret, Qt::Key_Return);
    auto *enter = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_EQ(form->focusWidget(), enter);
    // The cut-off name and password match no user, so pressing the button brings up the retry
    // question, and that is the one recorded call.
    m_script.answer(Button::Yes);
    QTest::keyClick(enter, Qt::Key_Return);
    EXPECT_EQ(m_script.calls().size(), 1) << "Enter on ENTRAR presses it";
}

TEST_F(TfrmsenhaTest, CloudModeOffLeavesTheShopListDisabledAndEmpty)
{
    auto form = window();
    auto *shops = form->findChild<QComboBox *>(QStringLiteral("cb_loja"));
    ASSERT_NE(shops, nullptr);
    EXPECT_FALSE(shops->isEnabled());
    EXPECT_EQ(shops->count(), 0);
    EXPECT_EQ(form->size(), QSize(528, 317));
}

// The update runs before the result of the check matters: a wrong password still triggers it once
// and removes the marker. The second entry finds no marker, so the count stays at 1.
TEST_F(TfrmsenhaTest, MarkedUpdateRunsAndTheMarkerGoesWhateverTheCheckSays)
{
    int updates = 0;
    m_setup.schemaUpdate = [&] { ++updates; };
    writeMarker();
    auto form = window();
    m_script.answer(Button::Yes);
    enter(*form, QStringLiteral("gerente"), QStringLiteral("errada"));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(QFile::exists(m_setup.markerPath));
    ASSERT_FALSE(m_script.windowCalls().isEmpty());
    EXPECT_EQ(m_script.windowCalls()[0].wait.texto,
              QStringLiteral("atualizando o banco de dados..."));
    // The wait window must be gone once the update is over, or it would stay on screen after the
    // refused log-in.
    EXPECT_FALSE(m_script.waitVisible());

    enter(*form, QStringLiteral("gerente"), QStringLiteral("g3"));
    EXPECT_EQ(updates, 1) << "no marker, no update";
}

// An update that throws must not lock the user out: its text is shown, and the log-in is then
// accepted. The marker stays, so a later attempt runs the update again.
TEST_F(TfrmsenhaTest, FailedUpdateShowsItsTextKeepsTheMarkerAndTheLogInGoesOn)
{
    m_setup.schemaUpdate = [] {
        throw kd::schema::SchemaError(QStringLiteral("tabela bloqueada"),
                                      QStringLiteral("CREATE TABLE X"));
    };
    writeMarker();
    auto form = window();
    m_script.answer(Button::Ok);
    enter(*form, QStringLiteral("gerente"), QStringLiteral("g3"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.contains(QStringLiteral("tabela bloqueada")));
    EXPECT_TRUE(m_script.calls()[0].title.isEmpty());
    EXPECT_TRUE(QFile::exists(m_setup.markerPath));
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Accepted);
}

TEST_F(TfrmsenhaTest, MailedCodeSetsANewPasswordAndLogsIn)
{
    QList<kd::net::MailMessage> mails;
    // Keeps the message in a local list instead of sending it, and reports success so that the
    // form carries on as if it had been delivered.
    m_access.setMailer([&](const kd::net::MailMessage &message) {
        mails << message;
        return kd::net::NetResult::success();
    });
    addUser(QStringLiteral("lia"), 1, QStringLiteral("esqueci"), QStringLiteral("lia@x.com"));
    auto form = window();
    QTest::keyClicks(edit(*form, "editUsuario"), QStringLiteral("lia"));
    m_script.answer(Button::Ok);
    form->findChild<QPushButton *>(QStringLiteral("btnEsqueciSenha"))->click();
    ASSERT_EQ(mails.size(), 1);
    const QString body = mails[0].body;
    // The label "Código de acesso: " is 18 characters long, so the code starts 18 places after its
    // position. Its 10 characters just fit the limit of the password field.
    const QString code = body.mid(body.indexOf(QStringLiteral("Código de acesso: ")) + 18, 10);

    // The new password is asked for twice, the second time as confirmation. Afterwards the new
    // password works and the mailed code is no longer accepted.
    m_script.answerText(QStringLiteral("nova1"));
    m_script.answerText(QStringLiteral("nova1"));
    enter(*form, QStringLiteral("lia"), code);
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Accepted);
    EXPECT_EQ(m_access.currentUser().login, QStringLiteral("lia"));
    EXPECT_TRUE(m_access.checkCredentials(QStringLiteral("lia"), QStringLiteral("nova1")));
    EXPECT_FALSE(m_access.checkResetCode(QStringLiteral("lia"), code));
}

TEST_F(TfrmsenhaTest, ExpiredPasswordMustBeReplacedBeforeTheLogIn)
{
    m_access.setMailer([](const kd::net::MailMessage &) { return kd::net::NetResult::success(); });
    // The last argument marks the password as expired, so it still proves who the user is but does
    // not complete the log-in.
    m_access.setPassword(m_caixa, QStringLiteral("temp"), true);
    auto form = window();
    // The first round fails because the two entries differ. Each failed round takes four answers:
    // two texts, Ok for the message and Yes to try again.
    m_script.answerText(QStringLiteral("a"));
    m_script.answerText(QStringLiteral("b"));
    m_script.answer(Button::Ok);  // "As senhas não conferem."
    m_script.answer(Button::Yes); // try again
    enter(*form, QStringLiteral("caixa"), QStringLiteral("temp"));
    EXPECT_FALSE(m_access.isLoggedIn());

    // The password being replaced is not a new one.
    m_script.answerText(QStringLiteral("temp"));
    m_script.answerText(QStringLiteral("temp"));
    m_script.answer(Button::Ok);
    m_script.answer(Button::Yes);
    enter(*form, QStringLiteral("caixa"), QStringLiteral("temp"));
    EXPECT_FALSE(m_access.isLoggedIn());
    // Searches all recorded calls because the list still holds the dialogs of the first round.
    EXPECT_TRUE(std::any_of(m_script.calls().cbegin(), m_script.calls().cend(), [](const auto &c) {
        return c.text == QStringLiteral("A nova senha deve ser diferente da senha atual.");
    }));
    EXPECT_TRUE(m_access.user(m_caixa)->passwordExpired);

    m_script.answerText(QStringLiteral("minha"));
    m_script.answerText(QStringLiteral("minha"));
    // The old password is entered once more, since the failed rounds changed nothing; this time
    // the replacement is stored and the expired mark is cleared.
    enter(*form, QStringLiteral("caixa"), QStringLiteral("temp"));
    EXPECT_EQ(form->outcome(), Tfrmsenha::Outcome::Accepted);
    EXPECT_FALSE(m_access.user(m_caixa)->passwordExpired);
    EXPECT_TRUE(m_access.checkCredentials(QStringLiteral("caixa"), QStringLiteral("minha")));
}

// The second line of the ini file names customer 7, which owns two of the three rows in lojas;
// LOJA C's place is taken by a shop of customer 8, so the list has two entries.
TEST_F(TfrmsenhaTest, CloudShopChoiceRepointsTheMainConnection)
{
    QString reason;
    std::unique_ptr<kd::testing::MariaDbTestServer> server;
    try {
        server = kd::testing::MariaDbTestServer::start(&reason);
    } catch (const std::exception &error) {
        KARDOMIR_MISSING(error.what());
    }
    if (!server)
        KARDOMIR_MISSING(reason);
    kd::db::Connection global(QStringLiteral("Global"), server->createDatabase());
    global.open();
    kd::db::exec(global, QStringLiteral("create table lojas (id integer, id_cliente integer, "
                                        "razao_social varchar(60), bd_ref varchar(250))"));
    // Created before the insert because its path goes into bd_ref, the column from which the
    // chosen shop's database is taken.
    kd::testing::TestDatabase shopB;
    const QString pathB = shopB.path();
    kd::db::exec(global,
                 QStringLiteral("insert into lojas values (1, 7, 'LOJA A', 'a.fdb'), "
                                "(2, 7, 'LOJA B', ?), (3, 8, 'OUTRO', 'c.fdb')"),
                 {pathB});
    QFile ini(m_setup.comIniPath);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("999-004 1\r\n999-005 7\r\n");
    // Closing writes the buffered text to disk, so the form can read it when it opens.
    ini.close();

    kd::testing::TestDatabase shopA;
    // Starts out open on shop A's database, so the later check of the path proves that the
    // connection was really moved.
    kd::db::Connection conexao(QStringLiteral("Conexao"), shopA.params());
    conexao.open();
    int reopened = 0;
    m_setup.global = &global;
    m_setup.conexao = &conexao;
    m_setup.reopenBranches = [&] { ++reopened; };
    auto form = window();
    auto *shops = form->findChild<QComboBox *>(QStringLiteral("cb_loja"));
    EXPECT_TRUE(shops->isEnabled());
    ASSERT_EQ(shops->count(), 2);
    EXPECT_EQ(shops->itemText(1), QStringLiteral("LOJA B"));

    // The choice must change the database of the existing connection, open it again and call
    // reopenBranches once, so that what depends on it follows.
    form->cb_lojaChange(QStringLiteral("LOJA B"));
    EXPECT_EQ(conexao.params().database, pathB);
    EXPECT_TRUE(conexao.isOpen());
    EXPECT_EQ(reopened, 1);
}

} // namespace
