/*
 * Races two payers, each with its own connection and thread, for the same payable on a server test
 * database, and checks that exactly one gets through. Each round uses a payable of its own and
 * lets both payments go at the same moment. A further connection then reads what was committed, so
 * the loser must have been told that the account is in use elsewhere and must have left neither a
 * row nor its discount behind.
 */
#include "treasury/payables/payablepayment.h"

#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

// One payer of its own on the server, standing on the general cash; lives in one thread.
class PayingStation
{
public:
    PayingStation(const QString &label, const kd::db::ConnectionParams &params)
        : m_connection(label, params)
        , m_codes(params)
        , m_registers(m_connection)
    {
        m_connection.open();
        m_registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        m_registers.open();
        // pay() hands this cursor over as the current register, so it has to stand on 000099
        // before the first payment.
        m_registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
    }

    kd::payables::PaymentResult pay(const QString &code, double discount)
    {
        kd::payables::PaymentRequest r;
        r.payables = {{code, discount, 0}};
        r.date = QDate(2026, 3, 10);
        // The 100 is the VALOR the test gives each payable, so the two must change together: a
        // discount of 1 pays 99, a discount of 2 pays 98.
        r.safe = 100.0 - discount;
        return kd::payables::PayablePayment(
                   kd::cash::CurrentRegister(m_connection, m_registers),
                   [this](const QString &counter) { return m_codes.codifica(counter); })
            .pay(r);
    }

private:
    // Declared before the dataset built on it, so it is constructed first and destroyed last.
    kd::db::Connection m_connection;
    kd::frame::Codifica m_codes;
    kd::db::Dataset m_registers;
};

} // namespace

TEST(PayableTwoWorkstations, OnePaysAPayableAndTheOtherIsToldAndWritesNothing)
{
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    ASSERT_TRUE(server) << reason.toStdString();
    kd::db::Connection &db = server->connection();
    kd::db::exec(db,
                 QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DATA, SITUACAO) "
                                "VALUES ('000099', ?, 1) MATCHING (CODIGO)"),
                 {QDate(2026, 3, 10).startOfDay()});
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i)
        kd::db::exec(db,
                     QStringLiteral("INSERT INTO C000046 (CODIGO, VALOR, SITUACAO, FILTRO, "
                                    "DATA_VENCIMENTO) VALUES (?, 100, 1, 0, ?)"),
                     {QStringLiteral("9000%1").arg(i), QDate(2026, 3, 1).startOfDay()});
    // The payers work on other connections and can see the payables only once they are committed.
    if (db.inTransaction())
        db.commit();

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString code = QStringLiteral("9000%1").arg(round);
        std::latch start(2);
        // Each thread writes only its own element and the test reads them after both joins, so no
        // lock is needed.
        bool paid[2] = {false, false};
        QString told[2];
        auto run = [&](int which) {
            try {
                PayingStation station(QStringLiteral("payer%1-%2").arg(which).arg(round),
                                      server->params());
                // Connecting and finding the register are done before the latch, so their varying
                // duration cannot separate the two payments.
                start.arrive_and_wait();
                // The discounts differ so that the DESCONTO left in the row tells which payer won.
                station.pay(code, which == 0 ? 1.0 : 2.0);
                paid[which] = true;
            } catch (const kd::Error &error) {
                told[which] = error.text();
            }
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        // Fails when both paid as well as when neither did; the two texts show why.
        ASSERT_NE(paid[0], paid[1]) << told[0].toStdString() << " / " << told[1].toStdString();
        EXPECT_EQ(told[paid[0] ? 1 : 0],
                  QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde..."));
        auto reader = server->connect(QStringLiteral("reader%1").arg(round));
        EXPECT_EQ(kd::db::scalar(*reader,
                                 QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE "
                                                "CODOPERACAO = ?"),
                                 {code})
                      .toInt(),
                  1);
        EXPECT_DOUBLE_EQ(kd::db::scalar(*reader,
                                        QStringLiteral("SELECT DESCONTO FROM C000046 WHERE "
                                                       "CODIGO = ?"),
                                        {code})
                             .toDouble(),
                         paid[0] ? 1.0 : 2.0);
    }
}
