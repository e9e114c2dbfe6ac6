#pragma once

// A workstation for the treasury tests: a program folder with its ini/com.ini, a copy of
// the catalogue database, and the data module started on it (codes from c000000).

#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class TreasuryWorkstation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
        m_database = m_folder.path() + QStringLiteral("/BASE.fdb");
        TestDatabase::copyTemplate(
            QStringLiteral("catalogue"), [](db::Connection &c) { schema::updateSchema(c); },
            m_database);
        QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(("999-001 " + m_database + "\r\n").toLocal8Bit());
        settings.close();
        frame::DataModuleOptions options;
        options.programFolder = m_folder.path() + QLatin1Char('/');
        ASSERT_FALSE(m_modulo.DataModuleCreate(options).endProgram);
        frame::Tfrmmodulo::setCurrent(&m_modulo);
    }
    void TearDown() override { frame::Tfrmmodulo::setCurrent(nullptr); }

    // A statement on the main connection, committed.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        db::exec(m_modulo.Conexao, sql, params);
        if (m_modulo.Conexao.inTransaction())
            m_modulo.Conexao.commit();
    }

    // Another workstation: its own connection to the same database.
    std::unique_ptr<db::Connection> otherWorkstation()
    {
        auto other = std::make_unique<db::Connection>(QStringLiteral("other"),
                                                      TestDatabase::embeddedParams(m_database));
        other->open();
        return other;
    }

    // What another workstation sees: only committed rows.
    QVariant committed(const QString &sql, const QVariantList &params = {})
    {
        return db::scalar(*otherWorkstation(), sql, params);
    }

    // A register row (the general cash exists already as a seed row).
    void addRegister(const QString &code, int state, const QDate &date,
                     const QString &senha = {})
    {
        exec(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, SENHA, DATA, "
                            "SITUACAO) VALUES (?, ?, ?, ?, ?) MATCHING (CODIGO)"),
             {code, QStringLiteral("CAIXA ") + code, senha, date.startOfDay(), state});
    }

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-XXXXXX")};
    QString m_database;
    frame::Tfrmmodulo m_modulo;
};

} // namespace kd::testing
