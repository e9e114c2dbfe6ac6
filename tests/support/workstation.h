#pragma once

// One workstation of the shop for the tests that drive real windows: a program folder
// (KARDOMIR_HOME) with its ini/com.ini pointing at a fresh copy of the catalogue database (an
// embedded Firebird file, or on the MariaDB pass a database of the test MariaDB server),
// the data module started on it, the administrator logged in, the frame's user log and a
// RegisterServices that records what the register windows ask of the frame.

#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::testing {

// The frame's services as a register window sees them. Codes, the user log and audit rows
// are the real ones; the supervisor's log-in answers `authorised`; each request is recorded.
class RecordingRegisterServices : public ui::RegisterServices
{
public:
    RecordingRegisterServices(frame::Tfrmmodulo &modulo, frame::UserLog &userLog);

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

    // At each user-log entry, whether table holds the row of dataset's current CODIGO
    // (rowPresentAtUserLog): the entry must tell what was written.
    void watchRowAtUserLog(const db::Dataset &dataset, const QString &table);

    bool authorised = true;
    // "text/level" of each log-in asked.
    QStringList authorisations;
    // The table of each audit row.
    QStringList audits;
    QStringList givenBack;
    QList<bool> rowPresentAtUserLog;

private:
    frame::Tfrmmodulo &m_modulo;
    frame::UserLog &m_userLog;
    const db::Dataset *m_watched = nullptr;
    QString m_watchedTable;
};

// A test with a workstation of its own. Everything is made in SetUp and goes in TearDown;
// the dialog script answers and records every message of the test, and a message the test
// left unanswered (or an answer it scripted that no message took) fails it.
class WorkstationTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The database as the program's first start makes it (every list and model it seeds),
    // instead of the bare catalogue the other tests fill themselves.
    virtual bool programCreatedDatabase() const { return false; }

    // A statement on the main connection, committed at once (an UPDATE OR INSERT as
    // execStatement() of support/rows.h runs it, on either engine).
    void sql(const QString &statement, const QVariantList &params = {});
    QVariant value(const QString &statement, const QVariantList &params = {});
    // joined() of support/rows.h (a LIST() on either engine) on a connection of its own: what
    // another workstation sees, committed rows only.
    QString committedJoined(const QString &select, const QString &separator,
                            const QVariantList &params = {});
    // The expression cast to DOUBLE PRECISION as this engine writes it (db::Dialect).
    QString asDouble(const QString &expression) const;
    // The row of table whose first column holds the value given for it: updated when it is
    // there, else inserted; committed at once (the columns not named keep their values).
    void upsert(const QString &table, const QList<QPair<QString, QVariant>> &columns);
    // The next number of a record counter.
    int counter(const QString &name);
    // Sets a counter (codes of the tests' own rows stay below next).
    void setCounter(const QString &name, const QString &table, int next);
    int userLogEntries(const QString &text, int kind);
    // The UCLog rows as "kind:text", in that order.
    QStringList userLog();

    // A short folder: the settings line takes a database path of 50 columns at most.
    // Its database, /BD/BASE.fdb, is named in the settings.
    QTemporaryDir m_folder{programFolderBase(22) + QStringLiteral("/kd-XXXXXX")};
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<frame::Tfrmmodulo> m_modulo;
    std::unique_ptr<access::AccessControl> m_access;
    std::unique_ptr<frame::UserLog> m_userLog;
    std::unique_ptr<RecordingRegisterServices> m_services;
    ui::FormRegistry m_forms;
    // The main database on the MariaDB pass (support/engine.h); empty on Firebird.
    db::ConnectionParams m_mariaDb;
};

} // namespace kd::testing
