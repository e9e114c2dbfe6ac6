#pragma once

// A workstation for the supplier windows: a program folder whose settings point at a fresh
// copy of the catalogue database, the data module started on it, a logged-in administrator,
// the frame's services for register windows and the report services of the lists.

#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/registerwindow.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

// Codes, audit rows and the user log are the real ones; the supervisor's log-in answers
// `authorised` and is recorded.
class FornecedorTestServices : public ui::RegisterServices
{
public:
    FornecedorTestServices(frame::Tfrmmodulo &modulo, frame::UserLog &userLog)
        : m_modulo(modulo)
        , m_userLog(userLog)
    {
    }

    bool authorise(const QString &text, int level) override;
    void writeUserLog(const QString &text, int kind) override;
    void writeAudit(const QString &table, const QString &, const QString &,
                    const QString &) override
    {
        audits << table;
    }
    QString takeCode(const QString &counter) override { return m_modulo.codifica(counter); }
    bool giveCodeBack(const QString &counter, const QString &code) override
    {
        givenBack << code;
        return m_modulo.devolveCodigo(counter, code);
    }
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }

    bool authorised = true;
    QStringList authorisations;
    QStringList audits;
    QStringList givenBack;
    // Whether the supplier row was already written when its log entry came.
    QList<bool> rowPresentAtUserLog;

private:
    frame::Tfrmmodulo &m_modulo;
    frame::UserLog &m_userLog;
};

class FornecedorReportServices : public lookups::ReportServices
{
public:
    explicit FornecedorReportServices(frame::UserLog &log) : m_log(log) {}

    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &text, int kind) override { m_log.logUC(text, kind); }
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &className, QWidget *) override
    {
        opened << className;
        if (className == QLatin1String("Tfrmxloc_fornecedor") && lookup)
            lookup();
        return bool(lookup);
    }

    QStringList opened;
    std::function<void()> lookup;

private:
    frame::UserLog &m_log;
};

class FornecedorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the main connection, committed at once.
    void sql(const QString &statement, const QVariantList &params = {});
    QVariant value(const QString &statement, const QVariantList &params = {});
    // A supplier row written directly.
    void addSupplier(const QString &code, const QString &name, const QString &cnpj = {},
                     int tipo = 2);
    // A product of the supplier with its balance in one branch.
    void addProduct(const QString &code, const QString &name, const QString &supplier,
                    double stock, const QString &branch = QStringLiteral("000001"));
    void addMovement(const QString &code, const QString &product, int movement, double qtde,
                     const QDate &date, const QString &customer = {}, double total = 0);
    // The UCLog rows as "kind:text".
    QStringList userLog();
    int counter(const QString &name);

    QTemporaryDir m_folder;
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<frame::Tfrmmodulo> m_modulo;
    std::unique_ptr<access::AccessControl> m_access;
    std::unique_ptr<frame::UserLog> m_userLog;
    std::unique_ptr<FornecedorTestServices> m_services;
    std::unique_ptr<FornecedorReportServices> m_reports;
};

} // namespace kd::testing
