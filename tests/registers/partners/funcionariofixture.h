#pragma once

// A workstation for the carrier and employee registers: a program folder whose settings
// point at a fresh copy of the catalogue database, the data module started on it, a
// logged-in administrator, the frame's services and the look-up windows by class name.

#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

// Codes, the user log and audit rows are the real ones; the log-in asked before a deletion
// answers `authorised` and is recorded.
class CadastroTestServices : public ui::RegisterServices
{
public:
    CadastroTestServices(frame::Tfrmmodulo &modulo, frame::UserLog &userLog)
        : m_modulo(modulo)
        , m_userLog(userLog)
    {
    }

    bool authorise(const QString &text, int level) override
    {
        authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
        return authorised;
    }
    void writeUserLog(const QString &text, int kind) override { m_userLog.logUC(text, kind); }
    void writeAudit(const QString &table, const QString &history, const QString &function,
                    const QString &record) override
    {
        m_modulo.log(m_modulo.codigo_usuario, table, history, function, record);
    }
    QString takeCode(const QString &counter) override { return m_modulo.codifica(counter); }
    bool giveCodeBack(const QString &counter, const QString &code) override
    {
        return m_modulo.devolveCodigo(counter, code);
    }
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }

    bool authorised = true;
    QStringList authorisations;

private:
    frame::Tfrmmodulo &m_modulo;
    frame::UserLog &m_userLog;
};

class CadastroFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the main connection, committed at once.
    void sql(const QString &statement, const QVariantList &params = {});
    QVariant value(const QString &statement, const QVariantList &params = {});
    int counter(const QString &name);
    int userLogEntries(const QString &text, int kind);

    QTemporaryDir m_folder;
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<frame::Tfrmmodulo> m_modulo;
    std::unique_ptr<access::AccessControl> m_access;
    std::unique_ptr<frame::UserLog> m_userLog;
    std::unique_ptr<CadastroTestServices> m_services;
    ui::FormRegistry m_forms;
};

} // namespace kd::testing
