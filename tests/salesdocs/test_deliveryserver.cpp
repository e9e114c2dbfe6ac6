// Later deliveries of two workstations at once on the Firebird server, and one killed in the
// middle of its recording.
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DeliveriesOnTheServer : public ::testing::Test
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
        kd::db::exec(db, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', "
                                        "'JOSE')"));
        for (const char *code : {"000010", "000011", "000012"})
            kd::testing::product(QString::fromLatin1(code), QStringLiteral("CAFE")).insert(db);
    }

    void sold(const QString &sale, const QString &product, double sold, double delivered)
    {
        const QDateTime day(QDate(2026, 12, 17), QTime(0, 0));
        kd::db::exec(m_database->connection(),
                     QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, QTDE_VENDIDA, "
                                    "QTDE_ENTREGUE, CODCLIENTE, DATA_VENDA, DATA_ENTREGA) "
                                    "values (?, ?, ?, ?, '000001', ?, ?)"),
                     {sale, product, sold, delivered, day, day});
    }

    std::unique_ptr<QProcess> start(const QString &task)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(DELIVERY_WORKSTATION), {});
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

TEST_F(DeliveriesOnTheServer, TwoWorkstationsDeliveringTheSameBalanceDeliverItOnce)
{
    sold(QStringLiteral("000700"), QStringLiteral("000010"), 10, 4);
    std::unique_ptr<QProcess> first = start(QStringLiteral("deliver"));
    std::unique_ptr<QProcess> second = start(QStringLiteral("deliver"));
    // Both read a balance of 6; the first holds its inserts open while the second starts.
    first->write("go\n");
    ASSERT_EQ(readLine(*first), QByteArray("inserted"));
    second->write("go\n");
    second->waitForReadyRead(1500); // it waits on the customer's row
    first->write("\n");
    EXPECT_EQ(readLine(*first), QByteArray("done"));
    QByteArray answer = readLine(*second);
    if (answer == "inserted") { // it ran only after the first had committed
        second->write("\n");
        answer = readLine(*second);
    }
    EXPECT_EQ(answer, QByteArray("refused")) << second->readAllStandardError().toStdString();
    for (QProcess *p : {first.get(), second.get()})
        ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(QTDE_VENDIDA) - sum(QTDE_ENTREGUE) "
                                           "from c000115"))
                         .toDouble(),
                     0.0);
}

TEST_F(DeliveriesOnTheServer, AWorkstationKilledWhileRecordingLeavesNoRow)
{
    sold(QStringLiteral("000700"), QStringLiteral("000010"), 10, 4);
    sold(QStringLiteral("000701"), QStringLiteral("000011"), 3, 0);
    sold(QStringLiteral("000702"), QStringLiteral("000012"), 3, 1);
    std::unique_ptr<QProcess> p = start(QStringLiteral("kill"));
    p->write("go\n");
    ASSERT_EQ(readLine(*p), QByteArray("row 2"));
    p->kill();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000115")).toInt(), 3);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(), 0);
}

} // namespace
