#pragma once

// The main window's access as the cash-day tests need it: "admin" logged in with every right;
// a supervisor's log-in answers `authorised`. The rights themselves are other tests'.

#include "frame/commands.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::testing {

class AdminAccess : public frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return QStringLiteral("admin"); }
    QString currentUserCode() const override { return QStringLiteral("admin"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return authorised; }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }

    bool authorised = false;
};

} // namespace kd::testing
