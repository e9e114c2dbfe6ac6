// The embedded engine inside one process, three ways: the engine's client API alone, the
// program's connection with each statement's text, and the program's connection with one
// prepared statement. Each iteration writes 1000 product-like rows in one transaction, so the
// first says what the engine costs in-process and the others what the driver adds to it.
#include "platform/db/connection.h"
#include "platform/db/firebirdfile.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ibase.h>

namespace {

// Three benchmarks insert the same kind of rows into a Firebird database that main creates in a
// temporary folder before they run. databaseParams gives them all the same file, and it reads
// s_folder, so that pointer must be set before it is called. Each benchmark attaches outside its
// timed loop; inside the loop are the start of the transaction, the inserts and the commit.
constexpr int kRows = 1000;
// Points to an object on main's stack, which outlives the benchmarks because they run before main
// returns.
QTemporaryDir *s_folder = nullptr;

kd::db::ConnectionParams databaseParams()
{
    kd::db::ConnectionParams params;
    params.user = QStringLiteral("SYSDBA");
    params.database = s_folder->path() + QStringLiteral("/engine.fdb");
    return params;
}

void createDatabase()
{
    const kd::db::ConnectionParams params = databaseParams();
    kd::db::createFirebirdDatabase(params);
    kd::db::Connection connection(QStringLiteral("setup"), params);
    connection.open();
    // One table for each benchmark: all three count their IDs from 0, so in a shared table the
    // second one would break the primary key.
    for (const char *table : {"T_API", "T_TEXT", "T_PREPARED"})
        kd::db::exec(connection, QStringLiteral("create table %1 (ID integer not null primary "
                                                "key, NOME varchar(60), VALOR numeric(15,2))")
                                     .arg(QLatin1String(table)));
}

void BM_ClientApiStatementText(benchmark::State &state)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    const QByteArray path = databaseParams().database.toLocal8Bit();
    // The block is a version byte, then an item code, the length of its value and the value
    // itself, here the 6 letters of SYSDBA. The array is built from single characters and has no
    // closing zero, so sizeof is its exact length.
    const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
    if (isc_attach_database(status, 0, path.constData(), &db, sizeof dpb, dpb) != 0) {
        state.SkipWithError("attach failed");
        return;
    }
    static int id = 0; // the runs of one benchmark share its table
    for (auto _ : state) {
        isc_tr_handle tr = 0;
        isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        // id is not reset with i: the first transaction writes 0 to 999, the next 1000 to 1999,
        // and a later run of the function goes on from there, so no key comes twice.
        for (int i = 0; i < kRows; ++i, ++id) {
            // Every %1 takes the same number: id 7 gives the row 7, 'PRODUTO 7', 7.25.
            const QByteArray sql = QStringLiteral("insert into T_API (ID, NOME, VALOR) values "
                                                  "(%1, 'PRODUTO %1', %1.25)")
                                       .arg(id)
                                       .toLatin1();
            // A length of 0 tells the client library that the text ends at its zero byte; the 3 is
            // the SQL dialect.
            if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr)
                != 0) {
                char text[512];
                const ISC_STATUS *vector = status;
                // fb_interpret moves the pointer it is given along the status vector, so it gets a
                // separate pointer and not the array. One call yields the first message.
                fb_interpret(text, sizeof text, &vector);
                state.SkipWithError(text);
                return;
            }
        }
        isc_commit_transaction(status, &tr);
    }
    isc_detach_database(status, &db);
    state.counters["rows_per_second"] = benchmark::Counter(double(state.iterations()) * kRows,
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClientApiStatementText)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConnectionStatementText(benchmark::State &state)
{
    kd::db::Connection connection(QStringLiteral("text"), databaseParams());
    connection.open();
    static int id = 0; // the runs of one benchmark share its table
    for (auto _ : state) {
        kd::db::Transaction tx(connection);
        for (int i = 0; i < kRows; ++i, ++id)
            kd::db::exec(connection, QStringLiteral("insert into T_TEXT (ID, NOME, VALOR) values "
                                                    "(%1, 'PRODUTO %1', %1.25)")
                                         .arg(id));
        tx.commit();
    }
    state.counters["rows_per_second"] = benchmark::Counter(double(state.iterations()) * kRows,
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConnectionStatementText)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConnectionPrepared(benchmark::State &state)
{
    kd::db::Connection connection(QStringLiteral("prepared"), databaseParams());
    connection.open();
    static int id = 0; // the runs of one benchmark share its table
    for (auto _ : state) {
        kd::db::Transaction tx(connection);
        // Prepared once per unit of work, as the writers do.
        QSqlQuery insert = kd::db::prepare(
            connection,
            QStringLiteral("insert into T_PREPARED (ID, NOME, VALOR) values (?, ?, ?)"));
        // Binds the values the text benchmarks spell out, so id 7 again gives 'PRODUTO 7' and
        // 7.25; only the values travel with each row, not a new statement.
        for (int i = 0; i < kRows; ++i, ++id)
            kd::db::bindAndExec(insert, {id, QStringLiteral("PRODUTO %1").arg(id), id + 0.25});
        tx.commit();
    }
    state.counters["rows_per_second"] = benchmark::Counter(double(state.iterations()) * kRows,
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConnectionPrepared)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins and needs the application object for that, so it comes
    // before the first connection.
    QCoreApplication app(argc, argv);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kd-bench-XXXXXX"));
    s_folder = &folder;
    // Needs s_folder set just above. The tables have to exist before any benchmark runs, as none
    // of them creates its own.
    createDatabase();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
