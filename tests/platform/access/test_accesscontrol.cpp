/*
 * Exercises user accounts, log-in, rights, password changes and reset codes through AccessControl,
 * and checks the outcome both through its own calls and by reading the UCTab tables with plain
 * SQL. The fixture gives a test its own database, already initialised with the administrator, and
 * a mailer that keeps messages in a list, so a reset code can be read back from the mail. A second
 * AccessControl over the same connection plays a later start or a program with other settings. The
 * order of calls matters in several tests: users are added before their rights are set, and rights
 * are applied to a form only after a log-in. Hashing is also tested without a database, and a
 * short run repeats the main path on a MariaDB server.
 */
#include "platform/access/accesscontrol.h"
#include "platform/access/accesstables.h"
#include "platform/access/passwordhash.h"
#include "support/missing.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/mariadbtestserver.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::access::AccessControl;
using kd::access::AccessError;
using kd::access::AccessSettings;
using kd::access::PasswordHash;
using kd::access::UserRecord;

// Built afresh on each call, so a test can change one field without touching the fixture's copy.
// Two AccessControl objects made from it carry the same machine name and so count as the same
// workstation, which the stale log-on test relies on.
AccessSettings fastSettings()
{
    AccessSettings settings;
    // A low count keeps the many hashes made here quick.
    settings.hashIterations = 1000; // the stored count travels with each hash
    settings.machineName = QStringLiteral("CAIXA01");
    settings.mailSender = QStringLiteral("sistema@loja.com.br");
    return settings;
}

// The record has no id of its own: the caller takes the id that addUser returns. Without the email
// argument the user has no address, so tests about mail must pass one.
UserRecord person(const QString &login, int level, const QString &email = {})
{
    UserRecord user;
    user.login = login;
    user.name = login.toUpper();
    user.level = level;
    user.email = email;
    return user;
}

// Meant for COUNT(*) queries, which give exactly one row even on an empty table. A value that is
// not a number would come out of toInt as 0, so an expected 0 says something only for a query that
// really counts.
int count(kd::db::Connection &connection, const QString &sql, const QVariantList &params = {})
{
    return kd::db::scalar(connection, sql, params).toInt();
}

// The order of the members matters: m_access is built from m_db's connection, so m_db must be
// declared first, and it is then also destroyed after m_access. The mailer reaches m_mails through
// the captured this.
class AccessControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mail is recorded instead of sent and reported as delivered. A test that needs a failed
        // delivery sets another mailer over this one.
        m_access.setMailer([this](const kd::net::MailMessage &message) {
            m_mails << message;
            return kd::net::NetResult::success();
        });
        // Creates the tables and the administrator, so the tests start with one user already
        // present. The text returned is kept because only this first call gives one; a later call
        // on the same database returns an empty string.
        m_initial = m_access.initialise();
    }

    kd::testing::TestDatabase m_db;
    AccessControl m_access{m_db.connection(), fastSettings()};
    QString m_initial;
    QList<kd::net::MailMessage> m_mails;
};

// One valid stored string is the base, and the refused cases each spoil the password or one part
// of that string.
TEST(PasswordHashTest, VerifiesOnlyTheRightPasswordInOurOwnForm)
{
    const QString stored = PasswordHash::make(QStringLiteral("segredo"), 1000);
    // The prefix fixes the stored form: scheme, then iteration count, then the rest, separated by
    // dollar signs. The count is read from the string and not from the settings, so hashes made
    // with another count can still be checked.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segredo"), stored));
    // Same password and same count, yet the two strings must differ, which only a new salt for
    // each call can bring about.
    EXPECT_NE(PasswordHash::make(QStringLiteral("segredo"), 1000), stored) << "salt reused";

    struct Row
    {
        const char *what;
        QString password;
        QString stored;
    };
    // The clear text row guards against a plain comparison: password and stored value are equal
    // there and must still be refused. The empty stored row does the same for two empty strings.
    // The last rows change the scheme name, the count and the length, the cut hash being eight
    // characters short.
    const Row refused[] = {
        {"wrong password", QStringLiteral("Segredo"), stored},
        {"empty password", QString(), stored},
        {"clear text stored", QStringLiteral("segredo"), QStringLiteral("segredo")},
        {"empty stored", QString(), QString()},
        {"other scheme", QStringLiteral("segredo"),
         QString(stored).replace(QStringLiteral("pbkdf2-sha256"), QStringLiteral("md5"))},
        {"absurd count", QStringLiteral("segredo"),
         QString(stored).replace(QStringLiteral("$1000$"), QStringLiteral("$999999999$"))},
        {"cut hash", QStringLiteral("segredo"), stored.left(stored.size() - 8)},
    };
    for (const Row &row : refused) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(PasswordHash::verify(row.password, row.stored));
    }
}

// SetUp has already run initialise, so this test sees the state after a first start and checks
// that repeating the work changes nothing.
TEST_F(AccessControlTest, TablesAreCreatedOnceAndTheInitialAdminOnce)
{
    // The result tells what had to be changed; it is empty because the tables are already
    // complete.
    EXPECT_TRUE(kd::access::AccessTables::ensure(m_db.connection()).isEmpty());
    EXPECT_TRUE(m_initial.startsWith(QStringLiteral("ATENÇÃO Login Inicial:")));
    EXPECT_TRUE(m_initial.contains(QStringLiteral("admin")));
    EXPECT_TRUE(m_initial.contains(QStringLiteral("123456")));
    EXPECT_TRUE(m_initial.endsWith(QStringLiteral("Defina as permissões para este usuário.")));

    const auto admin = m_access.userByLogin(QStringLiteral("admin"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(admin->privileged);
    // Everyone who has the program knows the initial password: the first log-in replaces it.
    EXPECT_TRUE(admin->passwordExpired);
    EXPECT_EQ(admin->level, 4);
    EXPECT_TRUE(m_access.logIn(QStringLiteral("admin"), QStringLiteral("123456")));

    // Plays a second start on the same database: no message is returned and the user count stays
    // at 1.
    AccessControl again(m_db.connection(), fastSettings());
    EXPECT_TRUE(again.initialise().isEmpty());
    EXPECT_EQ(count(m_db.connection(), QStringLiteral("SELECT COUNT(*) FROM UCTabUsers")), 1);
}

TEST_F(AccessControlTest, InitialPasswordIsASetting)
{
    // A separate database is needed because the fixture's administrator already exists, and the
    // setting counts only when he is created.
    kd::testing::TestDatabase other;
    AccessSettings settings = fastSettings();
    settings.initialPassword = QStringLiteral("outra");
    AccessControl access(other.connection(), settings);
    EXPECT_TRUE(access.initialise().contains(QStringLiteral("outra")));
    EXPECT_FALSE(access.checkCredentials(QStringLiteral("admin"), QStringLiteral("123456")));
    EXPECT_TRUE(access.checkCredentials(QStringLiteral("admin"), QStringLiteral("outra")));
}

TEST_F(AccessControlTest, PasswordIsNeverStoredInClear)
{
    const int id = m_access.addUser(person(QStringLiteral("joao"), 2), QStringLiteral("abc123"));
    // Read straight from the column, since AccessControl would only say whether a password fits.
    // The second check matters as well: the column must hold a string that PasswordHash itself
    // accepts, not just something other than the clear text.
    const QString stored = kd::db::scalar(m_db.connection(),
                                          QStringLiteral("SELECT UCPassword FROM UCTabUsers "
                                                         "WHERE UCIdUser = ?"),
                                          {id})
                               .toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("abc123")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("abc123"), stored));
}

// Outside programs that check a checkout operator's password get the copy their form asks for
// each time the password is set; without such a reader, or for any other user, no copy is kept.
TEST_F(AccessControlTest, TheOutsideCopyFollowsEverySetPasswordAndIsKeptOnlyWhenAsked)
{
    // Gives back the QVariant and not a string, so that a null column can be told from an empty
    // text.
    const auto copyOf = [this](int id) {
        return kd::db::scalar(m_db.connection(),
                              QStringLiteral("SELECT UCPasswordCript FROM UCTabUsers WHERE "
                                             "UCIdUser = ?"),
                              {id});
    };
    // The fixture's settings have no outsideCopy, so the column stays null.
    const int plain = m_access.addUser(person(QStringLiteral("ana"), 1), QStringLiteral("abc"));
    EXPECT_TRUE(copyOf(plain).isNull());

    AccessSettings settings = fastSettings();
    // A simple reader with a visible result: the password 123 must be stored as X123, and after
    // the change to 456 as X456.
    settings.outsideCopy = [](const QString &password) { return QStringLiteral("X") + password; };
    AccessControl outside(m_db.connection(), settings);
    UserRecord operador = person(QStringLiteral("caixa"), 2);
    operador.checkoutOperator = true;
    const int id = outside.addUser(operador, QStringLiteral("123"));
    EXPECT_EQ(copyOf(id).toString(), QStringLiteral("X123"));
    // A clerk who never sells at a checkout keeps no reversible copy, even with a reader.
    const int clerk = outside.addUser(person(QStringLiteral("estoque"), 2), QStringLiteral("321"));
    EXPECT_TRUE(copyOf(clerk).isNull());
    outside.setPassword(clerk, QStringLiteral("654"));
    EXPECT_TRUE(copyOf(clerk).isNull());
    outside.setPassword(id, QStringLiteral("456"));
    EXPECT_EQ(copyOf(id).toString(), QStringLiteral("X456"));
    EXPECT_TRUE(outside.checkCredentials(QStringLiteral("caixa"), QStringLiteral("456")));
    // No longer an operator: the copy goes at once.
    operador.id = id;
    operador.checkoutOperator = false;
    outside.updateUser(operador);
    EXPECT_TRUE(copyOf(id).isNull());
    // Giving the role back is followed by a new setPassword, because updateUser receives no clear
    // password from which a copy could be made. The ASSERT then makes sure a copy is there;
    // without it, the null check at the end would prove nothing.
    operador.checkoutOperator = true;
    outside.updateUser(operador);
    outside.setPassword(id, QStringLiteral("456"));
    ASSERT_EQ(copyOf(id).toString(), QStringLiteral("X456"));
    // A password set where no reader is configured leaves no stale copy behind.
    m_access.setPassword(id, QStringLiteral("789"));
    EXPECT_TRUE(copyOf(id).isNull());
}

// A database of an earlier version kept every user's copy: the update keeps the checkout
// operators' alone, and a second run changes nothing.
TEST_F(AccessControlTest, TheUpdateClearsTheCopiesOfUsersWhoAreNoCheckoutOperators)
{
    AccessSettings settings = fastSettings();
    settings.outsideCopy = [](const QString &password) { return QStringLiteral("X") + password; };
    AccessControl outside(m_db.connection(), settings);
    UserRecord operador = person(QStringLiteral("caixa"), 2);
    operador.checkoutOperator = true;
    const int kept = outside.addUser(operador, QStringLiteral("123"));
    const int cleared = outside.addUser(person(QStringLiteral("gerente"), 4), QStringLiteral("9"));
    // Written by SQL because addUser keeps no copy for a user who is not a checkout operator; this
    // is how the row of an older database is imitated.
    kd::db::exec(m_db.connection(),
                 QStringLiteral("UPDATE UCTabUsers SET UCPasswordCript = 'X9' WHERE UCIdUser = ?"),
                 {cleared});
    // Not empty this time: there was a copy to clear. The same call further down returns empty,
    // which shows that the update does not repeat itself.
    EXPECT_FALSE(kd::access::AccessTables::ensure(m_db.connection()).isEmpty());
    const auto copyOf = [this](int id) {
        return kd::db::scalar(m_db.connection(),
                              QStringLiteral("SELECT UCPasswordCript FROM UCTabUsers WHERE "
                                             "UCIdUser = ?"),
                              {id});
    };
    EXPECT_EQ(copyOf(kept).toString(), QStringLiteral("X123"));
    EXPECT_TRUE(copyOf(cleared).isNull());
    EXPECT_TRUE(kd::access::AccessTables::ensure(m_db.connection()).isEmpty());

    // A fresh database, with the checkouts' reader set as the program sets it: the initial
    // administrator keeps none.
    kd::testing::TestDatabase fresh;
    AccessControl first(fresh.connection(), settings);
    EXPECT_FALSE(first.initialise().isEmpty());
    EXPECT_TRUE(kd::db::scalar(fresh.connection(),
                               QStringLiteral("SELECT UCPasswordCript FROM UCTabUsers"))
                    .isNull());
}

// After the server came back the logged user is read again: a level changed meanwhile at
// another station holds, and the session stays his.
TEST_F(AccessControlTest, TheLoggedUserIsReadAgainWithWhatChangedMeanwhile)
{
    const int id = m_access.addUser(person(QStringLiteral("bia"), 2), QStringLiteral("b1"));
    ASSERT_TRUE(m_access.logIn(QStringLiteral("bia"), QStringLiteral("b1")));
    // The SQL plays the other station. This AccessControl is not told of the change, so the level
    // it holds stays 2 until refreshCurrentUser reads the row again and finds 4.
    kd::db::exec(m_db.connection(),
                 QStringLiteral("UPDATE UCTabUsers SET UCLevel = 4 WHERE UCIdUser = ?"), {id});
    EXPECT_EQ(m_access.currentUser().level, 2);
    m_access.refreshCurrentUser();
    EXPECT_EQ(m_access.currentUser().id, id);
    EXPECT_EQ(m_access.currentUser().level, 4);
    EXPECT_TRUE(m_access.isLoggedIn());
}

TEST_F(AccessControlTest, LogInAcceptsOnlyAGoodActiveUserAndRecordsTheLogOn)
{
    UserRecord inactive = person(QStringLiteral("inativo"), 1);
    inactive.inactive = true;
    m_access.addUser(inactive, QStringLiteral("x1"));
    m_access.addUser(person(QStringLiteral("maria"), 3), QStringLiteral("m1"));

    struct Row
    {
        const char *login;
        const char *password;
    };
    // Each row fails for its own reason: wrong case in the password, no password, unknown login,
    // an inactive user with the right password, and wrong case in the login.
    const Row refused[] = {
        {"maria", "M1"}, {"maria", ""}, {"ninguem", "m1"}, {"inativo", "x1"}, {"MARIA", "m1"}};
    for (const Row &row : refused) {
        SCOPED_TRACE(row.login);
        EXPECT_FALSE(
            m_access.logIn(QString::fromUtf8(row.login), QString::fromUtf8(row.password)));
        // A refused attempt must leave nobody logged in.
        EXPECT_FALSE(m_access.isLoggedIn());
    }

    ASSERT_TRUE(m_access.logIn(QStringLiteral("maria"), QStringLiteral("m1")));
    EXPECT_EQ(m_access.currentUser().login, QStringLiteral("maria"));
    EXPECT_EQ(m_access.currentUser().level, 3);
    QSqlQuery logged = kd::db::exec(m_db.connection(),
                                    QStringLiteral("SELECT UCIdUser, UCApplicationId, "
                                                   "UCMachineName FROM UCTabUsersLogged"));
    ASSERT_TRUE(logged.next());
    EXPECT_EQ(logged.value(0).toInt(), m_access.currentUser().id);
    EXPECT_EQ(logged.value(1).toString(), QStringLiteral("Lumbra"));
    EXPECT_EQ(logged.value(2).toString(), QStringLiteral("CAIXA01"));

    int loggedOff = 0;
    QObject::connect(&m_access, &AccessControl::loggedOff, [&](int id) { loggedOff = id; });
    // Taken before logOff, so that the id sent by the signal can still be compared once the
    // session is over.
    const int id = m_access.currentUser().id;
    m_access.logOff();
    EXPECT_EQ(loggedOff, id);
    EXPECT_FALSE(m_access.isLoggedIn());
    EXPECT_EQ(count(m_db.connection(), QStringLiteral("SELECT COUNT(*) FROM UCTabUsersLogged")),
              0);
}

TEST_F(AccessControlTest, UserManagementRefusesDuplicateOrEmptyLogins)
{
    const int id = m_access.addUser(person(QStringLiteral("ana"), 1), QStringLiteral("a"));
    EXPECT_THROW(m_access.addUser(person(QStringLiteral("ana"), 2), QStringLiteral("b")),
                 AccessError);
    // A login of blanks alone counts as empty.
    EXPECT_THROW(m_access.addUser(person(QStringLiteral(" "), 2), QStringLiteral("b")),
                 AccessError);
    EXPECT_THROW(m_access.addUser(person(QStringLiteral("bia"), 2), QString()), AccessError);
    // Changes a copy of ana's record to a login already in use: the rule against duplicates holds
    // for updates as well as for new users.
    UserRecord renamed = *m_access.user(id);
    renamed.login = QStringLiteral("admin");
    EXPECT_THROW(m_access.updateUser(renamed), AccessError);

    // Gives the user a right first, so that the count of 0 after the removal shows that his rights
    // went with him.
    m_access.setActionRights(id, {QStringLiteral("Action9")});
    m_access.removeUser(id);
    EXPECT_FALSE(m_access.user(id));
    EXPECT_EQ(count(m_db.connection(),
                    QStringLiteral("SELECT COUNT(*) FROM UCTabRights WHERE UCIdUser = ?"), {id}),
              0);
    // The logged-in user cannot remove himself, even when he is the privileged administrator.
    ASSERT_TRUE(m_access.logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    EXPECT_THROW(m_access.removeUser(m_access.currentUser().id), AccessError);
}

TEST_F(AccessControlTest, RightsFollowWhatIsGrantedAndPrivilegedUsersHoldAll)
{
    const int id = m_access.addUser(person(QStringLiteral("caixa"), 1), QStringLiteral("c"));
    m_access.setActionRights(id, {QStringLiteral("Action9"), QStringLiteral("Action23")});
    m_access.setFunctionRights(id, {QStringLiteral("01.07")});
    m_access.setControlRights(id, QStringLiteral("Form.X"), {QStringLiteral("bgravar")});

    EXPECT_TRUE(m_access.hasActionRight(id, QStringLiteral("Action23")));
    EXPECT_FALSE(m_access.hasActionRight(id, QStringLiteral("Action24")));
    EXPECT_TRUE(m_access.hasFunctionRight(id, QStringLiteral("01.07")));
    EXPECT_FALSE(m_access.hasFunctionRight(id, QStringLiteral("02.01")));
    EXPECT_TRUE(m_access.hasControlRight(id, QStringLiteral("Form.X"), QStringLiteral("bgravar")));
    EXPECT_FALSE(
        m_access.hasControlRight(id, QStringLiteral("Form.X"), QStringLiteral("bexcluir")));
    // A register whose controls the owner never limited is the user's as a whole; one whose
    // controls were all refused stays refused.
    EXPECT_TRUE(m_access.hasControlRight(id, QStringLiteral("Form.Y"), QStringLiteral("bgravar")));
    m_access.setControlRights(id, QStringLiteral("Form.Z"), {});
    EXPECT_FALSE(
        m_access.hasControlRight(id, QStringLiteral("Form.Z"), QStringLiteral("bgravar")));
    // The function code is not an action of the same name elsewhere.
    EXPECT_FALSE(m_access.hasActionRight(id, QStringLiteral("01.07")));

    // Setting the rights replaces the whole list and does not add to it: Action23 was granted
    // above, is left out here, and is therefore lost.
    m_access.setActionRights(id, {QStringLiteral("Action9")});
    EXPECT_FALSE(m_access.hasActionRight(id, QStringLiteral("Action23")));

    // The administrator was granted nothing in this test; his privileged mark alone answers yes,
    // even for a function code that was not set up here.
    const int admin = m_access.userByLogin(QStringLiteral("admin"))->id;
    EXPECT_TRUE(m_access.hasActionRight(admin, QStringLiteral("Action24")));
    EXPECT_TRUE(m_access.hasFunctionRight(admin, QStringLiteral("99.99")));
}

TEST_F(AccessControlTest, ControlsAndActionsWithoutTheRightAreDisabled)
{
    const int id = m_access.addUser(person(QStringLiteral("vend"), 1), QStringLiteral("v"));
    m_access.setControlRights(id, QStringLiteral("Form.X"), {QStringLiteral("bgravar")});
    m_access.setActionRights(id, {QStringLiteral("Action9")});

    // The widgets' object names link them to the rights: they are the same names given to
    // registerControl and setControlRights. The line edit is left unregistered on purpose.
    QWidget form;
    auto *gravar = new QPushButton(&form);
    gravar->setObjectName(QStringLiteral("bgravar"));
    auto *excluir = new QPushButton(&form);
    excluir->setObjectName(QStringLiteral("bexcluir"));
    auto *free = new QLineEdit(&form);
    free->setObjectName(QStringLiteral("enome"));
    m_access.registerControl(QStringLiteral("Form.X"), QStringLiteral("bgravar"),
                             QStringLiteral("Gravar"));
    m_access.registerControl(QStringLiteral("Form.X"), QStringLiteral("bexcluir"),
                             QStringLiteral("Excluir"));

    QAction clientes;
    clientes.setObjectName(QStringLiteral("Action9"));
    QAction receber;
    receber.setObjectName(QStringLiteral("Action23"));
    m_access.registerAction(&clientes, QStringLiteral("Cadastros"));
    m_access.registerAction(&receber, QStringLiteral("Financeiro"));

    ASSERT_TRUE(m_access.logIn(QStringLiteral("vend"), QStringLiteral("v")));
    // Both calls work for the user logged in at that moment, so they come after logIn.
    m_access.applyRights(&form, QStringLiteral("Form.X"));
    m_access.applyActionRights();
    EXPECT_TRUE(gravar->isEnabled());
    EXPECT_FALSE(excluir->isEnabled());
    EXPECT_TRUE(free->isEnabled()) << "a control never registered is not guarded";
    EXPECT_TRUE(clientes.isEnabled());
    EXPECT_FALSE(receber.isEnabled());

    // The same form and actions are used again for the administrator: applying the rights must
    // also enable what was disabled for the user before him. Logging in alone is not relied on for
    // this, so both calls are made again.
    m_access.logOff();
    ASSERT_TRUE(m_access.logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    m_access.applyRights(&form, QStringLiteral("Form.X"));
    m_access.applyActionRights();
    EXPECT_TRUE(excluir->isEnabled());
    EXPECT_TRUE(receber.isEnabled());
    EXPECT_EQ(m_access.categories(),
              (QStringList{QStringLiteral("Cadastros"), QStringLiteral("Financeiro")}));
}

TEST_F(AccessControlTest, ChangePasswordChecksTheOldOneAndMailsNoPassword)
{
    const int id = m_access.addUser(person(QStringLiteral("rui"), 1, QStringLiteral("rui@x.com")),
                                    QStringLiteral("velha"));
    // A wrong old password changes nothing and sends no mail, hence the empty list before the good
    // attempt.
    EXPECT_FALSE(m_access.changePassword(id, QStringLiteral("errada"), QStringLiteral("nova")));
    EXPECT_TRUE(m_mails.isEmpty());
    EXPECT_TRUE(m_access.changePassword(id, QStringLiteral("velha"), QStringLiteral("nova")));
    EXPECT_FALSE(m_access.checkCredentials(QStringLiteral("rui"), QStringLiteral("velha")));
    EXPECT_TRUE(m_access.checkCredentials(QStringLiteral("rui"), QStringLiteral("nova")));
    // An ASSERT, because the lines below read the first mail and would run past the end of an
    // empty list.
    ASSERT_EQ(m_mails.size(), 1);
    EXPECT_EQ(m_mails[0].to, QStringList{QStringLiteral("rui@x.com")});
    EXPECT_FALSE(m_mails[0].body.contains(QStringLiteral("nova")));
    EXPECT_FALSE(m_mails[0].body.contains(QStringLiteral("velha")));
}

TEST_F(AccessControlTest, ResetCodeIsMailedHashedAndGoodOnceBeforeItExpires)
{
    m_access.addUser(person(QStringLiteral("lia"), 1, QStringLiteral("lia@x.com")),
                     QStringLiteral("esqueci"));
    // The administrator is created without an address, so there is nowhere to send a code; the
    // unknown login fails too.
    EXPECT_FALSE(m_access.requestPasswordReset(QStringLiteral("admin")).ok()) << "no address";
    EXPECT_FALSE(m_access.requestPasswordReset(QStringLiteral("ninguem")).ok());
    ASSERT_TRUE(m_access.requestPasswordReset(QStringLiteral("lia")).ok());
    ASSERT_EQ(m_mails.size(), 1);
    const QString body = m_mails[0].body;
    const qsizetype at = body.indexOf(QStringLiteral("Código de acesso: "));
    ASSERT_GE(at, 0);
    // The label before the code has 18 characters, counting the space after the colon, so the code
    // starts at that offset and is 10 characters long.
    const QString code = body.mid(at + 18, 10);
    EXPECT_FALSE(body.contains(QStringLiteral("esqueci")));

    const QString stored = kd::db::scalar(m_db.connection(),
                                          QStringLiteral("SELECT UCResetCode FROM UCTabUsers "
                                                         "WHERE UCLogin = 'lia'"))
                               .toString();
    // The column must not show the mailed code, so reading the table does not give it away.
    EXPECT_FALSE(stored.contains(code));
    EXPECT_FALSE(m_access.checkResetCode(QStringLiteral("lia"), QStringLiteral("AAAAAAAAAA")));
    // A right code is good only for the login it was made for.
    EXPECT_FALSE(m_access.checkResetCode(QStringLiteral("admin"), code));
    // Letter case does not matter in the code. The check does not use it up either: the same code
    // still works in resetPassword below, and only that call spends it.
    EXPECT_TRUE(m_access.checkResetCode(QStringLiteral("lia"), code.toLower()));

    ASSERT_TRUE(m_access.resetPassword(QStringLiteral("lia"), code, QStringLiteral("lembrei")));
    EXPECT_TRUE(m_access.checkCredentials(QStringLiteral("lia"), QStringLiteral("lembrei")));
    EXPECT_FALSE(m_access.resetPassword(QStringLiteral("lia"), code, QStringLiteral("outra")))
        << "a code is good once";

    ASSERT_TRUE(m_access.requestPasswordReset(QStringLiteral("lia")).ok());
    // The offset found in the first mail is used again, which holds as long as the text before the
    // code is the same in both mails.
    const QString second = m_mails.last().body.mid(at + 18, 10);
    // Moves the expiry one minute into the past instead of waiting. The column holds UTC time as
    // 14 digits, so 1 January 2026 at midnight is 20260101000000.
    kd::db::exec(
        m_db.connection(),
        QStringLiteral("UPDATE UCTabUsers SET UCResetExpires = ? WHERE UCLogin = 'lia'"),
        {QDateTime::currentDateTimeUtc().addSecs(-60).toString(QStringLiteral("yyyyMMddhhmmss"))});
    EXPECT_FALSE(m_access.checkResetCode(QStringLiteral("lia"), second));
}

TEST_F(AccessControlTest, AResetCodeWhoseMailFailedIsNotKept)
{
    m_access.addUser(person(QStringLiteral("lia"), 1, QStringLiteral("lia@x.com")),
                     QStringLiteral("esqueci"));
    // Still records the message before reporting the failure, because the test needs the code from
    // its body to show that it was not kept.
    m_access.setMailer([this](const kd::net::MailMessage &message) {
        m_mails << message;
        return kd::net::NetResult::failure(kd::net::NetError::Connection,
                                           QStringLiteral("sem rede"));
    });
    EXPECT_FALSE(m_access.requestPasswordReset(QStringLiteral("lia")).ok());
    ASSERT_EQ(m_mails.size(), 1);
    const QString body = m_mails[0].body;
    const QString code = body.mid(body.indexOf(QStringLiteral("Código de acesso: ")) + 18, 10);
    EXPECT_FALSE(m_access.checkResetCode(QStringLiteral("lia"), code));
    // COALESCE lets the test accept either a null column or an empty one as no code.
    EXPECT_EQ(kd::db::scalar(m_db.connection(),
                             QStringLiteral("SELECT COALESCE(UCResetCode, '') FROM UCTabUsers "
                                            "WHERE UCLogin = 'lia'"))
                  .toString(),
              QString());
}

TEST_F(AccessControlTest, AStartClearsOnlyThisWorkstationsStaleLogOns)
{
    ASSERT_TRUE(m_access.logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    // A row with the same application id and another machine name, so the machine is what must
    // save it from being cleared.
    kd::db::exec(m_db.connection(),
                 QStringLiteral("INSERT INTO UCTabUsersLogged (UCIdLogon, UCIdUser, "
                                "UCApplicationId, UCMachineName, UCData) VALUES ('outra', 1, ?, "
                                "'OUTRA-ESTACAO', '20260101000000')"),
                 {m_access.settings().applicationId});
    // The program that logged on was killed: the next start finds its row.
    AccessControl next(m_db.connection(), fastSettings());
    // Clears the row left by the log-in above, since both objects use CAIXA01; only the other
    // station's row remains.
    next.clearStaleLogons();
    EXPECT_EQ(count(m_db.connection(), QStringLiteral("SELECT COUNT(*) FROM UCTabUsersLogged")),
              1);
    EXPECT_EQ(kd::db::scalar(m_db.connection(),
                             QStringLiteral("SELECT UCMachineName FROM UCTabUsersLogged"))
                  .toString(),
              QStringLiteral("OUTRA-ESTACAO"));
}

TEST_F(AccessControlTest, UserLogRowCarriesTheCurrentUserAndACutMessage)
{
    ASSERT_TRUE(m_access.logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    // The message of 300 characters must be stored cut to 250, and the second argument ends up in
    // the NIVEL column.
    m_access.log(QString(300, QLatin1Char('x')), 2);
    QSqlQuery row = kd::db::exec(m_db.connection(),
                                 QStringLiteral("SELECT APPLICATIONID, IDUSER, MSG, DATA, NIVEL "
                                                "FROM UCLog"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("Lumbra"));
    EXPECT_EQ(row.value(1).toInt(), m_access.currentUser().id);
    EXPECT_EQ(row.value(2).toString().size(), 250);
    // Fourteen characters is the length of a time written as yyyyMMddhhmmss.
    EXPECT_EQ(row.value(3).toString().size(), 14);
    EXPECT_EQ(row.value(4).toInt(), 2);
}

// Repeats creation of the tables, a log-in, a granted right and a log row on a MariaDB server,
// without the fixture and with a connection of its own.
TEST(AccessControlMariaDbTest, TablesAndLogInWorkOnMariaDb)
{
    QString reason;
    std::unique_ptr<kd::testing::MariaDbTestServer> server;
    try {
        // Having no server can show itself in two ways, an exception or a null result with the
        // reason filled in; both end in the same macro.
        server = kd::testing::MariaDbTestServer::start(&reason);
    } catch (const std::exception &error) {
        KARDOMIR_MISSING(error.what());
    }
    if (!server)
        KARDOMIR_MISSING(reason);
    // Declared after the server pointer, so the connection is destroyed first, while the server
    // still exists.
    kd::db::Connection connection(QStringLiteral("access-mariadb"), server->createDatabase());
    connection.open();
    AccessControl access(connection, fastSettings());
    EXPECT_FALSE(access.initialise().isEmpty());
    EXPECT_TRUE(kd::access::AccessTables::ensure(connection).isEmpty());
    const int id = access.addUser(person(QStringLiteral("maria"), 3), QStringLiteral("m1"));
    access.setFunctionRights(id, {QStringLiteral("02.01")});
    ASSERT_TRUE(access.logIn(QStringLiteral("maria"), QStringLiteral("m1")));
    EXPECT_TRUE(access.hasFunctionRight(id, QStringLiteral("02.01")));
    access.log(QStringLiteral("Incluiu Cliente - X"), 1);
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM UCLog")), 1);
}

} // namespace
