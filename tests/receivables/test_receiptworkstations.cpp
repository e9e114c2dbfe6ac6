/*
 * Two workstations race to receive the same instalment, and exactly one may succeed while the
 * other gets the desk's already-received text. Each thread builds its own station, with its own
 * connection, counters and register dataset, then waits at a latch so that both receipts start
 * together. The threads report into arrays where each writes only its own slot, read after both
 * are joined. A new connection then counts the rows that were committed.
 */
#include "receivables/receiptdesk.h"

#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>

using kd::receivables::ReceiptDesk;

namespace {

const QDate kReceiptDay(2026, 3, 10);

// A counter workstation of its own on the server, on its own open register; lives in one
// thread.
class ReceivingStation
{
public:
    // Built inside the thread that uses it, because a Qt SQL connection may only be used from the
    // thread that created it. The connection opens first, as the dataset's select runs over it,
    // and locate then leaves the dataset on this station's register.
    ReceivingStation(const QString &label, const kd::db::ConnectionParams &params,
                     const QString &registerCode)
        : m_connection(label, params)
    {
        m_connection.open();
        m_codes = std::make_unique<kd::frame::Codifica>(params);
        m_registers = std::make_unique<kd::db::Dataset>(m_connection);
        m_registers->setSql(QStringLiteral("select * from c000045 order by codigo"));
        m_registers->open();
        m_registers->locate(QStringLiteral("CODIGO"), registerCode);
    }

    void receive(const QString &code)
    {
        kd::receivables::ReceiptLine line;
        line.key = {code, QStringLiteral("000007"), code.left(6)};
        line.documento = code;
        // The whole value is received, so one receipt settles the instalment and leaves nothing
        // for a second.
        line.valorAtual = line.restante = 100;
        kd::receivables::ReceiptRequest request;
        request.lines = {line};
        request.date = kReceiptDay;
        ReceiptDesk(m_connection, *m_registers, [this](const QString &counter) {
            return m_codes->codifica(counter);
        }).receive(request);
    }

private:
    // Declared first so that it is destroyed last, after the dataset that was built on it.
    kd::db::Connection m_connection;
    std::unique_ptr<kd::frame::Codifica> m_codes;
    std::unique_ptr<kd::db::Dataset> m_registers;
};

} // namespace

TEST(ReceiptTwoWorkstations, OneReceivesAnInstalmentAndTheOtherIsToldAndWritesNothing)
{
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    ASSERT_TRUE(server) << reason.toStdString();
    kd::db::Connection &db = server->connection();
    // 000001 and 000002 go to the two stations, one each, so they compete for the instalment and
    // not for a register.
    for (const char *code : {"000001", "000002", "000099"})
        kd::testing::execStatement(
            db,
            QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DATA, SITUACAO) "
                           "VALUES (?, ?, 1) MATCHING (CODIGO)"),
            {QString::fromLatin1(code), kReceiptDay.startOfDay()});
    // Which thread wins is a matter of timing, so the race is repeated, each time on a fresh
    // instalment, 000700/01 to 000704/01. The codes hold one digit for the round: from round 10
    // on, the first six characters would no longer equal the stored CODVENDA.
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i)
        kd::testing::instalment(QStringLiteral("00070%1/01").arg(i), QStringLiteral("000007"), 100)
            .set(QStringLiteral("CODVENDA"), QStringLiteral("00070%1").arg(i))
            .set(QStringLiteral("DATA_EMISSAO"), kReceiptDay.addDays(-30).startOfDay())
            .due(kReceiptDay)
            .insert(db);
    if (db.inTransaction())
        db.commit();

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString code = QStringLiteral("00070%1/01").arg(round);
        // A std::latch cannot be reset, so each round makes its own.
        std::latch start(2);
        bool received[2] = {false, false};
        QString told[2];
        auto run = [&](int which) {
            try {
                ReceivingStation station(
                    QStringLiteral("receiver%1-%2").arg(which).arg(round), server->params(),
                    which == 0 ? QStringLiteral("000001") : QStringLiteral("000002"));
                // Both stations are connected and on their registers by now, so the time spent
                // connecting does not pull the two receipts apart.
                start.arrive_and_wait();
                station.receive(code);
                received[which] = true;
            } catch (const kd::Error &error) {
                // An exception that left the thread's function would end the whole program, so the
                // refusal is kept as text for the main thread to check.
                told[which] = error.text();
            }
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        // Fails both when the two receipts went through and when neither did.
        ASSERT_NE(received[0], received[1])
            << told[0].toStdString() << " / " << told[1].toStdString();
        // Picks the loser's text: if station 0 received, told[1] is compared.
        EXPECT_EQ(told[received[0] ? 1 : 0], ReceiptDesk::alreadyReceivedText());
        auto reader = server->connect(QStringLiteral("reader%1").arg(round));
        const auto count = [&](const QString &sql) {
            return kd::db::scalar(*reader, sql, {code}).toInt();
        };
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE CODOPERACAO = ?")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ?")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODIGO = ? AND "
                                       "SITUACAO = 2 AND VALOR_ATUAL = 0 AND VALOR_PAGO = 100")),
                  1);
    }
    // Nothing else reached the safe: one row per instalment.
    auto reader = server->connect(QStringLiteral("reader"));
    EXPECT_EQ(kd::db::scalar(*reader, QStringLiteral("SELECT COUNT(*) FROM C000138")).toInt(),
              kRounds);
}
