// The cash flow of a year over a shop's history: 100,000 receivables, 20,000 payables,
// 200,000 cash movements and three bank accounts with five years of movements; the query and
// the report's prepared pages. Embedded database (target: under 3 s).
#include "treasury/payables/cashflow.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QDate kStart(2026, 1, 1);
const QDate kEnd(2026, 12, 31);
// Points into the database held by main, which must be assigned and filled before the benchmarks
// run.
kd::db::Connection *s_connection = nullptr;

// Zero-padded to six digits, enough for the largest counter here: 199999 still fits without
// widening the code.
QString code(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char(u'0'));
}

// Builds the history in one transaction, with rows on both sides of the reported year, so the
// query has to select its period and not merely add up whole tables.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    QSqlQuery receivable = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, SITUACAO, DATA_VENCIMENTO, "
                          "DATA_PAGAMENTO, VALOR_ORIGINAL, VALOR_ATUAL, VALOR_PAGO) "
                          "VALUES (?, 'AVULSO', ?, ?, ?, 100, 100, ?)"));
    for (int i = 0; i < 100000; ++i) {
        // Due dates run from 120 days before the start to 419 after it, that is from 3 September
        // 2025 to 24 February 2027. Some titles therefore fall before the year and some after it.
        const QDateTime due = kStart.addDays(i % 540 - 120).startOfDay();
        const bool paid = i % 3 == 0;
        // A paid title gets SITUACAO 2, a payment two days after it fell due and the full 100; an
        // open one gets 1, a null date and zero. One title in three is paid.
        kd::db::bindAndExec(receivable,
                            {code(i), paid ? 2 : 1, due,
                             paid ? QVariant(due.addDays(2)) : QVariant(), paid ? 100.0 : 0.0});
    }
    QSqlQuery payable = kd::db::prepare(
        c,
        QStringLiteral("INSERT INTO C000046 (CODIGO, SITUACAO, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                       "VALOR, LIQUIDO, VALORPAGO) VALUES (?, ?, ?, ?, 80, 80, ?)"));
    for (int i = 0; i < 20000; ++i) {
        // Payables start only 60 days before the year and end on the same last day as the
        // receivables. Half of them are paid, on the due date itself.
        const QDateTime due = kStart.addDays(i % 480 - 60).startOfDay();
        const bool paid = i % 2 == 0;
        kd::db::bindAndExec(payable, {code(i), paid ? 2 : 1, due,
                                      paid ? QVariant(due) : QVariant(), paid ? 80.0 : 0.0});
    }
    QSqlQuery cash = kd::db::prepare(
        c,
        QStringLiteral("INSERT INTO C000044 (CODIGO, DATA, VALOR, SITUACAO) VALUES (?, ?, ?, 1)"));
    // The movements stay inside the year, at times before ten in the morning. Since 365 is a
    // multiple of 5, the outflows of 20 gather on every fifth day, starting with the first, and
    // the other days hold only inflows of 35.
    for (int i = 0; i < 200000; ++i)
        kd::db::bindAndExec(cash,
                            {code(i), kStart.addDays(i % 365).startOfDay().addSecs(i % 36000),
                             i % 5 == 0 ? -20.0 : 35.0});
    QSqlQuery account = kd::db::prepare(
        c, QStringLiteral(
               "INSERT INTO C000041 (CODIGO, CONTA, TITULAR, SALDO) VALUES (?, ?, 'LOJA', 0)"));
    QSqlQuery movement = kd::db::prepare(
        c, QStringLiteral(
               "INSERT INTO C000042 (CODIGO, CODCONTACORRENTE, DATA, VALOR) VALUES (?, ?, ?, ?)"));
    int n = 0;
    for (int a = 1; a <= 3; ++a) {
        const QString id = QStringLiteral("%1").arg(a, 6, 10, QLatin1Char('0'));
        kd::db::bindAndExec(account, {id, QStringLiteral("1000%1-0").arg(a)});
        // The days run from 1,825 before the start up to the day before it, so no bank movement
        // lies in the reported year; they can only count towards what the accounts held earlier.
        // Each day adds three times 60 less 150, or 30, which makes 54,750 an account.
        for (int d = 0; d < 5 * 365; ++d)
            for (int k = 0; k < 4; ++k)
                kd::db::bindAndExec(movement,
                                    {code(++n), id, kStart.addDays(d - 5 * 365).startOfDay(),
                                     k == 3 ? -150.0 : 60.0});
    }
    unitOfWork.commit();
}

// Times the query and the preparation of the pages together. The heading and issuer rows do not
// change between runs and are built once outside the loop.
void BM_CashFlowYear(benchmark::State &state)
{
    const QString path = kd::report::findTemplate(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"),
                                                  QStringLiteral("rel\\f000200.fr3"));
    kd::report::RowSet header({QStringLiteral("LINHA1"), QStringLiteral("LINHA2")});
    header.appendRow(
        {QStringLiteral("FLUXO DE CAIXA"), QStringLiteral("PERÍODO: 01/01/2026 A 31/12/2026")});
    kd::report::RowSet issuer({QStringLiteral("NOME")});
    issuer.appendRow({QStringLiteral("LOJA")});
    for (auto _ : state) {
        // The report is given the address of these rows, so they are declared before it and
        // outlive it within each pass.
        kd::report::RowSet lines = kd::payables::cashFlowLines(*s_connection, kStart, kEnd, {});
        kd::report::Report report;
        report.setDataset(QStringLiteral("fxfluxo"), &lines);
        report.setDataset(QStringLiteral("fxrelatorio"), &header);
        report.setDataset(QStringLiteral("fxemitente"), &issuer);
        // A template that fails to load is not prepared, and either failure reports the message
        // the report kept. The break leaves the loop with the benchmark marked as failed.
        if (!report.load(path) || !report.prepare()) {
            state.SkipWithError(report.errorString().toStdString().c_str());
            break;
        }
        state.counters["lines"] = lines.rowCount();
    }
}
BENCHMARK(BM_CashFlowYear)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // No platform is chosen here, so the run uses the one the environment provides.
    QApplication app(argc, argv);
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    // The history is filled before the benchmarks are started, so its more than 340,000 inserts
    // stay out of the measured time.
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
