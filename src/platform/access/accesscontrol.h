#pragma once

#include "platform/access/accesstypes.h"
#include "platform/net/mailmessage.h"
#include "platform/net/netresult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::access {

// The access control of the program (users, log-in, rights per action, per window control
// and per menu function code, the user log), over its tables on the main connection.
//
// Passwords are stored only as salted slow hashes (passwordhash.h). Privileged users hold
// every right. Forgotten passwords are never mailed: a one-time code is mailed instead,
// stored hashed with its expiry, and accepted once in place of the password to set a new
// one.
//
// Database failures throw kd::db::Error; refusals of user management throw AccessError.
class AccessControl : public QObject
{
    Q_OBJECT

public:
    using Mailer = std::function<net::NetResult(const net::MailMessage &)>;
    // Builds the log-in window that startLogin() shows modally.
    using LoginFormFactory = std::function<QDialog *()>;

    // The component names stored for each kind of right.
    static const QString kActionForm;   // UCFormName of action rights (UCTabRights)
    static const QString kFunctionForm; // UCFormName of menu function codes (UCTabRights)

    explicit AccessControl(db::Connection &connection, AccessSettings settings = {},
                           QObject *parent = nullptr);
    ~AccessControl() override;

    db::Connection &connection() const { return m_connection; }
    const AccessSettings &settings() const { return m_settings; }
    // Tests send mail to a stand-in; by default mail goes through the SMTP settings.
    void setMailer(Mailer mailer) { m_mailer = std::move(mailer); }

    // Creates the tables when missing and, when no user "admin" exists, that user with the
    // password of the settings, privileged, level 4. Returns the initial message to show
    // once ("ATENÇÃO Login Inicial:" ...), or the empty text when the user existed.
    QString initialise();

    // --- log-in -------------------------------------------------------------------
    // The user with this log-in and password, unless refused (unknown, wrong password,
    // inactive). Changes nothing: a supervisor's authorisation uses it alone.
    std::optional<UserRecord> checkCredentials(const QString &login, const QString &password);
    // checkCredentials, then the user becomes the current one and the log-on is recorded
    // in UCTabUsersLogged. The after-log-in signal comes from startLogin().
    bool logIn(const QString &login, const QString &password);
    // Makes an already checked user current (after a reset code or a forced change).
    void makeCurrent(const UserRecord &user);
    // The logged user's row read again (a server that came back may hold a changed one);
    // his rights follow. Nothing when nobody is logged in or the row is gone.
    void refreshCurrentUser();

    void setLoginForm(LoginFormFactory factory) { m_loginForm = std::move(factory); }
    // Clears the current user, shows the log-in window modally and, when a user was
    // accepted, applies his rights to the registered actions and emits afterLogin().
    // Answers whether somebody is logged in afterwards.
    bool startLogin();
    // Removes the log-on from UCTabUsersLogged and clears the current user.
    void logOff();
    // Log-off, then a new log-in (the "change user" command).
    bool changeUser();
    // Removes this workstation's log-ons of this application left by a program that ended
    // without logging off (killed, power cut); called at start, before the log-in.
    void clearStaleLogons();

    bool isLoggedIn() const { return m_current.has_value(); }
    // Empty record (id 0) when nobody is logged in.
    UserRecord currentUser() const { return m_current.value_or(UserRecord{}); }

    // --- rights ---------------------------------------------------------------------
    // The rights list: actions of the main window by component name with their category.
    // Registering a name again replaces its caption and category.
    void registerAction(const RightAction &action);
    // The action's objectName is the right's name; its enabled state follows the rights
    // after each log-in.
    void registerAction(QAction *action, const QString &category);
    QList<RightAction> actions() const { return m_actions; }
    // Categories in the order they were first registered.
    QStringList categories() const;
    // Enables the registered QActions the current user has a right to, disables the rest.
    void applyActionRights();

    // Window controls under a group ("Form.Fornecedores").
    void registerControl(const QString &group, const QString &name, const QString &caption);
    QList<RightAction> controls(const QString &group) const; // category = group
    QStringList controlGroups() const;
    // What registers the control groups of windows not opened yet (the registers of every
    // subsystem); learnControlGroups() runs it once, before the rights tree is shown.
    using ControlCatalogue = std::function<void(AccessControl &)>;
    void setControlCatalogue(ControlCatalogue catalogue);
    void learnControlGroups();
    // Disables each registered control of the group found in form (by objectName) that the
    // current user has no right to, and enables the others.
    void applyRights(QWidget *form, const QString &group);

    // Menu function codes ("02.01") offered in the rights tree.
    void registerFunction(const QString &code, const QString &caption);
    QList<RightAction> functions() const { return m_functions; }

    bool hasActionRight(int userId, const QString &action);
    bool hasControlRight(int userId, const QString &group, const QString &control);
    bool hasFunctionRight(int userId, const QString &code);
    // An action name or a function code.
    bool hasRight(int userId, const QString &name);

    QSet<QString> actionRights(int userId);
    QSet<QString> functionRights(int userId);
    // A group never set for the user grants every control registered under it: a user who
    // may open a register may use it until the owner limits its controls.
    QSet<QString> controlRights(int userId, const QString &group);
    // Each replaces the user's rights of that kind, in one transaction.
    void setActionRights(int userId, const QSet<QString> &actions);
    void setFunctionRights(int userId, const QSet<QString> &codes);
    void setControlRights(int userId, const QString &group, const QSet<QString> &controls);

    // --- users ----------------------------------------------------------------------
    QList<UserRecord> users();
    std::optional<UserRecord> user(int id);
    std::optional<UserRecord> userByLogin(const QString &login);
    // Throws AccessError for an empty or taken log-in or an empty password.
    int addUser(const UserRecord &user, const QString &password);
    // Everything but the password; throws AccessError for an empty or taken log-in.
    void updateUser(const UserRecord &user);
    // With its rights; refuses the current user.
    void removeUser(int id);
    // Sets a password; `expired` makes the next log-in ask for a new one. When `notify`,
    // mails the user that the password changed (never the password itself).
    void setPassword(int id, const QString &password, bool expired = false, bool notify = false);
    // Checks the old password first; false when it is wrong. Mails the notice.
    bool changePassword(int id, const QString &oldPassword, const QString &newPassword);

    // The user management and change-password commands: their windows, shown modally.
    void showUserManagement(QWidget *owner);
    void showChangePassword(QWidget *owner);

    // --- forgotten password ----------------------------------------------------------
    // Mails a one-time code to the user's address (hashed in the table, expiring). Answers
    // the mail's result; an unknown log-in or a user without address gives Rejected.
    net::NetResult requestPasswordReset(const QString &login);
    // The user when the code is the one mailed to him and has not expired.
    std::optional<UserRecord> checkResetCode(const QString &login, const QString &code);
    // Sets the new password and spends the code; false when the code is not good.
    bool resetPassword(const QString &login, const QString &code, const QString &newPassword);

    // --- user log ---------------------------------------------------------------------
    // One UCLog row for the current user (0 when nobody is logged in); msg is cut to 250.
    void log(const QString &msg, int level);

signals:
    void afterLogin();
    void loggedOff(int userId);

private:
    std::optional<UserRecord> readUser(const QString &where, const QVariantList &params);
    QSet<QString> rightsOf(const QString &table, int userId, const QString &form);
    void replaceRights(const QString &table, int userId, const QString &form,
                       const QSet<QString> &names);
    bool isPrivileged(int userId);
    void checkLoginFree(const QString &login, int exceptId);
    net::NetResult mail(const UserRecord &user, const QString &subject, const QString &body);
    QString machineName() const;
    QVariant outsideCopy(const QString &password) const;

    db::Connection &m_connection;
    AccessSettings m_settings;
    Mailer m_mailer;
    LoginFormFactory m_loginForm;
    std::optional<UserRecord> m_current;
    QString m_logonId;
    QList<RightAction> m_actions;
    QHash<QString, QPointer<QAction>> m_qactions;
    QHash<QString, QList<RightAction>> m_controls;
    QStringList m_controlGroups;
    ControlCatalogue m_controlCatalogue;
    QList<RightAction> m_functions;
};

} // namespace kd::access
