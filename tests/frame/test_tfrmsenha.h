#pragma once

// A database with the access tables and three users, a dialog script and a log-in window
// built as the main window builds it, for the log-in and permission tests.

#include "frame/tfrmsenha.h"
#include "platform/access/accesscontrol.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

inline access::AccessSettings fastAccessSettings()
{
    access::AccessSettings settings;
    settings.hashIterations = 1000; // the count is stored with each hash
    settings.machineName = QStringLiteral("CAIXA01");
    return settings;
}

class LoginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_access.initialise();
        // An administrator who has replaced the initial password already.
        m_access.setPassword(m_access.userByLogin(QStringLiteral("admin"))->id,
                             QStringLiteral("123456"));
        m_folder = QDir(scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
        QDir().mkpath(m_folder + QStringLiteral("/SERVER"));
        m_setup.comIniPath = m_folder + QStringLiteral("/com.ini"); // missing: cloud mode 0
        m_setup.markerPath = m_folder + QStringLiteral("/SERVER/update_structure.look");
        m_setup.senhaOk = &m_senhaOk;
        m_caixa = addUser(QStringLiteral("caixa"), 1, QStringLiteral("c1"));
        m_gerente = addUser(QStringLiteral("gerente"), 3, QStringLiteral("g3"));
        m_super = addUser(QStringLiteral("super"), 4, QStringLiteral("s4"));
    }

    void TearDown() override
    {
        EXPECT_TRUE(m_script.problems().isEmpty())
            << m_script.problems().join(QLatin1Char('\n')).toStdString();
        QDir(m_folder).removeRecursively();
    }

    int addUser(const QString &login, int level, const QString &password,
                const QString &email = {})
    {
        access::UserRecord user;
        user.login = login;
        user.name = login.toUpper();
        user.level = level;
        user.email = email;
        return m_access.addUser(user, password);
    }

    std::unique_ptr<frame::Tfrmsenha> window(frame::Tfrmsenha::Mode mode
                                             = frame::Tfrmsenha::Mode::LogIn)
    {
        auto form = std::make_unique<frame::Tfrmsenha>(m_access, m_setup, mode);
        form->show();
        return form;
    }

    static QLineEdit *edit(QWidget &form, const char *name)
    {
        auto *found = form.findChild<QLineEdit *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types as a user would and presses "ENTRAR".
    static void enter(QWidget &form, const QString &login, const QString &password)
    {
        QLineEdit *user = edit(form, "editUsuario");
        QLineEdit *secret = edit(form, "editSenha");
        user->clear();
        secret->clear();
        QTest::keyClicks(user, login);
        QTest::keyClicks(secret, password);
        form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    }

    TestDatabase m_db;
    access::AccessControl m_access{m_db.connection(), fastAccessSettings()};
    dialogs::ScopedDialogScript m_script;
    frame::TfrmsenhaSetup m_setup;
    bool m_senhaOk = true; // the window must clear it
    QString m_folder;
    int m_caixa = 0;
    int m_gerente = 0;
    int m_super = 0;
};

} // namespace kd::testing
