// The purchase writer and the purchase-note list: saving a note of 300 items with 12
// payables in one unit of work, and a month of 5,000 notes listed with their count and
// total. On an embedded database, and on the local Firebird server when it runs
// (scripts/services start).
#include "benchserver.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "purchasing/note/notebilling.h"
#include "purchasing/note/notelist.h"
#include "purchasing/note/purchasenotewriter.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <optional>

namespace {

// Times saving generated purchase notes into one or two databases, and listing a month of notes
// from the embedded one. main() builds and seeds each database, then records its parameters and
// connection in a Target, which owns neither the database nor the connection. saveNote() holds the
// work common to both save benchmarks and takes the Target to write to. A Target whose connection
// is still null stands for a database that could not be created, and its benchmark is skipped with
// an error.
struct Target
{
    kd::db::ConnectionParams params;
    kd::db::Connection *connection = nullptr;
};
Target s_embedded, s_server;

// Gives a new database what the benchmarks refer to: supplier 000012, products 000001 to 000300
// and 6,000 notes. saveNote() uses the same supplier and product codes, so both places have to
// change together.
void seed(kd::db::Connection &c)
{
    kd::db::exec(c, QStringLiteral("insert into C000009 (CODIGO, NOME, UF) values ('000012', "
                                   "'DISTRIBUIDORA', 'MG')"));
    kd::db::Transaction tx(c);
    QSqlQuery products = kd::db::prepare(
        c, QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD) "
                          "values (?, ?, 'UN', 0)"));
    for (int i = 1; i <= 300; ++i)
        kd::db::bindAndExec(products, {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("PRODUTO %1").arg(i)});
    products.finish();
    QSqlQuery notes = kd::db::prepare(
        c, QStringLiteral("insert into C000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, "
                          "DATA_LANCAMENTO, SITUACAO, TOTAL_NOTA) values (?, ?, '000012', '55',"
                          " ?, 2, ?)"));
    for (int i = 1; i <= 6000; ++i) {
        // 5,000 in March 2026, the rest in February.
        const QDate day = i <= 5000 ? QDate(2026, 3, 1 + i % 31) : QDate(2026, 2, 1 + i % 28);
        // The remainders keep the dates valid, with days 1 to 31 in March and 1 to 28 in February:
        // i = 5000 falls on 10 March, i = 5001 on 18 February. NUMERO runs from 900001 to 906000,
        // clear of the numbers saveNote() counts up from 000001.
        kd::db::bindAndExec(notes, {QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')),
                                    QStringLiteral("%1").arg(900000 + i), day.startOfDay(),
                                    10.0 + i % 100});
    }
    notes.finish();
    tx.commit();
}

void saveNote(benchmark::State &state, Target &target)
{
    if (!target.connection) {
        state.SkipWithError("no database");
        return;
    }
    kd::db::Connection &c = *target.connection;
    // Codifica is built from the parameters and not from the open connection, which is why a
    // Target carries both.
    kd::frame::Codifica codes(target.params);
    // The lambda holds codes by reference, so codes must be declared before the writer and outlive
    // it.
    const auto code = [&codes](const QString &counter) { return codes.codifica(counter); };
    kd::purchasing::PurchaseNoteWriter writer(c, code);
    static int number = 0; // every run of the benchmark saves new numbers
    for (auto _ : state) {
        // Building the note, with a code drawn for each of its 300 items, stays off the clock.
        // Codes the writer asks for through its callback during save() are timed.
        state.PauseTiming();
        kd::purchasing::PurchaseNote note = kd::purchasing::PurchaseNote::fresh(
            codes.codifica(QStringLiteral("000087")), QDate(2026, 3, 2));
        note.header.set(QStringLiteral("NUMERO"),
                        QStringLiteral("%1").arg(++number, 6, 10, QLatin1Char('0')));
        note.header.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
        note.header.set(QStringLiteral("MODELO"), QStringLiteral("01"));
        note.header.set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 3, 1));
        for (int i = 1; i <= 300; ++i) {
            kd::purchasing::PurchaseItem item;
            const QString itemCode = codes.codifica(QStringLiteral("000032"));
            item.set(QStringLiteral("CODIGO"), itemCode);
            item.set(QStringLiteral("CODLANCAMENTO"), itemCode);
            item.set(QStringLiteral("CODPRODUTO"),
                     QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            item.set(QStringLiteral("QTDE"), 2.0);
            item.set(QStringLiteral("TOTAL"), 10.0);
            item.set(QStringLiteral("SUBTOTAL"), 10.0);
            note.items << item;
        }
        // Set by hand to the sum of the items, 300 times 10.0, before the payables are generated.
        // It has to follow a change of the item count or of TOTAL.
        note.display.total = 3000;
        kd::purchasing::generatePayables(note, 12);
        state.ResumeTiming();
        writer.save(note);
    }
}

void BM_SaveNote300Items12PayablesEmbedded(benchmark::State &state)
{
    saveNote(state, s_embedded);
}
BENCHMARK(BM_SaveNote300Items12PayablesEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveNote300Items12PayablesServer(benchmark::State &state)
{
    saveNote(state, s_server);
}
// Wall-clock time matters here: the server works in another process, and its share would be
// missing from this process's CPU time.
BENCHMARK(BM_SaveNote300Items12PayablesServer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListMonthOf5000Notes(benchmark::State &state)
{
    kd::purchasing::NoteList list(*s_embedded.connection);
    // The filter is made from a day inside the month, here the 15th, and not from its first and
    // last day.
    const kd::purchasing::NoteListFilter month = kd::purchasing::NoteList::monthOf(
        QDate(2026, 3, 15));
    for (auto _ : state) {
        const QList<kd::purchasing::NoteListRow> rows = list.read(month);
        const kd::purchasing::NoteListSummary summary = kd::purchasing::NoteList::summary(rows);
        benchmark::DoNotOptimize(summary);
        // The count is checked as a minimum because the embedded save benchmark, registered
        // earlier, adds notes with March 2026 dates to the same database.
        if (summary.count < 5000)
            state.SkipWithError("the month lacks notes");
    }
}
BENCHMARK(BM_ListMonthOf5000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the databases so that it is destroyed after them, since locals go in reverse
    // order.
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    kd::testing::TestDatabase embedded = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), build);
    // The Target points into embedded, which therefore has to stay in place until the benchmarks
    // have run.
    s_embedded = {embedded.params(), &embedded.connection()};
    seed(embedded.connection());
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> server
        = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"), build);
    // Without a server s_server keeps its null connection. The server benchmark stays registered
    // and reports the error, while the embedded ones run as usual.
    if (server) {
        s_server = {server->params(), &server->connection()};
        seed(server->connection());
    } else {
        std::cerr << "no Firebird server (" << reason.toStdString() << ")\n";
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
