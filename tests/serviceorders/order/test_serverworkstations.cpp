// Service orders saved on the test Firebird server by workstations run as processes: one
// killed (SIGKILL) at each step of the writer leaves nothing of the order, and two taking the
// same serial at once give it to one order only.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OrderWorkstation : public kd::testing::ChildWorkstation
{
public:
    // The child receives the order's code and the step to stop at. ORDER_WORKSTATION must expand
    // to a string literal, as QStringLiteral accepts nothing else.
    OrderWorkstation(const kd::db::ConnectionParams &params, const QString &order,
                     const QString &stopAt)
        : ChildWorkstation(QStringLiteral(ORDER_WORKSTATION), params, {order, stopAt})
    {
    }
};

class OrderOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        // Without a server the reason is reported here; the inserts below need m_database, which
        // db() dereferences unchecked.
        if (!m_database)
            KARDOMIR_MISSING(reason);
        for (const char *sql :
             {"insert into c000007 (CODIGO, NOME) values ('000007', 'JOSE CLIENTE')",
              "insert into c000025 (CODIGO, PRODUTO, UNIDADE, USA_SERIAL, INVERTE_PRECO_QTD) "
              "values ('000020', 'MODULO ELETRONICO', 'UN', 1, 0)",
              "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, PRECOVENDA) values "
              "('000001', '000020', 'SN-777', 1, 0)"})
            kd::db::exec(db(), QString::fromUtf8(sql));
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Orders, their services, their movements, and the serial's state and order.
    QString rows()
    {
        QStringList out;
        // The last query relies on c000022 having a single row. Its coalesce keeps a free serial
        // readable: a null codvenda would turn the whole text into null, where 1:- is wanted.
        for (const char *sql : {"select count(*) from c000051", "select count(*) from c000053",
                                "select count(*) from c000032",
                                "select situacao || ':' || coalesce(codvenda, '-') from c000022"})
            out << kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
        return out.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(OrderOnServer, AKilledSaveLeavesNothingOfTheOrder)
{
    // Each round uses the same code and serial, which works only if the killed one before it left
    // neither behind.
    for (const char *step : {"os", "services", "products"}) {
        SCOPED_TRACE(step);
        OrderWorkstation workstation(m_database->params(), QStringLiteral("000500"),
                                     QString::fromLatin1(step));
        // Waiting for this word makes sure the child is inside its save when it is killed, not
        // still starting.
        ASSERT_EQ(workstation.says(), QStringLiteral("step"));
        workstation.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 1:-"));
    }
    // The step none matches no stop, so this child runs to its end. It shows that the same order
    // can be saved after three kills, and that the zeros above were not due to bad data.
    OrderWorkstation workstation(m_database->params(), QStringLiteral("000500"),
                                 QStringLiteral("none"));
    ASSERT_EQ(workstation.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 1 1 2:000500"));
}

TEST_F(OrderOnServer, TwoWorkstationsTakingOneSerialGiveItToOneOrder)
{
    // Both past their services before either takes the serial.
    OrderWorkstation first(m_database->params(), QStringLiteral("000500"),
                           QStringLiteral("services"));
    OrderWorkstation second(m_database->params(), QStringLiteral("000501"),
                            QStringLiteral("services"));
    // Both children must have stopped before either goes on, or the first could finish alone and
    // there would be no contest.
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    ASSERT_EQ(second.says(), QStringLiteral("step"));
    // Both are released before any answer is read; waiting for the first in between would again
    // let it finish alone.
    first.letGo();
    second.letGo();
    QStringList said{first.says(), second.says()};
    // Either one may win, so the answers are sorted before they are compared.
    said.sort();
    EXPECT_EQ(said, (QStringList{QStringLiteral("done"), QStringLiteral("taken")}));
    const QString state = rows();
    // The last digit is left open, 0 or 1 by the winner. Counts of 1 show that the loser's order,
    // service and movement were all undone.
    EXPECT_TRUE(state.startsWith(QStringLiteral("1 1 1 2:00050"))) << state.toStdString();
}

} // namespace
