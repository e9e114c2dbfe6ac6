// The pre-sale list and closing. The poll: the timer's read of 5,000 pending pre-sales, one of
// them changed by the front end since the last tick, into the list and the current one found
// by its number (goal 50 ms); the whole read the list makes on opening and after each closing,
// on the embedded database and on the bench's Firebird server (goal 50 ms each), and on the
// embedded database with a customer per pre-sale; on a MariaDB server of the bench's own
// beside them, without a goal. On the server most of the whole read is the server handing
// out 5,000 rows one fetch at a time (about 2 us a row before any column); an order by made
// it sort every column of every row, so the desk puts the codes in order itself. The closing from "Confirmar" to the
// commit: a pre-sale of 50 items paid in cash, written by the one sale writer with its claim
// (cash row, sale row, 50 movements with their balance triggers, the products' dates, the
// header deleted), on the embedded database (goal 250 ms) and on a Firebird server of the
// bench's own (goal 500 ms).
#include "benchmariadb.h"
#include "benchserver.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "presale/presaleclosing.h"
#include "presale/presaledesk.h"
#include "presale/presalemodels.h"
#include "sales/closing/salewriter.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 50;
constexpr int kPending = 5000;
const QDateTime kDay(QDate(2026, 12, 16), QTime(10, 30));

std::unique_ptr<kd::testing::TestDatabase> s_embedded, s_list, s_customers;
std::unique_ptr<kd::testing::ServerTestDatabase> s_server, s_serverList;
std::unique_ptr<kd::bench::PrivateMariaDb> s_mariaServer;
kd::db::Connection *s_mariaList = nullptr;

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void prepare(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    kd::db::exec(c, QStringLiteral("delete from c000045 where CODIGO = '000001'"));
    kd::db::exec(c, QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                                   "values ('000001', 'CAIXA 1', '2026-12-17', 1)"));
    kd::db::exec(
        c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME) "
                                   "values ('000001', 'JOSE DA SILVA')"));
    for (int i = 1; i <= 2000; ++i)
        kd::testing::product(code(i), QStringLiteral("PRODUTO %1").arg(i))
            .set(QStringLiteral("PRECOVENDA"), 10.0)
            .set(QStringLiteral("CST"), QStringLiteral("060"))
            .set(QStringLiteral("ALIQUOTA"), 18.0)
            .insert(c);
    work.commit();
}

void addPreSale(kd::db::Connection &c, int n, int items)
{
    kd::db::Transaction work(c);
    kd::db::exec(c,
                 QStringLiteral("insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                "SUBTOTAL, TOTAL, MEIO_DINHEIRO, TIPO) values (?, ?, '000001', "
                                "'000005', ?, ?, ?, 1)"),
                 {code(n), kDay, 10.0 * items, 10.0 * items, 10.0 * items});
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("insert into c000075 (CODIGO, CODNOTA, NUMERONOTA, DATA, CODPRODUTO, "
                          "QTDE, UNITARIO, TOTAL, UNIDADE) values (?, ?, ?, ?, ?, 1, 10, 10, "
                          "'UN')"));
    for (int i = 0; i < items; ++i)
        kd::db::bindAndExec(
            item, {QStringLiteral("%1").arg(n * 100 + i, 6, 10, QLatin1Char('0')).right(6),
                   code(n), code(n), kDay, code(1 + (n * 37 + i * 41) % 2000)});
    work.commit();
}

void report(benchmark::State &state, std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_PollOf5000PreSales(benchmark::State &state)
{
    kd::presale::PreSaleDesk desk(s_list->connection());
    kd::presale::PreSaleListModel model;
    model.setRows(desk.pending());
    std::vector<double> times;
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kd::db::exec(s_list->connection(),
                     QStringLiteral("update c000074 set OBS = 'ALTERADA' where CODIGO = ?"),
                     {code(1 + (changed++ * 97) % kPending)});
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        model.setRows(desk.poll());
        const int row = kd::presale::PreSaleDesk::rowOf(model.rows(), code(4321));
        benchmark::DoNotOptimize(row);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_PollOf5000PreSales)->Unit(benchmark::kMillisecond)->Iterations(50);

void wholeRead(benchmark::State &state, kd::db::Connection &connection)
{
    kd::presale::PreSaleDesk desk(connection);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(desk.pending());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}

void BM_WholeReadOf5000PreSales(benchmark::State &state)
{
    wholeRead(state, s_list->connection());
}
BENCHMARK(BM_WholeReadOf5000PreSales)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same list, each pre-sale of a customer of its own: every name is read (no goal; the
// list reads names once per code, which here saves nothing).
void BM_WholeReadOf5000PreSalesOf5000Customers(benchmark::State &state)
{
    wholeRead(state, s_customers->connection());
}
BENCHMARK(BM_WholeReadOf5000PreSalesOf5000Customers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_WholeReadOf5000PreSalesOnTheServer(benchmark::State &state)
{
    if (!s_serverList) {
        state.SkipWithError("the test Firebird server is not running");
        return;
    }
    wholeRead(state, s_serverList->connection());
}
BENCHMARK(BM_WholeReadOf5000PreSalesOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(20);

// No goal of its own: the figure beside Firebird's (the desk reads through the joined query).
void BM_WholeReadOf5000PreSalesOnMariaDb(benchmark::State &state)
{
    if (!s_mariaList) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    wholeRead(state, *s_mariaList);
}
BENCHMARK(BM_WholeReadOf5000PreSalesOnMariaDb)->Unit(benchmark::kMillisecond)->Iterations(20);

void closePreSales(benchmark::State &state, kd::db::Connection &connection,
                   const kd::db::ConnectionParams &params)
{
    kd::db::Dataset registers(connection, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    const kd::cash::CurrentRegister current(connection, registers);
    kd::frame::Codifica codes(params);
    kd::presale::PreSaleDesk desk(connection);
    kd::sales::SaleWriter writer(
        connection, current, [&codes](const QString &counter) { return codes.codifica(counter); });
    std::vector<double> times;
    static int n = 0; // pre-sale numbers stay unique across repetitions
    for (auto _ : state) {
        state.PauseTiming();
        addPreSale(connection, ++n, kItems);
        kd::presale::PreSaleClosingInput in;
        in.header = desk.header(code(n));
        in.items = desk.items(in.header);
        in.customer = kd::presale::readCustomer(connection, in.header.codcliente);
        in.cashRegister = current.code();
        in.businessDate = current.businessDate();
        in.time = QTime(12, 0);
        in.payments.subtotal = in.payments.total = in.payments.dinheiro = in.header.total;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        in.saleCode = codes.codifica(QStringLiteral("000048"));
        const kd::presale::PreSaleHeader header = in.header;
        writer.setInsideUnitOfWork(
            [&](kd::db::Transaction &tx) { kd::presale::claimPreSale(connection, tx, header); });
        writer.write(kd::presale::preSaleDescriptor(in));
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}

void BM_ClosingEmbedded(benchmark::State &state)
{
    closePreSales(state, s_embedded->connection(), s_embedded->params());
}
BENCHMARK(BM_ClosingEmbedded)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ClosingOnTheServer(benchmark::State &state)
{
    if (!s_server) {
        state.SkipWithError("the test Firebird server is not running");
        return;
    }
    closePreSales(state, s_server->connection(), s_server->params());
}
BENCHMARK(BM_ClosingOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_embedded = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_embedded->connection());
    s_list = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_list->connection());
    for (int n = 1; n <= kPending; ++n)
        addPreSale(s_list->connection(), n, 0);
    s_customers = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_customers->connection());
    kd::db::exec(s_customers->connection(),
                 QStringLiteral("execute block as declare k integer = 1; begin "
                                "while (k <= 5000) do begin "
                                "insert into c000007 (CODIGO, NOME) values "
                                "(lpad(:k + 1000, 6, '0'), 'CLIENTE ' || :k); "
                                "insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                "SUBTOTAL, TOTAL, MEIO_DINHEIRO, TIPO) values (lpad(:k, 6, '0'), "
                                "timestamp '2026-12-16 10:30:00', lpad(:k + 1000, 6, '0'), "
                                "'000005', 0, 0, 0, 1); k = k + 1; end end"));
    QString reason;
    s_server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                       build);
    if (s_server)
        prepare(s_server->connection());
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(reason));
    // The list on the server apart: the closings number their pre-sales from 1.
    s_serverList = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                           build);
    if (s_serverList) {
        prepare(s_serverList->connection());
        for (int n = 1; n <= kPending; ++n)
            addPreSale(s_serverList->connection(), n, 0);
    }

    s_mariaServer = std::make_unique<kd::bench::PrivateMariaDb>(build);
    s_mariaList = s_mariaServer->connection();
    if (s_mariaList) {
        prepare(*s_mariaList);
        for (int n = 1; n <= kPending; ++n)
            addPreSale(*s_mariaList, n, 0);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_mariaList = nullptr;
    s_mariaServer.reset();
    s_serverList.reset();
    s_server.reset();
    s_customers.reset();
    s_list.reset();
    s_embedded.reset();
    return 0;
}
