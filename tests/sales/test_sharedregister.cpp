// Two cashiers closing sales at once on one register through the database server, each a
// process of its own: a lost race on the register is run again, never told as a closed
// register; a closing by a third workstation stops both, and nothing is written after it.
// Two cashiers on registers of their own selling one product end with its stock exact. The
// database server is the tests' Firebird server, or on the MariaDB pass the MariaDB one.
#include "frame/codifica.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "servercatalogue.h"
#include "support/missing.h"
#include "support/rows.h"
#include "terminalprocess.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/currentregister.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

constexpr int kSales = 300;

// One cashier process; its lines are read as it says them.
class Cashier
{
public:
    Cashier(const kd::db::ConnectionParams &params, const QString &terminal,
            const QString &cashRegister)
    {
        m_process.start(QStringLiteral(SALES_REGISTER_WORKSTATION), {});
        m_started = m_process.waitForStarted();
        m_process.write(
            kd::testing::terminalInput(params, {terminal, QString::number(kSales), cashRegister}));
        m_process.waitForBytesWritten();
    }
    ~Cashier()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool started() const { return m_started; }
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten();
    }
    // The next line said; empty when the process ended or went silent.
    QString next()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(120000)) {
                m_errors += QString::fromUtf8(m_process.readAllStandardError());
                return {};
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Reads on to the last line: "conflicts N" or "refused N text"; counts the sales said.
    QString last()
    {
        for (;;) {
            const QString line = next();
            if (!line.startsWith(QLatin1String("sold ")))
                return line;
            m_sold = line.mid(5).toInt();
        }
    }
    int sold() const { return m_sold; }
    int soldUntil(int atLeast)
    {
        while (m_sold < atLeast) {
            const QString line = next();
            if (!line.startsWith(QLatin1String("sold ")))
                return -1;
            m_sold = line.mid(5).toInt();
        }
        return m_sold;
    }
    QString errors() const { return m_errors; }

private:
    QProcess m_process;
    bool m_started = false;
    int m_sold = 0;
    QString m_errors;
};

class SharedRegister : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        for (const char *code : {"000099", "000001"})
            kd::testing::Row(QStringLiteral("c000045"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("DESCRICAO"),
                     code[5] == '9' ? QStringLiteral("CAIXA GERAL") : QStringLiteral("CAIXA 1"))
                .set(QStringLiteral("DATA"), QDate(2026, 12, 17).startOfDay())
                .set(QStringLiteral("SITUACAO"), 1)
                .upsert(m_database->connection(), QStringLiteral("CODIGO"));
        for (const char *statement : {
                 "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'",
                 "insert into c000007 (CODIGO, NOME) values ('000001', 'JOSE DA SILVA')",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD) values "
                 "('000010', 'REFRIGERANTE', 'UN', 0)",
             })
            sql(statement);
    }

    void sql(const char *statement)
    {
        kd::db::exec(m_database->connection(), QString::fromUtf8(statement));
    }
    int count(const char *query)
    {
        return kd::db::scalar(m_database->connection(), QString::fromUtf8(query)).toInt();
    }
    // A quantity column, whatever type the engine gives it.
    double quantity(const char *query)
    {
        return kd::db::scalar(m_database->connection(), QString::fromUtf8(query)).toDouble();
    }
    // The row-lock waits the MariaDB server has counted since it started (one server per test
    // process, so only this test's workstations add to it).
    int rowLockWaits()
    {
        // SHOW is not prepared: sent as text.
        QSqlQuery status(m_database->connection().sql());
        if (!status.exec(QStringLiteral("show global status like 'Innodb_row_lock_waits'")))
            ADD_FAILURE() << status.lastError().text().toStdString();
        return status.next() ? status.value(1).toInt() : 0;
    }
    // Both cashiers connected before either sells; both on "000001" unless registers are named.
    void startCashiers(const QStringList &registers = {QStringLiteral("000001"),
                                                       QStringLiteral("000001")})
    {
        for (int i = 0; i < 2; ++i) {
            m_cashiers[i] = std::make_unique<Cashier>(
                m_database->params(), QStringLiteral("%1").arg(i + 1), registers.at(i));
            ASSERT_TRUE(m_cashiers[i]->started());
        }
        for (auto &cashier : m_cashiers)
            ASSERT_EQ(cashier->next(), QStringLiteral("ready")) << cashier->errors().toStdString();
        if (m_database->params().isMySql())
            m_lockWaitsBefore = rowLockWaits();
        for (auto &cashier : m_cashiers)
            cashier->go();
    }
    // The sales of the register and their pairs of cash rows (cash and cheque), as stored.
    int sales() { return count("select count(*) from c000048 where CODCAIXA = '000001'"); }
    int cashRows() { return count("select count(*) from c000044 where CODCAIXA = '000001'"); }
    int salesWithBothCashRows()
    {
        return count("select count(*) from (select HISTORICO from c000044 "
                     "where CODCAIXA = '000001' group by HISTORICO "
                     "having sum(case when MOVIMENTO = 3 and VALOR = 6 then 1 else 0 end) = 1 "
                     "and sum(case when MOVIMENTO = 5 and VALOR = 4 then 1 else 0 end) = 1 "
                     "and count(*) = 2) pairs");
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
    std::unique_ptr<Cashier> m_cashiers[2];
    int m_lockWaitsBefore = 0;
};

TEST_F(SharedRegister, TwoCashiersAtOnceCloseEverySaleAndRetryTheLostRaces)
{
    ASSERT_NO_FATAL_FAILURE(startCashiers());
    int conflicts = 0;
    for (auto &cashier : m_cashiers) {
        const QString last = cashier->last();
        ASSERT_TRUE(last.startsWith(QLatin1String("conflicts ")))
            << "after " << cashier->sold() << " sales: " << last.toStdString()
            << cashier->errors().toStdString();
        EXPECT_EQ(cashier->sold(), kSales);
        conflicts += last.mid(10).toInt();
    }
    std::cout << "[ conflicts met and retried: " << conflicts << " ]" << std::endl;
    ::testing::Test::RecordProperty("conflicts", conflicts);
    // Two cashiers on one register do meet: otherwise this test showed nothing. Firebird tells
    // a meeting as an update conflict, which the writer runs again; MariaDB makes the later
    // writer wait for the earlier one's row locks.
    if (m_database->params().isMySql())
        EXPECT_GT(rowLockWaits() - m_lockWaitsBefore, 0);
    else
        EXPECT_GT(conflicts, 0);

    EXPECT_EQ(sales(), 2 * kSales);
    EXPECT_EQ(cashRows(), 2 * 2 * kSales);
    EXPECT_EQ(salesWithBothCashRows(), 2 * kSales);
    EXPECT_EQ(count("select count(*) from c000032 where CODPRODUTO = '000010'"), 2 * kSales);
    EXPECT_EQ(quantity("select SAIDAS from c000100 where CODPRODUTO = '000010'"), 2 * kSales);
}

// Each cashier on a register of its own, both selling the one product of the shop: its balance
// row is what both write at every line (the movements' triggers move it). Whatever races they
// lose are run again, and the stock ends exact.
TEST_F(SharedRegister, TwoCashiersSellingOneHotProductLeaveItsStockExact)
{
    kd::testing::Row(QStringLiteral("c000045"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("DESCRICAO"), QStringLiteral("CAIXA 2"))
        .set(QStringLiteral("DATA"), QDate(2026, 12, 17).startOfDay())
        .set(QStringLiteral("SITUACAO"), 1)
        .upsert(m_database->connection(), QStringLiteral("CODIGO"));
    kd::testing::setBalance(m_database->connection(), QStringLiteral("000010"), 1000);
    ASSERT_NO_FATAL_FAILURE(startCashiers({QStringLiteral("000001"), QStringLiteral("000002")}));
    int conflicts = 0;
    for (auto &cashier : m_cashiers) {
        const QString last = cashier->last();
        ASSERT_TRUE(last.startsWith(QLatin1String("conflicts ")))
            << "after " << cashier->sold() << " sales: " << last.toStdString()
            << cashier->errors().toStdString();
        EXPECT_EQ(cashier->sold(), kSales);
        conflicts += last.mid(10).toInt();
    }
    std::cout << "[ hot product: conflicts met and retried: " << conflicts;
    if (m_database->params().isMySql())
        std::cout << ", row-lock waits: " << rowLockWaits() - m_lockWaitsBefore;
    std::cout << " ]" << std::endl;
    ::testing::Test::RecordProperty("conflicts", conflicts);

    EXPECT_EQ(count("select count(*) from c000048"), 2 * kSales);
    EXPECT_EQ(count("select count(*) from c000048 where CODCAIXA = '000002'"), kSales);
    EXPECT_EQ(count("select count(*) from c000032 where CODPRODUTO = '000010'"), 2 * kSales);
    EXPECT_EQ(quantity("select SAIDAS from c000100 where CODPRODUTO = '000010'"), 2 * kSales);
    EXPECT_EQ(quantity("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000010'"),
              1000 - 2 * kSales);
}

TEST_F(SharedRegister, AClosingMidRunStopsBothCashiersAndNothingIsWrittenAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(startCashiers());
    for (auto &cashier : m_cashiers)
        ASSERT_GE(cashier->soldUntil(20), 20) << cashier->errors().toStdString();

    // The third workstation closes the register while both go on selling.
    kd::db::Connection &db = m_database->connection();
    kd::db::Dataset registers(db, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    kd::frame::Codifica codes(m_database->params());
    kd::cash::CashDay(kd::cash::CurrentRegister(db, registers), [&codes](const QString &counter) {
        return codes.codifica(counter);
    }).closeIndividual(QStringLiteral("000001"));
    const int salesAtClosing = sales();
    const int rowsAtClosing = cashRows();

    const QString refused = QStringLiteral("refused %1 ")
                            + kd::cash::RegisterNotOpen(QStringLiteral("000001")).text();
    int sold = 0;
    for (auto &cashier : m_cashiers) {
        const QString last = cashier->last();
        EXPECT_EQ(last, refused.arg(cashier->sold())) << cashier->errors().toStdString();
        EXPECT_LT(cashier->sold(), kSales);
        sold += cashier->sold();
    }
    EXPECT_EQ(sales(), salesAtClosing);
    EXPECT_EQ(cashRows(), rowsAtClosing);
    EXPECT_EQ(sales(), sold);
    EXPECT_EQ(salesWithBothCashRows(), sold);
    EXPECT_EQ(cashRows(), 2 * sold);
}

} // namespace
