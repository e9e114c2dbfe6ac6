// Two workstations cancelling the same sale at the same moment on the Firebird server.
#include "../servercatalogue.h"
#include "support/missing.h"

#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "sales/list/salecancellation.h"
#include "support/rows.h"

#include <QDate>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace kd::testing {
namespace {

using sales::CancellationRefused;
using sales::CancellationWriter;

// Races two threads through CancellationWriter on one stored sale, counts how each ended, then
// checks the rows left in the database.
TEST(ConcurrentCancellation, TwoWorkstationsAtOnceWriteOneSetOfCounterRows)
{
    QString reason;
    std::unique_ptr<ServerTestDatabase> server = serverCatalogue(&reason);
    // A null pointer means no server database could be had; the test has to end here, since the
    // next line dereferences it.
    if (!server)
        KARDOMIR_MISSING(reason);
    db::Connection &c = server->connection();
    const QDateTime day = QDate(2026, 12, 17).startOfDay();
    db::exec(
        c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'"));
    db::exec(c,
             QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                            "values ('000001', 'CAIXA 1', ?, 1) matching (CODIGO)"),
             {day});
    // The sale is inserted directly, without the sale writer. Its two means of payment, 30 + 70 =
    // 100, matter for the count of counter-rows at the end.
    sale(QStringLiteral("000777"), QStringLiteral("000001"), 100)
        .set(QStringLiteral("DATA"), day)
        .set(QStringLiteral("HORA"), day)
        .set(QStringLiteral("CODCAIXA"), QStringLiteral("000001"))
        .set(QStringLiteral("SITUACAO"), 1)
        .set(QStringLiteral("MEIO_DINHEIRO"), 30)
        .set(QStringLiteral("MEIO_CARTAOCRED"), 70)
        .insert(c);
    db::exec(c, QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, VALOR) "
                               "values ('000001', '000777', 70)"));

    // Both threads increment these counters, hence atomics.
    std::atomic<int> cancelled{0}, refused{0};
    std::atomic<int> failures{0};
    // Both start their cancellation together.
    std::latch start(2);
    // Each thread opens a connection of its own under its own name, because a Qt SQL connection
    // may be used only in the thread that created it.
    auto workstation = [&](int n) {
        db::Connection own(QStringLiteral("ws%1").arg(n), server->params());
        own.open();
        frame::Codifica codes(server->params());
        CancellationWriter writer(own, [&codes](const QString &t) { return codes.codifica(t); },
                                  {});
        // Waiting after the connection is open keeps the connecting time out of the race.
        start.arrive_and_wait();
        try {
            writer.cancel(QStringLiteral("000777"), QStringLiteral("000001"));
            ++cancelled;
        } catch (const CancellationRefused &r) {
            // A refusal counts as expected only with this text; one for another reason is a
            // failure.
            if (r.text() == CancellationWriter::alreadyCancelledText())
                ++refused;
            else
                ++failures;
        } catch (...) {
            // An exception leaving a thread's function would terminate the whole test program, so
            // anything else is caught and counted.
            ++failures;
        }
    };
    std::thread a(workstation, 1), b(workstation, 2);
    // Both joins must precede the checks, and also the end of the locals that the lambda captured
    // by reference.
    a.join();
    b.join();

    EXPECT_EQ(cancelled.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(failures.load(), 0);
    // Two rows stand for one cancellation of a sale paid in two ways; a second cancellation
    // getting through would add its own.
    EXPECT_EQ(db::scalar(c, QStringLiteral("select count(*) from c000044 "
                                           "where HISTORICO starting with 'CANCELAMENTO'"))
                  .toInt(),
              2);
    // The sale was inserted with SITUACAO 1, so 2 shows that the winner's change was stored.
    EXPECT_EQ(db::scalar(c, QStringLiteral("select SITUACAO from c000048 where CODIGO = '000777'"))
                  .toInt(),
              2);
}

} // namespace
} // namespace kd::testing
