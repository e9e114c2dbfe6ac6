#pragma once

// The permission prompts: `autentica` asks for a new log-in before an exceptional action,
// `acesso` answers whether a user may use a menu function code. Both answer from what the
// access control holds: the level and the rights actually granted.

#include "frame/commands.h"
#include "frame/tfrmsenha.h"

#include <QString>

#include <functional>
#include <memory>

namespace kd::access {
class AccessControl;
} // namespace kd::access

namespace kd::frame {

class Permissions
{
public:
    // Builds the log-in window for an authorisation.
    using WindowFactory = std::function<std::unique_ptr<Tfrmsenha>(Tfrmsenha::Mode)>;
    // Shows it; by default modally (exec). Tests fill and press its buttons instead.
    using WindowRunner = std::function<void(Tfrmsenha &)>;

    Permissions(access::AccessControl &access, WindowFactory factory);

    void setRunner(WindowRunner runner) { m_runner = std::move(runner); }
    // Kept for callers that set it: a cancelled prompt refuses its action only and never
    // calls it; only the start-up log-in ends the program.
    void setProgramEnd(std::function<void()> programEnd) { m_programEnd = std::move(programEnd); }

    // True when a user logs in who holds at least `nivel` (privileged users count as 4)
    // and, when `direito` is given, that right (an action name or a function code). The
    // session's user stays whoever he was: only a change of user replaces him. `funcao`
    // is shown in the window. Cancelling the window answers false, nothing more.
    bool autentica(const QString &funcao, int nivel, const QString &direito = {});

    // "SIM" when the user holds the function code, else "NAO". `usuario` is a log-in name
    // or a user id; empty means the current user.
    QString acesso(const QString &usuario, const QString &funcao);

    bool programEndRequested() const { return m_programEndRequested; }

private:
    access::AccessControl &m_access;
    WindowFactory m_factory;
    WindowRunner m_runner;
    std::function<void()> m_programEnd;
    bool m_programEndRequested = false;
};

// The access control as the main window uses it: the log-in through Tfrmsenha, the rights
// list of the ribbon, the user-management and password commands and the two prompts.
class LumbraAccess : public MainWindowAccess
{
public:
    LumbraAccess(access::AccessControl &access, TfrmsenhaSetup setup);

    access::AccessControl &control() const { return m_access; }
    Permissions &permissions() { return m_permissions; }

    bool login(QWidget *owner) override;
    bool isLoggedIn() const override;
    QString currentLogin() const override;
    // The log-in name: what acesso and the audit rows are given.
    QString currentUserCode() const override;
    // False also when the rights cannot be read.
    bool hasRight(const QString &actionName) const override;
    void registerActions(const QList<QStringList> &nameCategoryCaption) override;
    void userManagement(QWidget *owner) override;
    void changePassword(QWidget *owner) override;
    void logoff() override;
    bool autentica(const QString &funcao, int nivel) override;
    QString acesso(const QString &usuario, const QString &funcao) override;

private:
    access::AccessControl &m_access;
    TfrmsenhaSetup m_setup;
    Permissions m_permissions;
};

} // namespace kd::frame
