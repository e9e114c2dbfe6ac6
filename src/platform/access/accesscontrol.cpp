/*
 * Logs users in and out, works out which commands, controls and functions they may use, and keeps
 * their accounts and passwords in the database. Rights come from two sides: the program registers
 * names in memory, the tables hold what was granted, and the apply methods compare the two to
 * enable widgets and actions. A privileged user passes the checks without any stored row. The
 * session is the pair of current user and log-on id, set by makeCurrent and cleared by logOff.
 * initialise must run first, since it ensures the tables the other methods read and write.
 */
#include "platform/access/accesscontrol.h"

#include "platform/access/accesstables.h"
#include "platform/access/usermanagementwindow.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/net/smtpclient.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <utility>

namespace kd::access {

// Stored in UCFormName, this value and kFunctionForm keep command rights and function rights apart
// inside the one table UCTabRights. Changing either text would leave the rows already stored
// unread.
const QString AccessControl::kActionForm = QStringLiteral("frmPrincipal");
const QString AccessControl::kFunctionForm = QStringLiteral("Funcoes");

namespace {

// UCCompName of the row that marks a control group as set for a user.
const QString kControlsSet = QStringLiteral("*");

// fromQuery reads these columns by position, so a column added or moved here needs the same change
// there. The trailing space lets callers append a WHERE or ORDER BY directly.
const QString kUserColumns = QStringLiteral(
    "SELECT UCIdUser, UCUserName, UCLogin, UCEmail, UCPrivileged, UCLevel, UCInative, "
    "UCPASSEXPIRED, UCPassword, UCResetCode, UCResetExpires, UCOperadorPDV FROM UCTabUsers ");
// Fixed width, from year down to second on a 24-hour clock, so comparing two stamps as text
// compares them as times: a time part of 095959 sorts before 100000.
const QString kStampFormat = QStringLiteral("yyyyMMddhhmmss");
// Letters and digits that cannot be mistaken for one another; 32 of them, so each random
// byte gives one character without bias. Ten fit the log-in window's password field.
const char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kCodeLength = 10;
// Stations started together after a crash all clear the leftover log-ons of their machine:
// a lost race is run again, a bounded number of times, as a sale's unit of work is.
constexpr int kLogonAttempts = 200;

// The account together with its secrets. The hashes stay in this file: public methods hand out
// only the UserRecord inside.
struct StoredUser
{
    UserRecord user;
    QString passwordHash;
    QString resetHash;
    // UTC stamp in kStampFormat; empty when no reset code is pending.
    QString resetExpires;
};

// The query must stand on a row selected with kUserColumns. NULL columns turn into 0 or an empty
// text, so a NULL flag reads as not set.
StoredUser fromQuery(const QSqlQuery &query)
{
    StoredUser stored;
    stored.user.id = query.value(0).toInt();
    stored.user.name = query.value(1).toString();
    stored.user.login = query.value(2).toString();
    stored.user.email = query.value(3).toString();
    stored.user.privileged = query.value(4).toInt() == 1;
    stored.user.level = query.value(5).toInt();
    stored.user.inactive = query.value(6).toInt() == 1;
    // This flag is kept as text, unlike the numeric ones around it; trimming lets a value padded
    // with blanks still match.
    stored.user.passwordExpired = query.value(7).toString().trimmed() == QLatin1String("1");
    stored.passwordHash = query.value(8).toString();
    stored.resetHash = query.value(9).toString();
    stored.resetExpires = query.value(10).toString();
    stored.user.checkoutOperator = query.value(11).toInt() == 1;
    return stored;
}

// Used where a hash has to be compared, by checkCredentials and checkResetCode; other look-ups go
// through readUser, which drops the hashes.
std::optional<StoredUser> readStored(db::Connection &connection, const QString &login)
{
    QSqlQuery query = db::exec(connection, kUserColumns + QStringLiteral("WHERE UCLogin = ?"),
                               {login});
    if (!query.next())
        return std::nullopt;
    return fromQuery(query);
}

// UTC, as the expiry written by requestPasswordReset is, so the two can be compared even when the
// stations' time zones differ or the clocks change for summer time.
QString nowStamp()
{
    return QDateTime::currentDateTimeUtc().toString(kStampFormat);
}

QString newResetCode()
{
    const QByteArray bytes = PasswordHash::randomBytes(kCodeLength);
    QString code;
    // The low five bits pick one of the 32 characters: byte 200 gives 200 & 31 = 8, the letter J.
    // The mask holds only while the alphabet has exactly 32 entries.
    for (char byte : bytes)
        code += QLatin1Char(kCodeAlphabet[static_cast<unsigned char>(byte) & 31]);
    return code;
}

// Applied both when a code is stored and when one is typed, so blanks around it and lower case
// make no difference to the match.
QString codeHash(const QString &code)
{
    return PasswordHash::sha256Hex(code.trimmed().toUpper());
}

} // namespace

AccessControl::AccessControl(db::Connection &connection, AccessSettings settings, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("Lumbra"));
    // The default mailer reads the SMTP settings when a message is sent, not now. It captures this
    // object, so it must not be called after the object is gone.
    m_mailer = [this](const net::MailMessage &message) {
        return net::sendMail(m_settings.smtp, message);
    };
}

AccessControl::~AccessControl() = default;

// Returns the text to show when the first user was just created, and an empty one when the initial
// login already exists. The test is by login alone, so an inactive account with that login counts
// as existing.
QString AccessControl::initialise()
{
    AccessTables::ensure(m_connection);
    if (userByLogin(m_settings.initialLogin))
        return {};
    UserRecord admin;
    admin.name = m_settings.initialLogin;
    admin.login = m_settings.initialLogin;
    admin.email = m_settings.initialEmail;
    admin.privileged = true;
    admin.level = 4;
    // The initial password is known to everyone who has the program: the first log-in
    // must replace it.
    admin.passwordExpired = true;
    addUser(admin, m_settings.initialPassword);
    return QStringLiteral("ATENÇÃO Login Inicial:\n\nUsuário: %1\nSenha: %2\n\n"
                          "No primeiro acesso será pedida uma nova senha.\n"
                          "Defina as permissões para este usuário.")
        .arg(m_settings.initialLogin, m_settings.initialPassword);
}

// --- log-in ---------------------------------------------------------------------------

std::optional<UserRecord> AccessControl::checkCredentials(const QString &login,
                                                          const QString &password)
{
    // Only checks, leaving the session as it is. An unknown login, an inactive user and a wrong
    // password all give the same empty answer. An expired password still passes; the caller finds
    // the mark in the returned record.
    const std::optional<StoredUser> stored = readStored(m_connection, login);
    if (!stored || stored->user.inactive)
        return std::nullopt;
    if (!PasswordHash::verify(password, stored->passwordHash))
        return std::nullopt;
    return stored->user;
}

bool AccessControl::logIn(const QString &login, const QString &password)
{
    const std::optional<UserRecord> user = checkCredentials(login, password);
    if (!user)
        return false;
    makeCurrent(*user);
    return true;
}

// Opens the session without asking for a password, so the caller must have checked the user. It
// neither applies rights nor emits a signal; startLogin does both once the log-in window has
// closed.
void AccessControl::makeCurrent(const UserRecord &user)
{
    // Made once, outside the retried block, so that each attempt inserts the same id and logOff
    // can later delete exactly this row.
    const QString logonId = QUuid::createUuid().toString();
    db::retryOnLostRace(
        m_connection,
        [&] {
            db::exec(m_connection,
                     QStringLiteral("INSERT INTO UCTabUsersLogged (UCIdLogon, UCIdUser, "
                                    "UCApplicationId, UCMachineName, UCData) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {logonId, user.id, m_settings.applicationId, machineName(),
                      QDateTime::currentDateTime().toString(kStampFormat)});
        },
        kLogonAttempts);
    // Set only after the row is written: when the insert fails with an exception, nobody becomes
    // the current user.
    m_logonId = logonId;
    m_current = user;
}

// Picks up changes made to the account since log-in and applies its command rights again. If the
// account is no longer found, the session keeps the record it had.
void AccessControl::refreshCurrentUser()
{
    if (!m_current)
        return;
    if (const std::optional<UserRecord> fresh = user(m_current->id)) {
        m_current = *fresh;
        applyActionRights();
    }
}

// The previous user is logged off before the window opens, so cancelling it leaves nobody logged
// in rather than going back to him.
bool AccessControl::startLogin()
{
    if (!m_loginForm)
        throw AccessError(QStringLiteral("Nenhuma janela de login definida."));
    if (isLoggedIn())
        logOff();
    {
        // The dialog's result is not used: what counts is whether a user is current afterwards.
        // The inner block destroys the window before the rights are applied and afterLogin is
        // emitted.
        std::unique_ptr<QDialog> form(m_loginForm());
        form->exec();
    }
    if (!isLoggedIn())
        return false;
    // Before the signal, so that whoever handles afterLogin finds the commands already enabled or
    // disabled for the new user.
    applyActionRights();
    emit afterLogin();
    return true;
}

void AccessControl::logOff()
{
    if (!m_current)
        return;
    // Copied because the session is cleared before the signal and the DELETE need these values.
    // Handlers of loggedOff therefore see no current user, and a logOff called from one of them
    // returns at once.
    const int id = m_current->id;
    const QString logonId = m_logonId;
    m_current.reset();
    m_logonId.clear();
    emit loggedOff(id);
    db::retryOnLostRace(
        m_connection,
        [&] {
            db::exec(m_connection,
                     QStringLiteral("DELETE FROM UCTabUsersLogged WHERE UCIdLogon = ?"),
                     {logonId});
        },
        kLogonAttempts);
}

bool AccessControl::changeUser()
{
    logOff();
    return startLogin();
}

// Removes each log-on of this machine and application, the current one included, so it belongs
// before the log-in. It finds leftovers by machineName, which must give the same name as when they
// were inserted.
void AccessControl::clearStaleLogons()
{
    db::retryOnLostRace(
        m_connection,
        [&] {
            db::exec(m_connection,
                     QStringLiteral("DELETE FROM UCTabUsersLogged WHERE UCMachineName = ? AND "
                                    "UCApplicationId = ?"),
                     {machineName(), m_settings.applicationId});
        },
        kLogonAttempts);
}

// --- rights ---------------------------------------------------------------------------

void AccessControl::registerAction(const RightAction &action)
{
    // The name is the key. Registering it again replaces the entry in place, so the order of the
    // list stays that of first registration.
    for (RightAction &known : m_actions) {
        if (known.name == action.name) {
            known = action;
            return;
        }
    }
    m_actions << action;
}

// The object name becomes the name of the right, so it must be set before this call and stay
// stable: stored grants refer to it.
void AccessControl::registerAction(QAction *action, const QString &category)
{
    registerAction(RightAction{action->objectName(), action->text(), category});
    m_qactions.insert(action->objectName(), action);
}

QStringList AccessControl::categories() const
{
    QStringList list;
    for (const RightAction &action : m_actions)
        if (!list.contains(action.category))
            list << action.category;
    return list;
}

// With nobody logged in every registered QAction is disabled; a privileged user gets them all
// without a query. Actions registered only as a RightAction have no object here and are just
// offered for granting.
void AccessControl::applyActionRights()
{
    const bool all = m_current && m_current->privileged;
    const QSet<QString> granted = m_current && !all ? actionRights(m_current->id)
                                                    : QSet<QString>{};
    for (auto it = m_qactions.cbegin(); it != m_qactions.cend(); ++it)
        if (it.value())
            it.value()->setEnabled(m_current && (all || granted.contains(it.key())));
}

void AccessControl::registerControl(const QString &group, const QString &name,
                                    const QString &caption)
{
    // The access creates the group's entry when it is new, which is what setControlRights later
    // tests with contains. The separate list of groups keeps them in order of first registration.
    QList<RightAction> &list = m_controls[group];
    if (!m_controlGroups.contains(group))
        m_controlGroups << group;
    for (RightAction &known : list) {
        if (known.name == name) {
            known.caption = caption;
            return;
        }
    }
    list << RightAction{name, caption, group};
}

QList<RightAction> AccessControl::controls(const QString &group) const
{
    return m_controls.value(group);
}

QStringList AccessControl::controlGroups() const
{
    return m_controlGroups;
}

// Kept until learnControlGroups runs it. Setting another catalogue afterwards makes that method
// run once more.
void AccessControl::setControlCatalogue(ControlCatalogue catalogue)
{
    m_controlCatalogue = std::move(catalogue);
}

// The exchange empties the member before the catalogue is called, so a second call, even one made
// from inside the catalogue, does nothing.
void AccessControl::learnControlGroups()
{
    // Once: the windows' controls do not change while the program runs.
    if (ControlCatalogue catalogue = std::exchange(m_controlCatalogue, {}))
        catalogue(*this);
}

// Touches only the controls registered for the group; other children of the form keep their state.
// A registered name the form does not have is passed over.
void AccessControl::applyRights(QWidget *form, const QString &group)
{
    const bool all = m_current && m_current->privileged;
    const QSet<QString> granted = m_current && !all ? controlRights(m_current->id, group)
                                                    : QSet<QString>{};
    // Unset groups answer every registered control (controlRights).
    for (const RightAction &control : m_controls.value(group)) {
        const bool allowed = m_current && (all || granted.contains(control.name));
        // The search goes through nested children by object name, widgets first, so where a widget
        // and an action share a name only the widget is set.
        if (auto *widget = form->findChild<QWidget *>(control.name))
            widget->setEnabled(allowed);
        else if (auto *action = form->findChild<QAction *>(control.name))
            action->setEnabled(allowed);
    }
}

void AccessControl::registerFunction(const QString &code, const QString &caption)
{
    for (RightAction &known : m_functions) {
        if (known.name == code) {
            known.caption = caption;
            return;
        }
    }
    m_functions << RightAction{code, caption, QStringLiteral("Funções")};
}

// Reads the account from the database at each call rather than from the session, so a change by
// another station counts at once. An inactive user loses the privilege.
bool AccessControl::isPrivileged(int userId)
{
    const std::optional<UserRecord> found = user(userId);
    return found && found->privileged && !found->inactive;
}

bool AccessControl::hasActionRight(int userId, const QString &action)
{
    return isPrivileged(userId) || actionRights(userId).contains(action);
}

bool AccessControl::hasControlRight(int userId, const QString &group, const QString &control)
{
    if (isPrivileged(userId))
        return true;
    // A group never set for the user follows his right to the register's command: the
    // controls are his until the owner limits them (the level-4 actions ask anyway).
    const QSet<QString> stored = rightsOf(QStringLiteral("UCTabRightsEX"), userId, group);
    // No rows means never limited, so the answer is yes. A group holding only the "*" mark is not
    // empty and does not contain the control, so the answer is no.
    return stored.isEmpty() || stored.contains(control);
}

bool AccessControl::hasFunctionRight(int userId, const QString &code)
{
    return isPrivileged(userId) || functionRights(userId).contains(code);
}

// For callers that hold a name without knowing whether it is a command or a function: it is looked
// up as the one, then as the other.
bool AccessControl::hasRight(int userId, const QString &name)
{
    return hasActionRight(userId, name) || functionRights(userId).contains(name);
}

// Filtering by application id keeps apart the rights of programs that share these tables. The
// names come back raw, including the "*" mark of control groups.
QSet<QString> AccessControl::rightsOf(const QString &table, int userId, const QString &form)
{
    // The table name comes from this file only, never from input.
    QSqlQuery query = db::exec(m_connection,
                               QStringLiteral("SELECT UCCompName FROM %1 WHERE UCIdUser = ? "
                                              "AND UCModule = ? AND UCFormName = ?")
                                   .arg(table),
                               {userId, m_settings.applicationId, form});
    QSet<QString> names;
    while (query.next())
        names.insert(query.value(0).toString());
    return names;
}

// Replaces the whole set instead of adding to it, so callers pass everything that stays granted.
// An empty set just deletes the rows. Deleting and inserting share one transaction, so the old
// rights are not lost without the new ones.
void AccessControl::replaceRights(const QString &table, int userId, const QString &form,
                                  const QSet<QString> &names)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("DELETE FROM %1 WHERE UCIdUser = ? AND UCModule = ? "
                            "AND UCFormName = ?")
                 .arg(table),
             {userId, m_settings.applicationId, form});
    QSqlQuery insert = db::prepare(
        m_connection, QStringLiteral("INSERT INTO %1 (UCIdUser, UCModule, UCCompName, "
                                     "UCFormName) VALUES (?, ?, ?, ?)")
                          .arg(table));
    for (const QString &name : names)
        db::bindAndExec(insert, {userId, m_settings.applicationId, name, form});
    transaction.commit();
}

QSet<QString> AccessControl::actionRights(int userId)
{
    return rightsOf(QStringLiteral("UCTabRights"), userId, kActionForm);
}

QSet<QString> AccessControl::functionRights(int userId)
{
    return rightsOf(QStringLiteral("UCTabRights"), userId, kFunctionForm);
}

// Turns the stored rows into a plain list of granted controls. With three controls registered, no
// rows gives all three, the "*" row alone gives none, and "*" with one name gives that one. The
// group must be registered first, or an unset one gives an empty set.
QSet<QString> AccessControl::controlRights(int userId, const QString &group)
{
    QSet<QString> stored = rightsOf(QStringLiteral("UCTabRightsEX"), userId, group);
    if (stored.isEmpty()) {
        for (const RightAction &control : m_controls.value(group))
            stored.insert(control.name);
        return stored;
    }
    stored.remove(kControlsSet);
    return stored;
}

void AccessControl::setActionRights(int userId, const QSet<QString> &actions)
{
    replaceRights(QStringLiteral("UCTabRights"), userId, kActionForm, actions);
}

void AccessControl::setFunctionRights(int userId, const QSet<QString> &codes)
{
    replaceRights(QStringLiteral("UCTabRights"), userId, kFunctionForm, codes);
}

void AccessControl::setControlRights(int userId, const QString &group,
                                     const QSet<QString> &controls)
{
    // Every control granted is the group never set: controls registered later are his too.
    // Otherwise the mark keeps a group whose every control was refused apart from one never
    // set.
    bool all = m_controls.contains(group);
    // With three controls registered, granting all three leaves the names empty and only deletes
    // rows; granting two stores three rows, the two names and the mark. A group not registered
    // starts as false, so its rows are stored as given, with the mark.
    for (const RightAction &control : m_controls.value(group))
        all = all && controls.contains(control.name);
    QSet<QString> names;
    if (!all) {
        names = controls;
        names.insert(kControlsSet);
    }
    replaceRights(QStringLiteral("UCTabRightsEX"), userId, group, names);
}

// --- users ----------------------------------------------------------------------------

std::optional<UserRecord> AccessControl::readUser(const QString &where, const QVariantList &params)
{
    // The condition becomes part of the SQL text, so callers pass fixed text with placeholders and
    // put values in the parameters.
    QSqlQuery query = db::exec(m_connection, kUserColumns + where, params);
    if (!query.next())
        return std::nullopt;
    return fromQuery(query).user;
}

// Inactive users are listed too; callers that want only active ones filter by the flag.
QList<UserRecord> AccessControl::users()
{
    QSqlQuery query = db::exec(m_connection, kUserColumns + QStringLiteral("ORDER BY UCLogin"));
    QList<UserRecord> list;
    while (query.next())
        list << fromQuery(query).user;
    return list;
}

std::optional<UserRecord> AccessControl::user(int id)
{
    return readUser(QStringLiteral("WHERE UCIdUser = ?"), {id});
}

std::optional<UserRecord> AccessControl::userByLogin(const QString &login)
{
    return readUser(QStringLiteral("WHERE UCLogin = ?"), {login});
}

// exceptId is the user being edited, who may keep his own login. addUser passes 0, which matches
// nobody it created, since its ids start at 1.
void AccessControl::checkLoginFree(const QString &login, int exceptId)
{
    if (login.trimmed().isEmpty())
        throw AccessError(QStringLiteral("Informe o login do usuário."));
    const std::optional<UserRecord> other = userByLogin(login);
    if (other && other->id != exceptId)
        throw AccessError(QStringLiteral("Já existe um usuário com o login %1.").arg(login));
}

// A copy set before replaces none: a changed password never leaves the old copy behind.
QVariant AccessControl::outsideCopy(const QString &password) const
{
    // A null of text type is bound as SQL NULL, so without a configured function the column is
    // emptied.
    if (!m_settings.outsideCopy)
        return QVariant(QMetaType::fromType<QString>());
    return m_settings.outsideCopy(password);
}

int AccessControl::addUser(const UserRecord &user, const QString &password)
{
    checkLoginFree(user.login, 0);
    if (password.isEmpty())
        throw AccessError(QStringLiteral("Informe a senha do usuário."));
    // Hashed before the transaction begins, so the repeated hashing does not keep it open.
    const QString hash = PasswordHash::make(password, m_settings.hashIterations);
    db::Transaction transaction(m_connection);
    // MAX over an empty table is NULL, which reads as 0, so the first user gets id 1; with a
    // highest id of 7 the next gets 8.
    const int id
        = db::scalar(m_connection, QStringLiteral("SELECT MAX(UCIdUser) FROM UCTabUsers")).toInt()
          + 1;
    db::exec(
        m_connection,
        QStringLiteral("INSERT INTO UCTabUsers (UCIdUser, UCUserName, UCLogin, UCPassword, "
                       "UCEmail, UCPrivileged, UCTypeRec, UCProfile, UCPASSEXPIRED, "
                       "UCUserExpired, UCUserDaysSun, UCInative, UCLevel, UCPasswordCript, "
                       "UCOperadorPDV) VALUES (?, ?, ?, ?, ?, ?, 'U', 0, ?, 0, 0, ?, ?, ?, ?)"),
        {id, user.name, user.login, hash, user.email, user.privileged ? 1 : 0,
         user.passwordExpired ? QStringLiteral("1") : QStringLiteral("0"), user.inactive ? 1 : 0,
         user.level,
         user.checkoutOperator ? outsideCopy(password) : QVariant(QMetaType::fromType<QString>()),
         user.checkoutOperator ? 1 : 0});
    transaction.commit();
    return id;
}

// Writes neither the password nor its expired mark: a passwordExpired set in the given record is
// ignored. Those two change through setPassword.
void AccessControl::updateUser(const UserRecord &user)
{
    checkLoginFree(user.login, user.id);
    db::exec(m_connection,
             QStringLiteral("UPDATE UCTabUsers SET UCUserName = ?, UCLogin = ?, UCEmail = ?, "
                            "UCPrivileged = ?, UCInative = ?, UCLevel = ?, UCOperadorPDV = ? "
                            "WHERE UCIdUser = ?"),
             {user.name, user.login, user.email, user.privileged ? 1 : 0, user.inactive ? 1 : 0,
              user.level, user.checkoutOperator ? 1 : 0, user.id});
    // No longer a checkout operator: his reversible copy goes. A new operator's copy is made
    // when his password is next set.
    if (!user.checkoutOperator)
        db::exec(m_connection,
                 QStringLiteral("UPDATE UCTabUsers SET UCPasswordCript = NULL WHERE UCIdUser = ?"),
                 {user.id});
    if (m_current && m_current->id == user.id) {
        // The session follows the edit at once, but the expired mark is carried over from the old
        // session record because the UPDATE did not store the one passed in. Commands already
        // enabled stay so until the rights are applied again.
        const bool expired = m_current->passwordExpired;
        m_current = user;
        m_current->passwordExpired = expired;
    }
}

void AccessControl::removeUser(int id)
{
    if (m_current && m_current->id == id)
        throw AccessError(QStringLiteral("O usuário conectado não pode ser excluído."));
    // The rights go with the user, for every application. addUser takes the highest id plus one,
    // so after removing user 7 as the highest, the next new user is 7 again and would inherit any
    // rows left behind.
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM UCTabRights WHERE UCIdUser = ?"), {id});
    db::exec(m_connection, QStringLiteral("DELETE FROM UCTabRightsEX WHERE UCIdUser = ?"), {id});
    db::exec(m_connection, QStringLiteral("DELETE FROM UCTabUsers WHERE UCIdUser = ?"), {id});
    transaction.commit();
}

// Does not ask for the old password; changePassword and resetPassword check the user's own proof
// before calling it. With expired set, the new password is marked as one to be replaced.
void AccessControl::setPassword(int id, const QString &password, bool expired, bool notify)
{
    if (password.isEmpty())
        throw AccessError(QStringLiteral("Informe a senha do usuário."));
    const bool checkoutOperator
        = db::scalar(m_connection,
                     QStringLiteral("SELECT COALESCE(UCOperadorPDV, 0) FROM UCTabUsers "
                                    "WHERE UCIdUser = ?"),
                     {id})
              .toInt()
          == 1;
    // One statement stores the new hash and clears any pending reset code, so a code mailed
    // earlier stops working whichever way the password was changed. For anyone but a checkout
    // operator the outside copy becomes NULL.
    db::exec(m_connection,
             QStringLiteral("UPDATE UCTabUsers SET UCPassword = ?, UCPASSEXPIRED = ?, "
                            "UCResetCode = NULL, UCResetExpires = NULL, UCPasswordCript = ? "
                            "WHERE UCIdUser = ?"),
             {PasswordHash::make(password, m_settings.hashIterations),
              expired ? QStringLiteral("1") : QStringLiteral("0"),
              checkoutOperator ? outsideCopy(password) : QVariant(QMetaType::fromType<QString>()),
              id});
    if (m_current && m_current->id == id)
        m_current->passwordExpired = expired;
    if (!notify)
        return;
    const std::optional<UserRecord> found = user(id);
    if (!found)
        return;
    // The notice never holds the password; a failed mail does not undo the change.
    if (expired)
        mail(*found, QStringLiteral("Senha redefinida"),
             QStringLiteral("A senha do usuário %1 foi redefinida pelo administrador.\n"
                            "Uma nova senha deverá ser definida no próximo acesso.")
                 .arg(found->login));
    else
        mail(*found, QStringLiteral("Senha alterada"),
             QStringLiteral("A senha do usuário %1 foi alterada em %2.\n"
                            "Se não foi você quem alterou, procure o administrador do sistema.")
                 .arg(found->login,
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
}

// False covers an unknown id, an inactive user and a wrong old password alike. Success also lifts
// the expired mark and sends the notice.
bool AccessControl::changePassword(int id, const QString &oldPassword, const QString &newPassword)
{
    const std::optional<UserRecord> found = user(id);
    if (!found || !checkCredentials(found->login, oldPassword))
        return false;
    setPassword(id, newPassword, false, true);
    return true;
}

void AccessControl::showUserManagement(QWidget *owner)
{
    UserManagementWindow window(*this, owner);
    window.exec();
}

void AccessControl::showChangePassword(QWidget *owner)
{
    ChangePasswordWindow window(*this, owner);
    window.exec();
}

// --- forgotten password ---------------------------------------------------------------

net::NetResult AccessControl::requestPasswordReset(const QString &login)
{
    // An unknown login, an inactive user and one without an address get the same answer, so the
    // reply does not tell which it was.
    const std::optional<UserRecord> found = userByLogin(login);
    if (!found || found->inactive || found->email.trimmed().isEmpty())
        return net::NetResult::failure(
            net::NetError::Rejected,
            QStringLiteral("Usuário sem e-mail cadastrado. Procure o administrador do sistema."));
    const QString code = newResetCode();
    // Seconds are counted in 64 bits before the stamp is made: a setting of 30 minutes adds 1800.
    // The stamp is taken before the mail goes out, so sending time counts against the code's life.
    const QString expires = QDateTime::currentDateTimeUtc()
                                .addSecs(qint64(m_settings.resetCodeMinutes) * 60)
                                .toString(kStampFormat);
    const net::NetResult sent = mail(
        *found, QStringLiteral("Recuperação de senha"),
        QStringLiteral("Foi pedida a recuperação da senha do usuário %1.\n\n"
                       "Código de acesso: %2\n\n"
                       "Na tela de entrada, informe o usuário e este código no campo "
                       "SENHA para definir uma nova senha. O código vale uma única vez, "
                       "por %3 minutos.\n"
                       "Se não foi você quem pediu, ignore esta mensagem.")
            .arg(found->login, code, QString::number(m_settings.resetCodeMinutes)));
    // A code nobody received must not open the account: it is kept only once it was sent.
    if (sent.ok()) {
        // Only the hash is stored; the code itself exists in the mail alone. A new request
        // overwrites the code before it, while a failed mail leaves that earlier one valid until
        // it expires.
        db::exec(m_connection,
                 QStringLiteral("UPDATE UCTabUsers SET UCResetCode = ?, UCResetExpires = ? "
                                "WHERE UCIdUser = ?"),
                 {codeHash(code), expires, found->id});
    }
    return sent;
}

// Checks without spending the code, so it can be called when the code is typed and again by
// resetPassword when the new password is set.
std::optional<UserRecord> AccessControl::checkResetCode(const QString &login, const QString &code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<StoredUser> stored = readStored(m_connection, login);
    if (!stored || stored->user.inactive || stored->resetHash.isEmpty())
        return std::nullopt;
    // Compared as text, which works because both are UTC stamps of the same width. A code is still
    // accepted in the very second of its expiry and refused from the next.
    if (stored->resetExpires.isEmpty() || stored->resetExpires < nowStamp())
        return std::nullopt;
    if (!PasswordHash::sameBytes(codeHash(code).toLatin1(), stored->resetHash.toLatin1()))
        return std::nullopt;
    return stored->user;
}

bool AccessControl::resetPassword(const QString &login, const QString &code,
                                  const QString &newPassword)
{
    // Checked again here rather than relying on an earlier check, since the code may have expired
    // or been used while the user was typing the new password.
    const std::optional<UserRecord> found = checkResetCode(login, code);
    if (!found)
        return false;
    // setPassword spends the code.
    setPassword(found->id, newPassword, false, true);
    return true;
}

// --- user log -------------------------------------------------------------------------

void AccessControl::log(const QString &msg, int level)
{
    // Messages written with nobody logged in carry user 0. The text is cut to its first 250
    // characters, and the time is local, unlike the UTC stamps of the reset codes.
    db::exec(m_connection,
             QStringLiteral("INSERT INTO UCLog (APPLICATIONID, IDUSER, MSG, DATA, NIVEL) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {m_settings.applicationId, m_current ? m_current->id : 0, msg.left(250),
              QDateTime::currentDateTime().toString(kStampFormat), level});
}

// --- helpers --------------------------------------------------------------------------

net::NetResult AccessControl::mail(const UserRecord &user, const QString &subject,
                                   const QString &body)
{
    // Answers with a failed result instead of throwing, so setPassword can ignore it and
    // requestPasswordReset can pass it on to its caller.
    if (user.email.trimmed().isEmpty())
        return net::NetResult::failure(net::NetError::Rejected,
                                       QStringLiteral("Usuário sem e-mail cadastrado."));
    net::MailMessage message;
    message.fromAddress = m_settings.mailSender;
    message.to = QStringList{user.email.trimmed()};
    message.subject = subject;
    message.body = body;
    message.charset = "utf-8";
    return m_mailer(message);
}

// A name in the settings takes precedence over the host name. makeCurrent stores this value and
// clearStaleLogons searches for it, so after a change of name the old log-on rows are no longer
// matched.
QString AccessControl::machineName() const
{
    return m_settings.machineName.isEmpty() ? QSysInfo::machineHostName() : m_settings.machineName;
}

} // namespace kd::access
