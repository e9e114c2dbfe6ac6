// The planner and the service-order reports. The month view: a month of 3,000 appointments
// of 20 employees, all ticked, counted per day in total and per employee and put on the grid
// (goal 300 ms, embedded database). The synthetic service-order report: a year of 30,000
// orders selected by the report's statement and prepared on its template, on the tests'
// local Firebird server (goal 700 ms). Median and 99th percentile are reported. As the
// window does, the statement selects only the fields the template reads, walking the orders'
// (DATA, CODIGO) index with no sort, and the four names are read once per register after the
// orders (joined to each order they cost the engine about as much again as the orders); the
// select with the names is select_ms, the rest is the layout.
#include "benchserver.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/system.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "serviceorders/planner/agenda.h"
#include "serviceorders/planner/plannergrid.h"
#include "serviceorders/reports/osreportquery.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Times two pieces of work against databases that main builds and fills once, before the first
// benchmark runs; the benchmarks reach them through two static pointers. Each run is measured with
// a QElapsedTimer of its own and kept in a vector, which report() turns into counters. The server
// database may be null, and then the report benchmark skips itself while the month view still
// runs. The counts declared here size the fills and are also what the benchmarks check after their
// loops, so both sides move together.
constexpr int kAppointments = 3000;
constexpr int kEmployees = 20;
constexpr int kOrders = 30000;

// Filled by main and reset there before it returns. s_server stays null when no server database
// could be made, so test it before use.
std::unique_ptr<kd::testing::TestDatabase> s_agenda;
std::unique_ptr<kd::testing::ServerTestDatabase> s_server;

// Pads with zeros to six characters, so 42 becomes 000042; a longer number would keep all its
// digits.
QString code6(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// One statement is prepared once and bound 3,000 times, all in a single transaction. The
// remainders spread the rows evenly: 150 appointments for each employee and 96 or 97 for each day
// of March 2026.
void fillAgenda(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    for (int e = 1; e <= kEmployees; ++e)
        kd::db::exec(c, QStringLiteral("insert into c000008 (CODIGO, NOME) values (?, ?)"),
                     {code6(e), QStringLiteral("FUNCIONARIO %1").arg(e)});
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, CODFUNC, CODSERV, "
                          "VALOR, HORA_ABERTURA, HORA_ABERTURA2) values (?, ?, '000001', ?, "
                          "'000001', 50, ?, ?)"));
    for (int n = 1; n <= kAppointments; ++n) {
        // n % 12 picks the hour from 7 to 18 and the parity of n the half hour: n = 13 starts at
        // 08:30, n = 14 at 09:00. The latest start is 18:30, so an end half an hour later stays on
        // the same day.
        const QTime start(7 + n % 12, (n % 2) * 30);
        kd::db::bindAndExec(insert,
                            {code6(n), QDate(2026, 3, 1 + n % 31).startOfDay(),
                             code6(1 + n % kEmployees), kd::serviceorders::timeValue(start),
                             kd::serviceorders::timeValue(start.addSecs(1800))});
    }
    work.commit();
}

void fillOrders(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    for (int i = 1; i <= 200; ++i)
        kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values (?, ?)"),
                     {code6(i), QStringLiteral("CLIENTE %1").arg(i)});
    for (int e = 1; e <= kEmployees; ++e)
        kd::db::exec(c, QStringLiteral("insert into c000008 (CODIGO, NOME) values (?, ?)"),
                     {code6(e), QStringLiteral("TECNICO %1").arg(e)});
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, "
                          "DETECTADO_CODTECNICO, TIPO, ATENDIMENTO, SITUACAO, ST, TOTAL) values "
                          "(?, ?, ?, ?, ?, 'INTERNA', 'AVULSO', ?, ?, ?)"));
    const QDate first(2025, 1, 1);
    for (int n = 1; n <= kOrders; ++n) {
        // Every third order is closed, 10,000 in all. The state's text and its number come from
        // this one flag, so they can't disagree within a row.
        const bool closed = n % 3 == 0;
        // n % 365 adds 0 to 364 days, so every date falls in 2025 and inside the report's filter:
        // n = 364 lands on 31 December, n = 365 is back on 1 January. Dividing by 7 first makes
        // the technician change more slowly than the attendant: orders 7 to 13 share technician
        // 000002.
        kd::db::bindAndExec(
            insert,
            {code6(n), first.addDays(n % 365).startOfDay(), code6(1 + n % 200),
             code6(1 + n % kEmployees), code6(1 + (n / 7) % kEmployees),
             closed ? QStringLiteral("FECHADA") : QStringLiteral("ABERTA - Executando Serviços"),
             closed ? 4 : 3, double(n % 997) + 0.5});
    }
    work.commit();
}

// Every item of every page, one line each, to compare the pages of two builds:
// KARDOMIR_DUMP_PAGES=<file> writes it after the last iteration.
void dumpPages(const kd::report::Report &rep)
{
    // With the variable unset, or a file that can't be opened, nothing is written and the
    // benchmark carries on.
    const QString path = qEnvironmentVariable("KARDOMIR_DUMP_PAGES");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    // 17 significant digits tell any two different doubles apart, so even the smallest shift of an
    // item shows when dumps are compared.
    const auto rect = [](const QRectF &r) {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(r.x(), 0, 'g', 17)
            .arg(r.y(), 0, 'g', 17)
            .arg(r.width(), 0, 'g', 17)
            .arg(r.height(), 0, 'g', 17);
    };
    for (const kd::report::PreparedPage &page : rep.pages()) {
        out << "page " << page.document << ' ' << page.number << ' ' << page.size.width() << 'x'
            << page.size.height() << '\n';
        for (const kd::report::PageItem &item : page.items) {
            // The text lines are joined with a backslash and an n as two characters, which keeps
            // the item on one output line. Of the image only its absence is written, so two
            // different pictures give the same dump.
            out << int(item.kind) << '|' << item.name << '|' << rect(item.rect) << '|'
                << item.lines.join(QStringLiteral("\\n")) << '|' << item.font.key() << '|'
                << item.color.name(QColor::HexArgb) << '|' << item.background.name(QColor::HexArgb)
                << '|' << int(item.align) << '|' << QString::number(item.lineHeight, 'g', 17)
                << '|' << QString::number(item.padding, 'g', 17) << '|' << item.clip << '|'
                << item.frame << '|' << QString::number(item.lineWidth, 'g', 17) << '|'
                << item.frameColor.name(QColor::HexArgb) << '|' << item.image.isNull() << '|'
                << item.keepAspect << '|' << item.bars.size();
            for (const QRectF &bar : item.bars)
                out << ' ' << rect(bar);
            out << '\n';
        }
    }
}

// Sorts the caller's vector in place and picks by index. 20 runs give entry 10 as the median and
// entry 19, the slowest, as the percentile; up to 100 runs the percentile is simply the maximum.
// With no runs no counter is set.
void report(benchmark::State &state, std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

// Grid, store and employee list are made once outside the loop, so from the second run on the grid
// being filled already holds the run before.
void BM_MonthViewOf3000Appointments(benchmark::State &state)
{
    kd::db::Connection &c = s_agenda->connection();
    kd::serviceorders::AgendaStore store(c, [](const QString &) { return QString(); });
    kd::serviceorders::PlannerGrid grid;
    QList<QPair<QString, QString>> employees;
    for (int e = 1; e <= kEmployees; ++e)
        employees.append({code6(e), QStringLiteral("FUNCIONARIO %1").arg(e)});
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The date must stay in March 2026, where fillAgenda puts its rows. The function is found
        // through the namespace of its arguments.
        const QList<int> none = fillMonthView(grid, store, QDate(2026, 3, 15), employees);
        benchmark::DoNotOptimize(none.size());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // 21 positions are expected, one more than the employees. Checking after the loop keeps it out
    // of the measured time.
    if (grid.positions() != kEmployees + 1)
        state.SkipWithError("not every employee had a column");
    report(state, times);
}
BENCHMARK(BM_MonthViewOf3000Appointments)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SyntheticOsReportOfAYear(benchmark::State &state)
{
    if (!s_server) {
        state.SkipWithError("the test Firebird server is not running");
        return;
    }
    kd::serviceorders::OsReportFilters filters;
    filters.inicio = QDate(2025, 1, 1);
    filters.fim = QDate(2025, 12, 31);
    kd::report::Report rep;
    // Loaded before the query is built, because the template decides which fields the statement
    // selects.
    if (!rep.loadByName(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel"),
                        QStringLiteral("f000051"))) {
        state.SkipWithError("no template");
        return;
    }
    // As the window does: only the fields the template reads.
    const kd::serviceorders::OsReportQuery query = kd::serviceorders::osReportQuery(
        kd::db::Dialect(s_server->connection()), kd::serviceorders::OsReportKind::Sintetica,
        filters, rep.reportTemplate().fieldsRead(QStringLiteral("fsos")));
    kd::report::RowSet header({QStringLiteral("LINHA1"), QStringLiteral("LINHA2")});
    header.appendRow(
        {QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO"), query.lines.value(2)});
    kd::report::RowSet issuer({QStringLiteral("NOME")});
    issuer.appendRow({QStringLiteral("LOJA MODELO")});
    // Both row sets are handed over by pointer, so they have to live through every prepare()
    // below.
    rep.setDataset(QStringLiteral("fxrelatorio"), &header);
    rep.setDataset(QStringLiteral("fxemitente"), &issuer);
    // source is built on *rows, so it is declared second and destroyed first; the resets in the
    // loop keep the same order.
    std::unique_ptr<kd::db::Dataset> rows;
    std::unique_ptr<kd::report::DatasetSource> source;
    std::vector<double> times;
    double selecting = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        // Started before the resets, so freeing the previous run's rows counts too, in both
        // select_ms and the total. The first run has nothing to free.
        timer.start();
        // The last run's rows go first, as a window's next run does.
        source.reset();
        rows.reset();
        rows = kd::serviceorders::openOsReport(s_server->connection(), query);
        source = std::make_unique<kd::report::DatasetSource>(*rows);
        // The timer is read here without a restart, so the figure pushed after prepare() includes
        // the select.
        selecting += timer.nsecsElapsed() / 1e6;
        rep.setDataset(QStringLiteral("fsos"), source.get());
        rep.prepare();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // All 30,000 orders must come back, which also shows that the filter's dates cover the whole
    // fill. Only the last run's rows are looked at.
    if (!rows || rows->recordCount() != kOrders)
        state.SkipWithError("the report did not hold every order");
    dumpPages(rep);
    state.counters["pages"] = rep.pageCount();
    // This is a mean over the runs, while median_ms is a median, so their difference gives the
    // layout time only roughly.
    state.counters["select_ms"] = times.empty() ? 0 : selecting / double(times.size());
    report(state, times);
}
BENCHMARK(BM_SyntheticOsReportOfAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    kd::os::settleLocalTimeZone(); // as the program does
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Stands before the server database is created and, being a local, goes after the resets at
    // the end.
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_agenda = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    fillAgenda(s_agenda->connection());
    QString reason;
    s_server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                       build);
    if (s_server)
        fillOrders(s_server->connection());
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(reason));
    // The options are parsed only now, so even a run filtered to one benchmark pays for both
    // fills.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As statics these would otherwise outlive main, and with it privateServer and app; they are
    // released while both still exist.
    s_server.reset();
    s_agenda.reset();
    return 0;
}
