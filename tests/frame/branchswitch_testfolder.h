#pragma once

// A program folder of one workstation for the branch tests: KARDOMIR_HOME points at it, the
// branch databases live in its "Server/BD/", and the data module starts on one of them.

#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class BranchTestFolder
{
public:
    BranchTestFolder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("ini"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Server/BD"));
        qputenv("KARDOMIR_HOME", m_dir.path().toLocal8Bit());
    }
    ~BranchTestFolder() { qunsetenv("KARDOMIR_HOME"); }

    bool isValid() const { return m_dir.isValid(); }
    QString bd() const { return m_dir.path() + QStringLiteral("/Server/BD/"); }
    QString file(const QString &name) const { return bd() + name; }

    // A database of the whole catalogue at Server/BD/name.
    void install(const QString &name) const
    {
        TestDatabase::copyTemplate(
            QStringLiteral("catalogue"),
            [](db::Connection &c) { schema::updateSchema(c, {}, schema::ReferenceLists::Left); },
            file(name));
    }

    // Starts the data module on Server/BD/name (installed when missing).
    void start(frame::Tfrmmodulo &modulo, const QString &name) const
    {
        if (!QFile::exists(file(name)))
            install(name);
        QFile ini(m_dir.path() + QStringLiteral("/ini/com.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((QStringLiteral("999-001 ") + file(name) + QStringLiteral("\r\n")).toLatin1());
        ini.close();
        frame::DataModuleOptions options;
        ASSERT_FALSE(modulo.DataModuleCreate(options).endProgram);
        frame::Tfrmmodulo::setCurrent(&modulo);
    }

    std::unique_ptr<db::Connection> connect(const QString &name) const
    {
        auto connection = std::make_unique<db::Connection>(
            QStringLiteral("check-") + name, TestDatabase::embeddedParams(file(name)));
        connection->open();
        return connection;
    }

    void exec(const QString &name, const QString &sql, const QVariantList &params = {}) const
    {
        auto connection = connect(name);
        db::exec(*connection, sql, params);
    }

    // The first column of every row, in order.
    QStringList column(const QString &name, const QString &sql,
                       const QVariantList &params = {}) const
    {
        auto connection = connect(name);
        QStringList values;
        QSqlQuery rows = db::exec(*connection, sql, params);
        while (rows.next())
            values << rows.value(0).toString();
        return values;
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kd-XXXXXX")};
};

} // namespace kd::testing
