#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProductionOnTheServer : public ::testing::Test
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
        for (const auto &[code, name, balance] :
             {std::tuple{QStringLiteral("000020"), QStringLiteral("FARINHA"), 100.0},
              std::tuple{QStringLiteral("000021"), QStringLiteral("ACUCAR"), 50.0},
              std::tuple{QStringLiteral("000030"), QStringLiteral("BOLO"), 0.0}}) {
            kd::testing::product(code, name)
                .set(QStringLiteral("SITUACAO"), 0)
                .set(QStringLiteral("PRECOCUSTO"), 12.5)
                .insert(db);
            kd::testing::setBalance(db, code, balance);
        }
        for (const auto &[raw, qtde, custo] : {std::tuple{QStringLiteral("000020"), 2.0, 8.0},
                                               std::tuple{QStringLiteral("000021"), 0.5, 1.5}})
            kd::db::exec(db,
                         QStringLiteral("insert into C000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO,"
                                        " CODPRODUTO, UNIDADE_MATERIAPRIMA, QUANTIDADE, CUSTO,"
                                        " PRECOCUSTO) values ('000030', 'BOLO', 'UN', ?, 'KG', ?,"
                                        " ?, 9.5)"),
                         {raw, qtde, custo});
    }

    void addBatch()
    {
        kd::db::exec(m_database->connection(),
                     QStringLiteral("insert into C000092 (LOTE, SITUACAO, CODPRODUTO, UNIDADE,"
                                    " FABRICACAO, QUANTIDADE, VALOR) values ('0000000001', 1,"
                                    " '000030', 'UN', '2027-01-31', 10, 3.9)"));
    }

    std::unique_ptr<QProcess> start(const QString &task)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(STOCK_PRODUCTION_WORKSTATION), {});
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

    // Nothing of a processing remains: no movement, the batch open, balances and cost as
    // they were.
    void expectUntouched()
    {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000032")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select SITUACAO from c000092")).toInt(), 1);
        EXPECT_TRUE(scalar(QStringLiteral("select LANCAMENTO from c000092")).isNull());
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '000030'"))
                .toDouble(),
            12.5);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where"
                                               " CODPRODUTO in ('000020', '000021')"))
                             .toDouble(),
                         150);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where"
                                               " CODPRODUTO = '000030'"))
                             .toDouble(),
                         0);
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(ProductionOnTheServer, AWorkstationKilledWhileProcessingLeavesNoTrace)
{
    addBatch();
    std::unique_ptr<QProcess> p = start(QStringLiteral("process"));
    p->write("go\n");
    ASSERT_EQ(readLine(*p), QByteArray("raw"));
    p->kill();
    ASSERT_TRUE(p->waitForFinished(30000));
    expectUntouched();
}

TEST_F(ProductionOnTheServer, AFaultWhileProcessingIsShownAndWritesNothing)
{
    addBatch();
    std::unique_ptr<QProcess> p = start(QStringLiteral("fault"));
    p->write("go\n");
    EXPECT_EQ(readLine(*p), QByteArray("falha injetada"));
    ASSERT_TRUE(p->waitForFinished(30000));
    expectUntouched();
}

TEST_F(ProductionOnTheServer, TwoWorkstationsSavingANewBatchBothGetANumber)
{
    std::unique_ptr<QProcess> first = start(QStringLiteral("save"));
    std::unique_ptr<QProcess> second = start(QStringLiteral("save"));
    first->write("go\n");
    second->write("go\n");
    QStringList answers;
    for (QProcess *p : {first.get(), second.get()}) {
        answers << QString::fromUtf8(readLine(*p));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000092")).toInt(), 2);
}

} // namespace
