#pragma once

// A workstation for the customer register: a program folder whose settings point at a
// fresh copy of the catalogue database, the data module started on it, a logged-in
// administrator and the frame's services for register windows.

#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/registerwindow.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

// The frame's services over the data module: codes, audit rows and the user log are the
// real ones; the supervisor's log-in answers `authorised` and is recorded.
class ClienteTestServices : public ui::RegisterServices
{
public:
    ClienteTestServices(frame::Tfrmmodulo &modulo, frame::UserLog &userLog)
        : m_modulo(modulo)
        , m_userLog(userLog)
    {
    }

    bool authorise(const QString &text, int level) override;
    void writeUserLog(const QString &text, int kind) override;
    void writeAudit(const QString &table, const QString &history, const QString &function,
                    const QString &record) override;
    QString takeCode(const QString &counter) override;
    bool giveCodeBack(const QString &counter, const QString &code) override;
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }

    bool authorised = true;
    QStringList authorisations;
    // Whether the customer row was already in the database when its log entry came.
    QList<bool> rowPresentAtUserLog;

private:
    frame::Tfrmmodulo &m_modulo;
    frame::UserLog &m_userLog;
};

class ClienteFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the main connection, committed at once.
    void sql(const QString &statement, const QVariantList &params = {});
    QVariant value(const QString &statement, const QVariantList &params = {});
    // A customer row written directly; answers its code.
    QString addCustomer(const QString &code, const QString &name, const QString &cpf = {});
    int counter(const QString &name);

    QTemporaryDir m_folder;
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<frame::Tfrmmodulo> m_modulo;
    std::unique_ptr<access::AccessControl> m_access;
    std::unique_ptr<frame::UserLog> m_userLog;
    std::unique_ptr<ClienteTestServices> m_services;
};

} // namespace kd::testing
