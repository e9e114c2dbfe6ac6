#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DocumentsOnTheServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::ServerTestDatabase::create(
            &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
                kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
            });
        if (!m_database)
            GTEST_SKIP() << reason.toStdString();
        kd::db::Connection &db = m_database->connection();
        kd::testing::product(QStringLiteral("000010"), QStringLiteral("CAFE"))
            .set(QStringLiteral("SITUACAO"), 0)
            .insert(db);
        kd::testing::setBalance(db, QStringLiteral("000010"), 10);
    }

    // A workstation started on the task, connected and told to go.
    std::unique_ptr<QProcess> start(const QString &task)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(STOCK_DOCUMENTS_WORKSTATION), {});
        EXPECT_TRUE(p->waitForStarted());
        const kd::db::ConnectionParams &params = m_database->params();
        const QStringList lines{params.protocol,
                                params.host,
                                QString::number(params.port),
                                params.database,
                                params.user,
                                params.password,
                                task};
        p->write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        EXPECT_EQ(readLine(*p), QByteArray("ready"));
        return p;
    }

    static QByteArray readLine(QProcess &p)
    {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000))
                return p.readAllStandardError();
        return p.readLine().trimmed();
    }

    QVariant scalar(const QString &sql) { return kd::db::scalar(m_database->connection(), sql); }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(DocumentsOnTheServer, AWorkstationKilledWhileFinalisingLeavesNoTrace)
{
    std::unique_ptr<QProcess> p = start(QStringLiteral("finalise"));
    p->write("go\n");
    ASSERT_EQ(readLine(*p), QByteArray("row 1"));
    p->kill();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000032")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000096")).toInt(), 0);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000010'"))
            .toDouble(),
        10);
}

TEST_F(DocumentsOnTheServer, TwoWorkstationsGeneratingOnePeriodWriteOneBook)
{
    std::unique_ptr<QProcess> first = start(QStringLiteral("generate"));
    std::unique_ptr<QProcess> second = start(QStringLiteral("generate"));
    first->write("go\n");
    second->write("go\n");
    QStringList answers;
    for (QProcess *p : {first.get(), second.get()}) {
        answers << QString::fromUtf8(readLine(*p));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("generated 1"), QStringLiteral("refused")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from inventario")).toInt(), 1);
}

} // namespace
