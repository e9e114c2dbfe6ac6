#pragma once

// An access control for the main window's tests: log-ins answered from a queue of users
// with their rights, and a record of the commands it was asked for.

#include "frame/commands.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace kd::frame::test {

struct FakeUser
{
    QString login;
    QSet<QString> rights;
};

class FakeAccess : public MainWindowAccess
{
public:
    // Each log-in takes the next user; none left: the log-in is cancelled.
    QList<FakeUser> nextLogins;
    bool autenticaAnswer = true;
    QString acessoAnswer = QStringLiteral("SIM");
    QStringList calls;
    QList<QStringList> rightsList;

    bool login(QWidget *) override
    {
        calls << QStringLiteral("login");
        if (nextLogins.isEmpty())
            return false;
        m_user = nextLogins.takeFirst();
        m_loggedIn = true;
        return true;
    }
    bool isLoggedIn() const override { return m_loggedIn; }
    QString currentLogin() const override { return m_loggedIn ? m_user.login : QString(); }
    QString currentUserCode() const override { return QStringLiteral("000001"); }
    bool hasRight(const QString &name) const override
    {
        return m_loggedIn && m_user.rights.contains(name);
    }
    void registerActions(const QList<QStringList> &list) override { rightsList = list; }
    void userManagement(QWidget *) override { calls << QStringLiteral("userManagement"); }
    void changePassword(QWidget *) override { calls << QStringLiteral("changePassword"); }
    void logoff() override
    {
        calls << QStringLiteral("logoff");
        m_loggedIn = false;
    }
    bool autentica(const QString &funcao, int nivel) override
    {
        calls << QStringLiteral("autentica %1 %2").arg(funcao).arg(nivel);
        return autenticaAnswer;
    }
    QString acesso(const QString &usuario, const QString &funcao) override
    {
        calls << QStringLiteral("acesso %1 %2").arg(usuario, funcao);
        return acessoAnswer;
    }

private:
    FakeUser m_user;
    bool m_loggedIn = false;
};

} // namespace kd::frame::test
