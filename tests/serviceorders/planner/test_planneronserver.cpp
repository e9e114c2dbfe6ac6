// Planner workstations on the test Firebird server, run as processes: two booking one
// employee's start at once make one appointment, and a finishing killed (SIGKILL) at any step
// of its closing leaves neither the order nor a concluded appointment.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A planner in a process of its own, so that it can be killed as a real workstation would be. The
// mode is "book" or "finish", and stopAt names the step where it reports "step" and waits, with
// "none" for a run to the end. PLANNER_WORKSTATION must be defined as a string literal by the
// build.
class PlannerWorkstation : public kd::testing::ChildWorkstation
{
public:
    PlannerWorkstation(const kd::db::ConnectionParams &params, const QString &mode,
                       const QString &stopAt)
        : ChildWorkstation(QStringLiteral(PLANNER_WORKSTATION), params, {mode, stopAt})
    {
    }
};

class PlannerOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        // The records both modes need, in UTF-8. The register uses update or insert because a row
        // with that code may already exist, where a plain insert would fail on a duplicate key.
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-03-10', 1) matching (CODIGO)",
              "update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20'",
              "insert into c000007 (CODIGO, NOME) values ('000007', 'JOSE CLIENTE')",
              "insert into c000008 (CODIGO, NOME) values ('000001', 'ANA ATENDENTE')",
              "insert into c000011 (CODIGO, SERVICO, VALOR) values ('000100', 'REVISAO GERAL', "
              "80)"})
            kd::db::exec(db(), QString::fromUtf8(sql));
    }

    kd::db::Connection &db() { return m_database->connection(); }
    QString scalar(const char *sql)
    {
        return kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(PlannerOnServer, TwoWorkstationsBookingOneStartMakeOneAppointment)
{
    PlannerWorkstation first(m_database->params(), QStringLiteral("book"),
                             QStringLiteral("conflict"));
    // Waiting for "step" makes the order certain: the first workstation is inside its booking
    // before the second one starts.
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    // The second reaches the employee's row while the first holds it, then sees its booking.
    PlannerWorkstation second(m_database->params(), QStringLiteral("book"),
                              QStringLiteral("none"));
    first.letGo();
    EXPECT_EQ(first.says(), QStringLiteral("done"));
    EXPECT_EQ(second.says().toStdString(), "taken");
    EXPECT_EQ(scalar("select count(*) from AGENDA"), QStringLiteral("1"));
}

TEST_F(PlannerOnServer, AKilledFinishingLeavesNeitherOrderNorConclusion)
{
    kd::db::exec(db(), QStringLiteral("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, "
                                      "CODFUNC, CODSERV, VALOR, HORA_ABERTURA, HORA_ABERTURA2) "
                                      "values ('000001', '2026-03-10', '000007', '000001', "
                                      "'000100', 80, '1899-12-30 08:40', '1899-12-30 09:10')"));
    // One appointment serves all six steps. This works because a killed run must leave it open, so
    // a step that left a trace would also show in the counts of the steps after it.
    for (const char *step : {"cash", "sale", "movements", "os", "services", "products"}) {
        SCOPED_TRACE(step);
        PlannerWorkstation workstation(m_database->params(), QStringLiteral("finish"),
                                       QString::fromLatin1(step));
        ASSERT_EQ(workstation.says(), QStringLiteral("step"));
        // The process gets no chance to roll back by itself. The server has to discard the
        // unfinished transaction, so a commit made between the steps would show in the counts read
        // over this separate connection.
        workstation.kill();
        EXPECT_EQ(scalar("select count(*) from c000051"), QStringLiteral("0"));
        EXPECT_EQ(scalar("select count(*) from c000044"), QStringLiteral("0"));
        EXPECT_EQ(scalar("select count(*) from AGENDA where DATA_CONCLUSAO is not null"),
                  QStringLiteral("0"));
    }
    // After the six kills a run without a stop must still succeed, which shows that no lock or
    // half-written row is left in its way.
    PlannerWorkstation workstation(m_database->params(), QStringLiteral("finish"),
                                   QStringLiteral("none"));
    ASSERT_EQ(workstation.says(), QStringLiteral("done"));
    EXPECT_EQ(scalar("select ST from c000051"), QStringLiteral("4"));
    EXPECT_EQ(scalar("select count(*) from AGENDA where DATA_CONCLUSAO is not null"),
              QStringLiteral("1"));
}

} // namespace
