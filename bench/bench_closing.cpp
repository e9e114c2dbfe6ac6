// The sale closing from "Confirmar" to the commit: a sale of 50 lines paid in cash, by credit
// card in 3 parts and on the customer's account in 2 instalments, written by SaleWriter in
// its one unit of work (cash rows, receivables, sale row, card receivables, 50 movements with
// their balance triggers, the customer's date and the work lines going). On the embedded
// database, on a Firebird server of the bench's own (started through scripts/services in a
// scratch folder and stopped after) and on a MariaDB server of its own (the tests' private
// one). Goals: 250 ms embedded and 500 ms on the Firebird server (median and 99th percentile
// are reported); MariaDB has no goal of its own and stands beside the Firebird server's figure.
#include "benchmariadb.h"
#include "benchserver.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "sales/closing/salewriter.h"
#include "sales/counter/saleworktable.h"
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

// The payments in closeSales are written as literals for 50 lines at 10 each, so a change here
// must be carried over to the 500, 100, 200 and 200 there.
constexpr int kLines = 50;

// Owners at file scope so that the benchmark functions can reach them. s_server stays null when no
// Firebird server answers, and main releases all of them by hand before it returns.
std::unique_ptr<kd::testing::TestDatabase> s_embedded;
std::unique_ptr<kd::testing::ServerTestDatabase> s_server;
std::unique_ptr<kd::bench::PrivateMariaDb> s_mariaServer;
// Borrowed from s_mariaServer and null when there is no MariaDB connection; valid only as long as
// that owner lives.
kd::db::Connection *s_maria = nullptr;
// Sale codes go on across repetitions: a code used again is refused by the sales' key.
int s_lastSale = 0;

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Runs once on each database and puts in the rows the sales refer to by code: register 000001,
// customer 000001, card 000007 and products 000001 to 002000. The codes here and in closeSales
// must stay in step.
void prepare(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    // "update or insert ... matching (CODIGO)" takes over a register 000001 that is already there
    // instead of failing on its key. Its date is the day of the sales written below.
    kd::testing::execStatement(
        c,
        QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                       "values ('000001', 'CAIXA 1', ?, 1) matching (CODIGO)"),
        {QDate(2026, 12, 17).startOfDay()});
    // No where clause: every row of c000001 gets the two plans.
    kd::db::exec(
        c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME, CODREGIAO) "
                                   "values ('000001', 'JOSE DA SILVA', '000001')"));
    kd::db::exec(
        c,
        QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, "
                       "COMISSAO_CREDITO, REC_CREDITO) values ('000007', 'VISTACARD', 1, 3, 30)"));
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO, "
                          "INVERTE_PRECO_QTD) "
                          "values (?, ?, 'UN', 10, 0, 2)"));
    // Codes 000001 to 002000, the range that the modulo 2000 in closeSales draws from.
    for (int i = 1; i <= 2000; ++i)
        kd::db::bindAndExec(product, {code(i), QStringLiteral("PRODUTO %1").arg(i)});
    work.commit();
}

// The body shared by the three benchmarks. It needs the connection for the sale itself and the
// parameters for Codifica, which is built from them and not from the connection.
void closeSales(benchmark::State &state, kd::db::Connection &connection,
                const kd::db::ConnectionParams &params)
{
    kd::db::Dataset registers(connection, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    // CurrentRegister is built over this dataset, so it is placed on register 000001 before the
    // writer is made.
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    kd::frame::Codifica codes(params);
    kd::sales::SaleWorkTable table(connection, QStringLiteral("0001"));
    // The lambda holds codes by reference, so codes must be declared before the writer and outlive
    // it.
    kd::sales::SaleWriter writer(
        connection, kd::cash::CurrentRegister(connection, registers),
        [&codes](const QString &counter) { return codes.codifica(counter); });
    // The hook receives the writer's own transaction, so the work lines are discarded in the same
    // unit of work as the sale.
    writer.setInsideUnitOfWork([&table](kd::db::Transaction &tx) { table.discardClosed(tx); });

    // The library reports a mean over the iterations, so each closing's time is kept here to give
    // the median and the 99th percentile.
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // Counted on and never reset, also from one database to the next: after 100 embedded
        // closings the next benchmark starts at sale 101.
        const int sale = ++s_lastSale;
        table.openSale();
        kd::sales::SaleDescriptor d;
        d.header.saleCode = code(sale);
        d.header.saleDate = QDate(2026, 12, 17);
        d.header.moment = QDateTime(d.header.saleDate, QTime(12, 0));
        d.header.customer = QStringLiteral("000001");
        d.header.customerName = QStringLiteral("JOSE DA SILVA");
        d.header.seller = QStringLiteral("000005");
        d.header.saleCash = QStringLiteral("000001");
        for (int i = 0; i < kLines; ++i) {
            kd::sales::WorkLine line;
            // Spreads the lines over the products: sale 1 takes 000038, 000079, 000120 and so on.
            // As 41 shares no factor with 2000, the 50 lines of one sale are 50 different
            // products.
            line.codproduto = code(1 + (sale * 37 + i * 41) % 2000);
            line.produto = QStringLiteral("PRODUTO");
            line.numeracao = QStringLiteral("UN");
            line.qtde = 1;
            line.unitario = line.total = 10;
            line.piscofins = QStringLiteral("S");
            kd::sales::SaleLine item;
            // Assigns only the WorkLine part of the item, from the line that addLine returns and
            // not the one passed in; the members SaleLine adds keep their initial values.
            static_cast<kd::sales::WorkLine &>(item) = table.addLine(line);
            d.items << item;
        }
        // 50 lines of 10 make 500, and the three ways of paying add up to it: 100 + 200 + 200.
        d.payments.subtotal = d.payments.total = 500.0;
        d.payments.dinheiro = 100.0;
        d.payments.cartaocred = 200.0;
        d.payments.crediario = 200.0;
        d.registerCards = true;
        d.credit = {QStringLiteral("000007"), 3};
        // Two instalments of 100 cover the 200 on account, due 30 and 60 days after the sale.
        // Their documents are the sale code with a suffix, such as "000001/1".
        d.instalments = {{1, QDate(2027, 1, 16), 100, d.header.saleCode + QStringLiteral("/1"),
                          QStringLiteral("CARTEIRA")},
                         {2, QDate(2027, 2, 15), 100, d.header.saleCode + QStringLiteral("/2"),
                          QStringLiteral("CARTEIRA")}};
        d.downPaymentKind = QStringLiteral("CARTEIRA");
        // Everything up to here, the work lines included, is preparation; only the write that
        // follows is measured.
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        writer.write(d);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With no samples, size() - 1 would wrap round to a huge index, so the counters are left out.
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        // The indexes rely on the sort above. With 100 samples the median is times[50] and the
        // 99th percentile times[99], the slowest closing.
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_ClosingEmbedded(benchmark::State &state)
{
    closeSales(state, s_embedded->connection(), s_embedded->params());
}
// A fixed count, so every database gives the same number of samples for its percentiles.
BENCHMARK(BM_ClosingEmbedded)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ClosingOnTheServer(benchmark::State &state)
{
    // SkipWithError only marks the run as failed; the return is what keeps the null pointer from
    // being used below.
    if (!s_server) {
        state.SkipWithError("the test Firebird server is not running");
        return;
    }
    closeSales(state, s_server->connection(), s_server->params());
}
BENCHMARK(BM_ClosingOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ClosingOnMariaDb(benchmark::State &state)
{
    // As with the Firebird server, a missing MariaDB skips this benchmark and leaves the others to
    // run.
    if (!s_maria) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    closeSales(state, *s_maria, s_maria->params());
}
BENCHMARK(BM_ClosingOnMariaDb)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Made before ServerTestDatabase::create looks for a server. As a local of main it is
    // destroyed only after the resets at the end, so the databases go before it does.
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_embedded = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_embedded->connection());
    QString reason;
    // A null result is not fatal: the reason goes to stderr and the embedded benchmark still runs.
    s_server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                       build);
    if (s_server)
        prepare(s_server->connection());
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(reason));
    s_mariaServer = std::make_unique<kd::bench::PrivateMariaDb>(build);
    s_maria = s_mariaServer->connection();
    if (s_maria) {
        prepare(*s_maria);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The borrowed pointer is cleared before its owner goes. Left to static destruction, the
    // databases would close after main's QCoreApplication and privateServer were already gone.
    s_maria = nullptr;
    s_mariaServer.reset();
    s_server.reset();
    s_embedded.reset();
    return 0;
}
