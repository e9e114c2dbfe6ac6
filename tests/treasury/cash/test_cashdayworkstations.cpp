/*
 * Races two cash day operations against each other on a server database and checks that one wins
 * while the other is refused with the matching text. A fresh database is created for each test,
 * and atOnce starts two threads, each building its own Workstation before both are released
 * together. The threads share nothing but the server, so the outcome rests on what the database
 * lets each connection see and lock. Test data is written and committed through the fixture's
 * connection, and results are read back through a new one. Both races run eight rounds, because a
 * single run may miss the critical overlap.
 */
#include "treasury/cash/cashday.h"

#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

using kd::cash::CashDay;
using kd::cash::CashDayRefusal;

namespace {

// One workstation of its own on the server: a connection, the register dataset on which
// the current register stands, and its own code counter connection. Lives in one thread.
class Workstation
{
public:
    // The connection has to be open before the dataset runs its select on it. Codifica gets the
    // parameters instead of the connection, so drawing a code stays outside the transaction on
    // m_connection.
    Workstation(const QString &label, const kd::db::ConnectionParams &params)
        : m_connection(label, params)
    {
        m_connection.open();
        m_codes = std::make_unique<kd::frame::Codifica>(params);
        m_registers = std::make_unique<kd::db::Dataset>(m_connection);
        m_registers->setSql(QStringLiteral("select * from c000045 order by codigo"));
        m_registers->open();
    }

    // Refreshes before locating, so that CurrentRegister starts from the row as the server now has
    // it. The returned CashDay holds a lambda over this workstation and refers to its dataset, so
    // it must be used while the workstation lives.
    CashDay day(const QString &code)
    {
        m_registers->refresh();
        m_registers->locate(QStringLiteral("CODIGO"), code);
        return CashDay(kd::cash::CurrentRegister(m_connection, *m_registers),
                       [this](const QString &counter) { return m_codes->codifica(counter); });
    }

private:
    // Declared first and so destroyed last: the dataset reads through this connection and has to
    // go before it.
    kd::db::Connection m_connection;
    std::unique_ptr<kd::frame::Codifica> m_codes;
    std::unique_ptr<kd::db::Dataset> m_registers;
};

// Done means the action returned, Refused that it threw CashDayRefusal, and Failed that some other
// kd::Error ended it.
enum class Outcome { Done, Refused, Failed };

// Runs both actions at once, each on a workstation of its own.
std::pair<Outcome, Outcome> atOnce(const kd::db::ConnectionParams &params, int round,
                                   const std::function<void(Workstation &)> &first,
                                   const std::function<void(Workstation &)> &second,
                                   QStringList *refusals)
{
    // Connecting takes far longer than the action itself. Each thread arrives here only once its
    // workstation is ready, so the two actions start together and not the two log-ins.
    std::latch start(2);
    // Both start as Failed, so the handler for kd::Error needs to record only the text.
    Outcome outcomes[2] = {Outcome::Failed, Outcome::Failed};
    QString texts[2];
    // Each thread writes only the array elements of its own index, and the arrays are read after
    // both joins, so no lock is needed. The refusal handler stands before the general one so that
    // a business refusal is told apart from a database error.
    auto run = [&](int which, const std::function<void(Workstation &)> &action) {
        try {
            Workstation station(QStringLiteral("ws%1-%2").arg(which).arg(round), params);
            start.arrive_and_wait();
            action(station);
            outcomes[which] = Outcome::Done;
        } catch (const CashDayRefusal &refusal) {
            outcomes[which] = Outcome::Refused;
            texts[which] = refusal.text();
        } catch (const kd::Error &error) {
            texts[which] = error.text();
        }
    };
    std::thread a(run, 0, first);
    std::thread b(run, 1, second);
    a.join();
    b.join();
    // Texts are collected in the order of the arguments, first then second, whichever thread
    // finished earlier.
    for (const QString &t : texts)
        if (!t.isEmpty())
            *refusals << t;
    return {outcomes[0], outcomes[1]};
}

class CashDayWorkstationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_server = kd::testing::ServerTestDatabase::create(
            &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
                kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
            });
        ASSERT_TRUE(m_server) << reason.toStdString();
    }

    // Commits at once, because the workstations use other connections and would not see an open
    // transaction's changes.
    void sql(const QString &statement, const QVariantList &params = {})
    {
        kd::db::Connection &c = m_server->connection();
        kd::testing::execStatement(c, statement, params);
        if (c.inTransaction())
            c.commit();
    }

    // A new connection for each read sees what the racing threads committed, not an older view
    // held by the fixture's connection.
    QVariant value(const QString &statement, const QVariantList &params = {})
    {
        auto c = m_server->connect(QStringLiteral("reader"));
        return kd::db::scalar(*c, statement, params);
    }

    int state(const QString &code)
    {
        return value(QStringLiteral("SELECT SITUACAO FROM C000045 WHERE CODIGO = ?"), {code})
            .toInt();
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_server;
};

} // namespace

TEST_F(CashDayWorkstationsTest,
       AnIndividualOpeningAndTheGeneralClosingAtOnceNeverLeaveARegisterOpen)
{
    const QDate day(2026, 3, 11);
    // Makes sure that register 000003 exists before the rounds begin; MATCHING (CODIGO) turns the
    // statement into an update if the row is already there.
    sql(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DATA, SITUACAO) VALUES "
                       "('000003', ?, 3) MATCHING (CODIGO)"),
        {day.startOfDay()});
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Puts back the starting point that the last round changed: general cash 000099 at 1, the
        // others at 3. Both actions are allowed from here, so a refusal can come only from the
        // other one having gone first.
        sql(QStringLiteral("UPDATE C000045 SET DATA = ?, SITUACAO = CASE WHEN CODIGO = '000099' "
                           "THEN 1 ELSE 3 END"),
            {day.startOfDay()});
        QStringList refusals;
        const auto [opening, closing] = atOnce(
            m_server->params(), round,
            [](Workstation &w) { w.day(QStringLiteral("000003")).openIndividual(10.0); },
            [](Workstation &w) { w.day(QStringLiteral("000099")).closeGeneral(0.0); }, &refusals);
        // One of them went first; the other saw it and refused.
        EXPECT_NE(opening == Outcome::Done, closing == Outcome::Done)
            << refusals.join('|').toStdString();
        EXPECT_NE(opening, Outcome::Failed) << refusals.join('|').toStdString();
        EXPECT_NE(closing, Outcome::Failed) << refusals.join('|').toStdString();
        // The combination the race must not produce: general cash closed (2) with the individual
        // register open (1). It would arise if each action checked the other's row before either
        // had written.
        EXPECT_FALSE(state(QStringLiteral("000099")) == 2 && state(QStringLiteral("000003")) == 1);
        // The text must fit the order. If the closing won, the opening reports the general cash as
        // closed; if the opening won, the closing reports open registers. The list holds one
        // entry, since the winner adds none.
        if (opening == Outcome::Refused) {
            EXPECT_EQ(refusals, QStringList{CashDay::generalClosedText()});
        }
        if (closing == Outcome::Refused) {
            EXPECT_EQ(refusals, QStringList{CashDay::registersOpenText()});
        }
    }
}

TEST_F(CashDayWorkstationsTest, TwoGeneralOpeningsOfOneDateAtOnceLeaveOneDay)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // A date of its own for each round, from 1 April in round 0 to 8 April in round 7, so that
        // the day opened in one round cannot cause the refusal in the next.
        const QDate date = QDate(2026, 4, 1).addDays(round);
        QStringList refusals;
        auto open = [date](Workstation &w) {
            w.day(QStringLiteral("000099")).openGeneral(date, 0.0, 0.0);
        };
        const auto [a, b] = atOnce(m_server->params(), round, open, open, &refusals);
        EXPECT_NE(a == Outcome::Done, b == Outcome::Done) << refusals.join('|').toStdString();
        EXPECT_EQ(refusals, QStringList{CashDay::alreadyOpenedText()});
        // The refused opening must leave no second row of kind 0 behind, so the count for the date
        // stays at 1.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000044 WHERE MOVIMENTO = 0 AND "
                                       "DATA = ?"),
                        {date.startOfDay()})
                      .toInt(),
                  1);
    }
}
