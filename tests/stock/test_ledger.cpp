/*
 * Runs the stock ledger against Firebird and MariaDB databases and checks that a product's balance
 * follows its movements as they are inserted, rewritten, moved or removed. SetUp builds the
 * database and leaves product 000010 at a balance of 10, the figure from which the expected
 * balances of that product are counted. The tests write through the ledger and read back through
 * it or by plain SQL on the same connection. The last tests turn to failure and concurrency: a
 * document that breaks half way, a conflict that is run again, and two connections creating the
 * same balance row at once.
 */
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

using kd::stock::Ledger;
using kd::stock::MovementRow;

enum class Engine { Firebird, MariaDb };

// The database of one engine holding the whole catalogue, with its record codes.
class LedgerTest : public ::testing::TestWithParam<Engine>
{
protected:
    // Both branches must leave m_connection open on a complete catalogue and m_ledger built on it,
    // because the product and its balance are written through that connection at the end.
    void SetUp() override
    {
        if (GetParam() == Engine::Firebird) {
            m_firebird.emplace(kd::testing::catalogueDatabase());
            m_connection = &m_firebird->connection();
        } else {
            // A null server means it could not be started; s_why then holds the reason for the
            // message.
            kd::testing::MariaDbTestServer *server = sharedServer();
            if (!server)
                KARDOMIR_MISSING(s_why);
            m_maria = std::make_unique<kd::db::Connection>(QStringLiteral("ledger_maria"),
                                                           server->createDatabase());
            // The new database has no tables yet, so it is opened and brought to the current
            // schema before anything is inserted.
            m_maria->open();
            kd::schema::updateSchema(*m_maria);
            m_connection = m_maria.get();
        }
        if (GetParam() == Engine::Firebird) {
            m_codes = std::make_unique<kd::frame::Codifica>(m_connection->params());
            // The ledger asks this function for the code of each row it writes. It uses m_codes
            // through the fixture, so m_codes has to exist for as long as the ledger does.
            m_ledger.emplace(*m_connection, [this](const QString &counter) {
                return m_codes->codifica(counter);
            });
        } else {
            // Codifica names its table in lower case, which a MariaDB server on Linux does
            // not find in the catalogue's upper-case tables; plain numbers stand in here.
            m_ledger.emplace(*m_connection, [this](const QString &) {
                // Incremented before use, so the first code comes from 1. The counter belongs to
                // the fixture object, and GoogleTest makes a new one for each test, so the codes
                // start over with each database.
                return kd::frame::codeText(++m_lastCode);
            });
        }
        kd::testing::product(QStringLiteral("000010"), QStringLiteral("ARROZ 5KG"))
            .insert(*m_connection);
        kd::testing::setBalance(*m_connection, QStringLiteral("000010"), 10);
    }

    // Returns once another workstation is inside its movement insert, which cannot end before
    // this one's uncommitted balance row does. Each look is a statement of its own on a
    // connection of its own, so it sees the server as it stands.
    // Until another connection's insert runs, or `ended` says that work is over (it failed,
    // or never had to wait): then the test's own checks say what happened.
    void waitUntilAnotherInsertRuns(const QString &label, const std::atomic<bool> &ended)
    {
        // Built from the test connection's own parameters, so that it looks at the same server,
        // but as a separate session outside the test's open transaction.
        kd::db::Connection watcher(label, m_connection->params());
        watcher.open();
        // The watcher's own query contains the very text it searches for, so both forms leave out
        // the connection that asks. Without that the first look would count itself and the wait
        // would end at once.
        const QString sql = GetParam() == Engine::Firebird
                                ? QStringLiteral(
                                    "select count(*) from MON$STATEMENTS where MON$STATE = 1 and"
                                    " MON$ATTACHMENT_ID <> CURRENT_CONNECTION and"
                                    " MON$SQL_TEXT containing 'insert into C000032'")
                                : QStringLiteral(
                                    "select count(*) from information_schema.PROCESSLIST where"
                                    " ID <> CONNECTION_ID() and"
                                    " lower(INFO) like '%insert into c000032%'");
        // The process list can miss a prepared statement that waits on a lock (its text is not
        // shown on every server version): after half a minute the other work is taken as
        // waiting, and the test's checks hold whichever way it ran.
        QElapsedTimer watching;
        watching.start();
        // The flag is tested first, so no further query is sent once the other work has ended.
        while (!ended && watching.elapsed() < 30000 && kd::db::scalar(watcher, sql).toInt() == 0)
            QThread::msleep(2);
    }

    // Starts the MariaDB server on first use and hands the same one to later tests. The result is
    // kept even when it is null, so a failed start is not tried again and its reason stays in
    // s_why.
    static kd::testing::MariaDbTestServer *sharedServer()
    {
        static std::unique_ptr<kd::testing::MariaDbTestServer> server = [] {
            try {
                // An exception leaving the initialiser would make C++ run it again on the next
                // call; caught here, the failure becomes a stored null pointer instead.
                return kd::testing::MariaDbTestServer::start(&s_why);
            } catch (const kd::db::Error &e) {
                s_why = e.text();
                return std::unique_ptr<kd::testing::MariaDbTestServer>();
            }
        }();
        return server.get();
    }

    void exec(const char *sql, const QVariantList &params = {})
    {
        kd::db::exec(*m_connection, QString::fromUtf8(sql), params);
    }
    QVariant scalar(const char *sql, const QVariantList &params = {})
    {
        return kd::db::scalar(*m_connection, QString::fromUtf8(sql), params);
    }

    static inline QString s_why;
    // Members are destroyed in reverse order: the ledger goes first, then the code source it
    // calls, and last the database or connection both work on. Keep that order when adding
    // members.
    std::optional<kd::testing::TestDatabase> m_firebird;
    std::unique_ptr<kd::db::Connection> m_maria;
    // Does not own the connection; it points into m_firebird or at m_maria, whichever SetUp
    // filled.
    kd::db::Connection *m_connection = nullptr;
    std::unique_ptr<kd::frame::Codifica> m_codes;
    std::optional<Ledger> m_ledger;
    int m_lastCode = 0;
};

// Runs one document through movements of different kinds, with the balance checked after each,
// then deletes the document as a whole. The steps build on each other, so changing one shifts the
// expected figures of those after it.
TEST_P(LedgerTest, MovementsOfADocumentMoveTheBalanceAndItsDeletionRestoresIt)
{
    struct Step
    {
        const char *what;
        int movimento;
        double qtde;
        // Left empty when the writer gives no signed quantity of its own.
        std::optional<double> written; // the writer's own signed quantity
        std::optional<double> stored;  // nothing: NULL
        double atual, entradas, saidas;
    };
    // From 10: the sale gives 7, its return 10 again, movement 99 stores 0 although the writer
    // gave 8, the adjustment of -5 gives 5 and adds 5 to saidas (3 + 5 = 8), and the return to
    // supplier keeps the writer's -2 and gives 3. The last row is stored as NULL and moves
    // nothing.
    const Step steps[] = {
        {"sale", 2, 3, {}, -3, 7, 0, 3},
        {"sale return", 7, 3, {}, 3, 10, 3, 3},
        {"no stock effect", 99, 5, 8, 0, 10, 3, 3},
        {"negative adjustment", 10, -5, {}, -5, 5, 3, 8},
        {"return to supplier", 22, 2, -2, -2, 3, 3, 10},
        {"supplier warranty left empty", 24, 4, {}, {}, 3, 3, 10},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        MovementRow row;
        row.codnota = QStringLiteral("T00001");
        row.codproduto = QStringLiteral("000010");
        row.movimento = step.movimento;
        row.qtde = step.qtde;
        row.movimentoEstoque = step.written;
        row.data = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        const QString code = m_ledger->insert(row);
        const QVariant stored = scalar("select MOVIMENTO_ESTOQUE from C000032 where CODIGO = ?",
                                       {code});
        // Compared before the value, because a NULL read as a double is 0 and would pass for the
        // stored 0 of a movement without effect.
        ASSERT_EQ(stored.isNull(), !step.stored.has_value());
        if (step.stored) {
            EXPECT_DOUBLE_EQ(stored.toDouble(), *step.stored);
        }
        const kd::stock::StockBalance b = m_ledger->balance(QStringLiteral("000010"));
        EXPECT_DOUBLE_EQ(b.estoqueAtual, step.atual);
        EXPECT_DOUBLE_EQ(b.entradas, step.entradas);
        EXPECT_DOUBLE_EQ(b.saidas, step.saidas);
    }
    // The writers' conventions, and no second balance row for the product.
    EXPECT_EQ(scalar("select count(*) from C000032 where CODNOTA = 'T00001' and"
                     " CODVENDEDOR = 'S/VEND' and CUPOM_ITEM = '001' and CODFILIAL is null")
                  .toInt(),
              6);
    EXPECT_EQ(scalar("select count(*) from C000100 where CODPRODUTO = '000010'").toInt(), 1);

    // The count includes the rows stored as 0 and NULL. The totals return to 0 as well, so a
    // deletion takes back what the rows had added and does not book opposite movements.
    EXPECT_EQ(m_ledger->removeDocument(QStringLiteral("T00001")), 6);
    const kd::stock::StockBalance b = m_ledger->balance(QStringLiteral("000010"));
    EXPECT_DOUBLE_EQ(b.estoqueAtual, 10);
    EXPECT_DOUBLE_EQ(b.entradas, 0);
    EXPECT_DOUBLE_EQ(b.saidas, 0);
}

// Inserts three rows in one call, two of them identical, so only the codes can tell them apart.
// Product 000011 has no balance row beforehand and gets one through its movement.
TEST_P(LedgerTest, RowsTakeCodesOfTheirOwnAndOneProductOfADocumentCanBeDeleted)
{
    MovementRow sale;
    sale.codnota = QStringLiteral("V00007");
    sale.movimento = 2;
    sale.qtde = 1;
    sale.codproduto = QStringLiteral("000010");
    MovementRow other = sale;
    other.codproduto = QStringLiteral("000011");
    const QStringList codes = m_ledger->insert({sale, other, sale});
    // Must hold before codes[1] is read below.
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 3);
    EXPECT_EQ(codes[1].size(), 6);

    // With a product given, only that product's rows of the document go. The two sales of 000010
    // stay, which leaves 10 - 1 - 1 = 8.
    EXPECT_EQ(m_ledger->removeDocument(QStringLiteral("V00007"), QStringLiteral("000011")), 1);
    EXPECT_EQ(scalar("select count(*) from C000032 where CODNOTA = 'V00007'").toInt(), 2);
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000010")).estoqueAtual, 8);
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000011")).estoqueAtual, 0);
    // A product that never moved is reported as not existing, and asking for its balance does not
    // fail.
    EXPECT_FALSE(m_ledger->balance(QStringLiteral("000099")).exists);
}

// What the writers do to rows already stored, each followed by the balance, and touching no
// row beyond its own.
TEST_P(LedgerTest, ChangesToStoredMovementsMoveTheBalanceByTheirEffectOnly)
{
    // Builds a movement of product 000010; only the sale of the other customer and the lot rows
    // need more than the first three arguments.
    const auto row = [](const char *codnota, int movimento, double qtde, const char *lot = "",
                        const char *customer = "000777") {
        MovementRow r;
        r.codnota = QString::fromLatin1(codnota);
        r.codproduto = QStringLiteral("000010");
        r.movimento = movimento;
        r.qtde = qtde;
        r.loteFabricacao = QString::fromLatin1(lot);
        r.codcliente = QString::fromLatin1(customer);
        r.data = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        return r;
    };
    // 10 to begin with: a sale of 3, another customer's sale of 1, a yield split of lot L1
    // (2 out, 2 in) and an exit of lot L2.
    const QString sale = m_ledger->insert(row("V00001", 2, 3));
    m_ledger->insert(row("V00001", 2, 1, "", "000888"));
    m_ledger->insert(row("N00001", 15, 2, "L1"));
    m_ledger->insert(row("N00001", 16, 2, "L1"));
    m_ledger->insert(row("N00001", 15, 1, "L2"));
    // 10 - 3 - 1 - 2 + 2 - 1 = 5. The steps below start from this figure, so the test stops here
    // if it is wrong.
    ASSERT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000010")).estoqueAtual, 5);

    struct Step
    {
        const char *what;
        std::function<void()> change;
        double atual;
        int rows; // left in the ledger
    };
    // Run in order on the same rows, each step starting from what the one before left. The lambdas
    // capture by reference and are called only while this function's locals are alive.
    const Step steps[] = {
        {"sale rewritten to 5",
         [&] {
             // Only the difference counts: the sale goes from 3 to 5, so the balance drops from 5
             // to 3, not to 0. The row keeps its code, by which the later steps still find it.
             m_ledger->rewrite({{sale, row("V00001", 2, 5)}});
         },
         3, 5},
        {"customer's sales carried to another document",
         [&] {
             // Returns the number of rows moved. Only customer 000777's sale matches; changing its
             // document leaves the balance alone.
             EXPECT_EQ(m_ledger->moveCustomerSales(QStringLiteral("V00001"),
                                                   QStringLiteral("V00002"),
                                                   QStringLiteral("000777")),
                       1);
         },
         3, 5},
        {"coupon number, tax situation and rate stamped",
         [&] {
             m_ledger->setCouponNumber(sale, QStringLiteral("004321"));
             m_ledger->setTaxSituation(sale, QStringLiteral("060"), 18.0);
             const auto column = [&](const char *sql) { return scalar(sql, {sale}); };
             // Shows that the previous step moved this very row and that stamping the tax and
             // coupon fields did not touch its document.
             EXPECT_EQ(column("select CODNOTA from C000032 where CODIGO = ?").toString(),
                       QStringLiteral("V00002"));
             EXPECT_EQ(column("select CUPOM_NUMERO from C000032 where CODIGO = ?").toString(),
                       QStringLiteral("004321"));
             EXPECT_EQ(column("select CST from C000032 where CODIGO = ?").toString(),
                       QStringLiteral("060"));
             EXPECT_DOUBLE_EQ(column("select ALIQUOTA from C000032 where CODIGO = ?").toDouble(),
                              18.0);
             // Changes the rate alone, after setTaxSituation has set it together with the tax
             // situation.
             m_ledger->setTaxRate(sale, 17.0);
             EXPECT_DOUBLE_EQ(column("select ALIQUOTA from C000032 where CODIGO = ?").toDouble(),
                              17.0);
             // The other customer's sale stayed with its document.
             EXPECT_EQ(scalar("select count(*) from C000032 where CODNOTA = 'V00001'").toInt(), 1);
         },
         3, 5},
        {"one lot of the yield split removed",
         [&] {
             // Lot L1 has one row of 2 out and one of 2 in, so two rows go and the balance stays
             // at 3. The row of lot L2 in the same document remains.
             EXPECT_EQ(m_ledger->removeYieldLot(QStringLiteral("N00001"), QStringLiteral("L1")),
                       2);
         },
         3, 3},
        {"the sale removed", [&] { EXPECT_TRUE(m_ledger->removeMovement(sale)); }, 8, 2},
        {"a movement no longer there", [&] { EXPECT_FALSE(m_ledger->removeMovement(sale)); }, 8,
         2},
    };
    // Removing the rewritten sale gives back 5, not the original 3: 3 + 5 = 8. That matches the
    // two rows left, 10 - 1 - 1. A second removal finds nothing, returns false and must not give
    // the quantity back twice.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000010")).estoqueAtual, step.atual);
        EXPECT_EQ(scalar("select count(*) from C000032").toInt(), step.rows);
    }
}

// A document is written whole or not at all: the ledger's insert has to undo the first row and its
// effect on the balance when the second row fails.
TEST_P(LedgerTest, AFailedDocumentLeavesNoRowAndNoBalance)
{
    MovementRow sale;
    sale.codnota = QStringLiteral("V00008");
    sale.movimento = 2;
    sale.qtde = 4;
    sale.codproduto = QStringLiteral("000010");
    // The second row clashes with the first one's key.
    Ledger failing(*m_connection, [](const QString &) { return QStringLiteral("900001"); });
    // The first row alone would have left one movement and a balance of 6.
    EXPECT_THROW(failing.insert({sale, sale}), kd::db::Error);
    EXPECT_EQ(scalar("select count(*) from C000032").toInt(), 0);
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000010")).estoqueAtual, 10);
}

// Checks retryOnConflict: the work is rolled back and repeated from its start on a conflict, up to
// a limit, and is not repeated for other errors or inside an open transaction.
TEST_P(LedgerTest, ALostRaceIsRolledBackAndRunAgainWhole)
{
    MovementRow sale;
    sale.movimento = 2;
    sale.qtde = 1;
    sale.codproduto = QStringLiteral("000010");
    int runs = 0;
    // The insert comes before the throw, so the two failed runs have each written a row that must
    // be rolled back. The third run stands, which gives two conflicts, one row and a balance of 10
    // - 1 = 9 instead of 7.
    const int conflicts = kd::stock::retryOnConflict(*m_connection, [&] {
        m_ledger->insert(sale);
        if (++runs < 3)
            throw kd::db::Error(QStringLiteral("update conflicts with concurrent update"));
    });
    EXPECT_EQ(conflicts, 2);
    EXPECT_EQ(scalar("select count(*) from C000032").toInt(), 1);
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000010")).estoqueAtual, 9);

    // Any other failure, and the last conflict, reach the caller with nothing written.
    struct Case
    {
        const char *what;
        QString error;
        int expectedRuns;
    };
    // The errors differ only in their text, so the text decides whether the work is run again. The
    // limit of 4 passed below counts runs, the first one included.
    const Case cases[] = {
        {"other error", QStringLiteral("violation of PRIMARY or UNIQUE KEY"), 1},
        {"conflict every time", QStringLiteral("deadlock"), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runs = 0;
        EXPECT_THROW(kd::stock::retryOnConflict(
                         *m_connection,
                         [&] {
                             ++runs;
                             m_ledger->insert(sale);
                             throw kd::db::Error(c.error);
                         },
                         4),
                     kd::db::Error);
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_FALSE(m_connection->inTransaction());
        // The one row is from the successful run above; the failed runs add none.
        EXPECT_EQ(scalar("select count(*) from C000032").toInt(), 1);
    }

    // Inside a caller's unit of work only the caller can start over.
    runs = 0;
    // The same deadlock text that was retried above now has to come out after a single run,
    // because a transaction is already open on the connection.
    kd::db::Transaction outer(*m_connection);
    EXPECT_THROW(kd::stock::retryOnConflict(*m_connection,
                                            [&] {
                                                ++runs;
                                                throw kd::db::Error(QStringLiteral("deadlock"));
                                            }),
                 kd::db::Error);
    EXPECT_EQ(runs, 1);
}

TEST_P(LedgerTest, TwoFirstMovementsOfANewProductAtOnceBothLandOnOneBalanceRow)
{
    MovementRow entry;
    entry.movimento = 1;
    entry.qtde = 5;
    entry.codproduto = QStringLiteral("000050");
    // Copied before the thread starts, so the other thread never has to touch m_connection.
    const kd::db::ConnectionParams params = m_connection->params();
    // Shared by both threads, hence atomic. The codes stay distinct, so the movement rows cannot
    // clash and the balance row is the only point of conflict.
    std::atomic<int> lastCode{500};
    const auto codes = [&lastCode](const QString &) { return kd::frame::codeText(++lastCode); };

    // This workstation's first movement holds the new balance row, uncommitted.
    kd::db::Transaction first(*m_connection);
    Ledger(*m_connection, codes).insert(entry);
    // Written by the other thread and read only after join, which is why it needs no lock.
    QString failure;
    std::atomic<bool> otherEnded{false};
    std::thread other([&] {
        try {
            // Opened inside the thread because Qt lets a database connection be used only by the
            // thread that created it.
            kd::db::Connection second(QStringLiteral("second_workstation"), params);
            second.open();
            Ledger ledger(second, codes);
            // On Firebird it waits for the first, meets its row in the balance key and runs
            // again; on MariaDB the insert turns into an update of that row.
            kd::stock::retryOnConflict(second, [&] { ledger.insert(entry); });
        } catch (const kd::db::Error &e) {
            failure = e.text();
        }
        // Set after success and failure alike, so that the wait below does not run to its limit
        // when the other work ends early.
        otherEnded = true;
    });
    // Has to come before the commit: otherwise the second insert could start late, find the
    // finished balance row and never meet the conflict.
    waitUntilAnotherInsertRuns(QStringLiteral("ledger_watcher"), otherEnded);
    first.commit();
    other.join();

    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(scalar("select count(*) from C000100 where CODPRODUTO = '000050'").toInt(), 1);
    // 5 from each side on a product that had no balance. A figure of 5 would mean that one
    // movement overwrote the other.
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000050")).estoqueAtual, 10);
    EXPECT_DOUBLE_EQ(m_ledger->balance(QStringLiteral("000050")).entradas, 10);
}

// Names the two runs by engine, so a failing test shows which database it was on.
INSTANTIATE_TEST_SUITE_P(Engines, LedgerTest, ::testing::Values(Engine::Firebird, Engine::MariaDb),
                         [](const auto &info) {
                             return std::string(info.param == Engine::Firebird ? "Firebird"
                                                                               : "MariaDB");
                         });

} // namespace
