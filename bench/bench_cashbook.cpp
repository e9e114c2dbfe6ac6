// The general cash book of a busy day: its rows, the drawer totals with the sums by kind and
// the statement by chart account for a date of 20,000 movements of 30 registers, as the book
// window loads them. Embedded database (target: under 500 ms per load).
#include "platform/os/system.h"
#include "treasury/cash/cashbook.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QDate kDay(2026, 3, 11);
// Borrowed from the database that main owns, and valid only while main runs; the benchmark
// dereferences it without a test.
kd::db::Connection *s_connection = nullptr;

// Puts 20,000 movements on a single day, spread by plain modulo over registers, kinds and
// accounts, so each run of the program loads the same book.
void fill(kd::db::Connection &c)
{
    const int kinds[] = {3, 7, 8, 4, 1, 2, 9, 18, 26, 5};
    // Creates the accounts 000100 to 000103, the first two of TIPO 1 and the others of TIPO 2, so
    // that each of the two account lists asked for in the benchmark has something to find.
    for (int a = 0; a < 4; ++a)
        kd::db::exec(c,
                     QStringLiteral("INSERT INTO C000035 (CODIGO, CONTA, TIPO, CLASSIFICACAO, "
                                    "NIVEL) VALUES (?, ?, ?, ?, 3)"),
                     {QStringLiteral("00010%1").arg(a), QStringLiteral("CONTA %1").arg(a),
                      a < 2 ? 1 : 2, QStringLiteral("1.01.00%1").arg(a)});
    kd::db::Transaction unitOfWork(c);
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, "
                          "SAIDA, VALOR, CODCONTA, HISTORICO, MOVIMENTO, SITUACAO) VALUES "
                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    for (int i = 0; i < 20000; ++i) {
        // Registers run from 000001 to 000030. Because 30 is a multiple of the ten kinds, a
        // register sees one kind only: movements 0, 30 and 60 all belong to register 000001 with
        // kind 3.
        const QString reg = QStringLiteral("%1").arg(i % 30 + 1, 6, 10, QLatin1Char('0'));
        const int kind = kinds[i % 10];
        // Kinds 2 and 26 take money out at a fixed 12.50; the others bring in 10 to 16.
        const double valor = kind == 2 || kind == 26 ? -12.5 : 10.0 + i % 7;
        // Only these five kinds fill ENTRADA or SAIDA; the rest leave both at zero and carry VALOR
        // alone. Kind 2 is stored with SAIDA 12.50 and VALOR -12.50, while kind 26 has the same
        // VALOR and no SAIDA.
        const bool drawer = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 18;
        kd::db::bindAndExec(insert, {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), reg,
                                     reg, kDay.startOfDay(), drawer && valor > 0 ? valor : 0.0,
                                     drawer && valor < 0 ? -valor : 0.0, valor,
                                     QStringLiteral("00010%1").arg(i % 4),
                                     QStringLiteral("Movimento %1").arg(i), kind});
    }
    unitOfWork.commit();
}

void BM_GeneralBookWithSummary(benchmark::State &state)
{
    kd::cash::CashBook book(*s_connection);
    // No movement is filled in under this code, since the registers stop at 000030. It asks for
    // the general book, so the load spans the whole day.
    const QString general = QStringLiteral("000099");
    for (auto _ : state) {
        benchmark::DoNotOptimize(book.summary(general, kDay));
        benchmark::DoNotOptimize(book.rows(general, kDay));
        // The statement is made from two separate lists, asked for with 1 and 2, so one load costs
        // two further queries besides the summary and the rows.
        benchmark::DoNotOptimize(kd::cash::CashBook::statement(
            book.statementAccounts(general, kDay, 1), book.statementAccounts(general, kDay, 2)));
    }
}
BENCHMARK(BM_GeneralBookWithSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Comes before the application object and before a date is turned into a time, since the
    // movements are stored with the local start of the day.
    kd::os::settleLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with 1 instead of being silently ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
