// The receivables window's "Abertas" for every customer over 100,000 open instalments of
// 20,000 customers: the query to the in-memory copy with its figures and totals (target under
// 2 s embedded, the list read and shown in the window's grid), and one mark toggled (target
// under 5 ms). The list alone also runs on a Firebird server and on a MariaDB server of the
// bench's own, side by side (no goal of their own).
#include "benchmariadb.h"
#include "benchserver.h"
#include "platform/os/system.h"
#include "receivables/receivableslist.h"
#include "receivables/tfrmcontasreceber.h"

#include "frame/datamodule.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Due dates are laid around this day and the lists are loaded as of it, so the share of overdue
// instalments does not change with the day of the run.
const QDate kToday(2026, 6, 15);
// Both point to objects that main owns and sets up before the benchmarks run.
kd::db::Connection *s_connection = nullptr;
kd::frame::Tfrmmodulo *s_modulo = nullptr;

QString six(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char(u'0'));
}

// Runs on the embedded database and on either server that is present, so it keeps to plain INSERTs
// that all three accept. Equal rows everywhere make the timings comparable.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME) VALUES (?, ?)"));
    for (int i = 1; i <= 20000; ++i)
        kd::db::bindAndExec(customer, {six(i), QStringLiteral("CLIENTE %1").arg(i)});
    QSqlQuery instalment = kd::db::prepare(
        c, QStringLiteral(
               "INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, "
               "DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, "
               "TIPO, SITUACAO, FILTRO) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 'CARTEIRA', 1, 0)"));
    // Five instalments make a sale, but the customer follows the row, not the sale, which gives
    // each of the 20,000 customers exactly five. Row 12345 becomes "002470/01" of customer 012346,
    // due 145 days after kToday on 7 November 2026, with a value of 50 + 26 = 76.
    for (int i = 0; i < 100000; ++i) {
        const QString sale = six(i / 5 + 1);
        // The zero is literal, which holds while a sale has no more than nine instalments.
        const QString code = sale + QStringLiteral("/0%1").arg(i % 5 + 1);
        // Days run from -200 to 199, so half of the rows are overdue on kToday and half are not.
        const QDate due = kToday.addDays(i % 400 - 200);
        const double value = 50 + i % 97;
        // The value goes in twice, as original and as current amount, in keeping with the 0 paid;
        // the code serves as the document number as well.
        kd::db::bindAndExec(instalment,
                            {code, sale, six(i % 20000 + 1), due.addDays(-30).startOfDay(),
                             due.startOfDay(), value, value, code});
    }
    unitOfWork.commit();
}

// Sets only the situation and the date field; with no customer and no dates given, the rest stays
// at the filter's defaults.
kd::receivables::ListFilter everyOpen()
{
    kd::receivables::ListFilter filter;
    filter.situation = kd::receivables::SituationFilter::Abertas;
    filter.dateField = kd::receivables::DateField::DataVencimento;
    return filter;
}

// The body shared by the three engines. The interest settings are read once outside the loop,
// while the list is new in each iteration, so no load can reuse rows of the one before. The "rows"
// counter lets a reader check that the engines listed the same amount.
void openInstalments(benchmark::State &state, kd::db::Connection &connection)
{
    const kd::receivables::InterestSettings settings = kd::receivables::readInterestSettings(
        connection);
    for (auto _ : state) {
        kd::receivables::ReceivablesList list(connection);
        list.load(everyOpen(), settings, kToday);
        benchmark::DoNotOptimize(list.totals());
        state.counters["rows"] = list.rows().size();
    }
}
void BM_OpenInstalmentsOfEveryCustomer(benchmark::State &state)
{
    openInstalments(state, *s_connection);
}
BENCHMARK(BM_OpenInstalmentsOfEveryCustomer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filled in by main when the servers can be had. s_maria belongs to s_mariaServer and must not be
// used after it is released.
std::unique_ptr<kd::testing::ServerTestDatabase> s_server;
std::unique_ptr<kd::bench::PrivateMariaDb> s_mariaServer;
kd::db::Connection *s_maria = nullptr;

void BM_OpenInstalmentsOnTheServer(benchmark::State &state)
{
    // Benchmarks are registered before main runs, when nobody knows yet whether a server will
    // start, so the check is made here and a missing one only skips this figure.
    if (!s_server) {
        state.SkipWithError("the bench's Firebird server is not running");
        return;
    }
    openInstalments(state, s_server->connection());
}
// Wall-clock time is what counts: the server works in another process, whose processor time would
// not appear in this one's.
BENCHMARK(BM_OpenInstalmentsOnTheServer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenInstalmentsOnMariaDb(benchmark::State &state)
{
    if (!s_maria) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    openInstalments(state, *s_maria);
}
BENCHMARK(BM_OpenInstalmentsOnMariaDb)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list through the window: "*" in the customer field, "Abertas" by due date, the
// grid filled.
void BM_OpenInstalmentsShownInTheGrid(benchmark::State &state)
{
    // Every access question is answered "SIM", and the window is given the same day that fill()
    // laid the due dates around.
    kd::receivables::ReceivablesServices services;
    services.acesso = [](const QString &) { return QStringLiteral("SIM"); };
    services.today = [] { return kToday; };
    kd::receivables::Tfrmcontasreceber window(*s_modulo, services);
    window.show();
    // Handles the events of the first showing before the loop, so that they stay out of the
    // figures.
    QApplication::processEvents();
    // The widgets are found by object name, so a rename in the window must be repeated here.
    auto *grid = window.findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    for (auto _ : state) {
        window.findChild<QLineEdit *>(QStringLiteral("edit1"))->setText(QStringLiteral("*"));
        window.findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(0);
        window.findChild<QComboBox *>(QStringLiteral("cbb_dataFiltro"))->setCurrentIndex(1);
        window.filtrar();
        // Lets the grid handle its pending events, painting among them, within the measured time.
        QApplication::processEvents();
        state.counters["rows"] = grid->model()->rowCount();
    }
}
BENCHMARK(BM_OpenInstalmentsShownInTheGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list is loaded once before the loop; each iteration toggles one row and reads the
// selection's figure.
void BM_ToggleAMark(benchmark::State &state)
{
    kd::receivables::ReceivablesList list(*s_connection);
    list.load(everyOpen(), kd::receivables::readInterestSettings(*s_connection), kToday);
    int i = 0;
    for (auto _ : state) {
        list.toggle(i);
        // The step shares no factor with 100,000, so every row is marked once before any is
        // toggled back: 0, 7919, 15838 and on to 95028, then 2947. The list must not be empty, as
        // its size is the divisor.
        i = (i + 7919) % int(list.rows().size());
        benchmark::DoNotOptimize(list.rselecao());
    }
}
BENCHMARK(BM_ToggleAMark)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    kd::os::settleLocalTimeZone(); // as the program does
    // A platform already chosen in the environment is kept, so the window can also be run on a
    // real screen. This must precede QApplication, which reads the value.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    // The backend is set by address, so the dialogs stand before any window is made and last until
    // main ends.
    kd::dialogs::setBackend(&dialogs);
    // Declared ahead of the server database and destroyed after it is released below.
    kd::bench::PrivateServer privateServer;
    // One schema builder serves the three engines, so they differ in the engine and not in the
    // tables.
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    s_connection = &database->connection();
    fill(*s_connection);
    QString reason;
    s_server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                       build);
    // Without a server the bench goes on, and the reason is printed once here.
    if (s_server)
        fill(s_server->connection());
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(reason));
    s_mariaServer = std::make_unique<kd::bench::PrivateMariaDb>(build);
    s_maria = s_mariaServer->connection();
    if (s_maria) {
        fill(*s_maria);
    }
    auto modulo = std::make_unique<kd::frame::Tfrmmodulo>();
    // The window works over a connection of its own to the same database, opened after fill() has
    // committed its rows.
    modulo->Conexao.open(database->params());
    modulo->numero_terminal = QStringLiteral("0001");
    s_modulo = modulo.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The module goes before the database it is connected to, and the servers' holders before the
    // application object, which static destruction would not ensure.
    modulo.reset();
    s_maria = nullptr;
    s_mariaServer.reset();
    s_server.reset();
    return 0;
}
