// Billing a saved quote of 100 items, from the call to the commit (and the invoice lines
// after it), through each road on the embedded database: the sale, the sale with its invoice,
// the NF-e invoice, the return invoice and the fiscal-coupon sale (goal 300 ms each).
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "quotes/billing/quotebilling.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// addQuote keeps only the last three digits of an item's number, so 999 is the most this can be:
// item 1000 would be stored as "000".
constexpr int kItems = 100;

// Made in main once the application object exists and released there before that object goes;
// every road bills on this one database.
std::unique_ptr<kd::testing::TestDatabase> s_db;

// Pads to six digits, so 42 gives "000042". A number of seven digits or more comes out whole, not
// cut.
QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Writes what the roads share: the cash register, the settings, the store, the customer and the
// products. The first rows use "matching", which replaces a row of the same code left by the
// template, while the customer and the products are plain inserts, so it runs once on a fresh
// database.
void prepare(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    // This is the register that bill() looks up by the code 000001.
    kd::db::exec(
        c, QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                          "values ('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)"));
    // There is no "where", so the settings change on every row of the table.
    kd::db::exec(c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', "
                                   "PLANO_VENDA_AP = '1.02', CADASTRO_PRODUTO = 'NORMAL'"));
    kd::db::exec(c, QStringLiteral("update or insert into c000004 (CODIGO, COD_EMP, "
                                   "CAMINHO_BANCO, FILIAL, UF, NOTAFISCAL, CONHECIMENTO) values "
                                   "('000001', 1, 'local', 'LOJA', 'SP', '1', 1) matching "
                                   "(CODIGO)"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME, UF) "
                                   "values ('000001', 'JOSE DA SILVA', 'SP')"));
    // Codes 000001 to 002000 cover exactly the range addQuote draws from with its "% 2000"; change
    // the two together. The price of 10 is also the unit price on the quotes.
    for (int i = 1; i <= 2000; ++i)
        kd::testing::product(code(i), QStringLiteral("PRODUTO %1").arg(i))
            .set(QStringLiteral("PRECOVENDA"), 10.0)
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("ALIQUOTA"), 18.0)
            .set(QStringLiteral("PISCOFINS"), QStringLiteral("S"))
            .insert(c);
    work.commit();
}

// A quote of kItems items of 10,00, 50,00 off, paid half in cash, half in store credit.
void addQuote(kd::db::Connection &c, int n)
{
    kd::db::Transaction work(c);
    // With 100 items the subtotal is 1000 and the total 950, which makes each of the two
    // instalments 475. The 50 is written again as DESCONTO in the insert below and has to follow
    // any change here.
    const double subtotal = 10.0 * kItems, total = subtotal - 50.0;
    kd::db::exec(c,
                 QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                "SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, GERA_NF) values (?, "
                                "'2026-12-16', '000001', '000005', ?, 50, 0, ?, 0)"),
                 {code(n), subtotal, total});
    // Prepared once and run for each item, so only the quote, the item number and the product are
    // bound anew.
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, "
                          "UNIDADE, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL, CST, ALIQUOTA, "
                          "TIPO) values (?, ?, ?, 'PRODUTO', 'UN', 1, 10, 0, 0, 10, '000', 18, "
                          "0)"));
    // Quote 1 takes products 000038, 000079, 000120 and so on. As 41 shares no factor with 2000,
    // no product comes twice in a quote of up to 2000 items, and the 37 makes each quote start
    // elsewhere.
    for (int i = 0; i < kItems; ++i)
        kd::db::bindAndExec(item,
                            {code(n), code(i + 1).right(3), code(1 + (n * 37 + i * 41) % 2000)});
    kd::db::exec(c,
                 QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, DOCUMENTO, "
                                "TIPO, VENCIMENTO) values (?, 1, ?, '1', 'DINHEIRO', "
                                "'2026-12-16')"),
                 {code(n), total / 2});
    kd::db::exec(c,
                 QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, DOCUMENTO, "
                                "TIPO, VENCIMENTO) values (?, 2, ?, '2', 'CARTEIRA', "
                                "'2027-01-16')"),
                 {code(n), total / 2});
    work.commit();
}

// Coupon is the final "else" of the choice in bill(), so a value added here without its own branch
// there would be billed as a coupon sale.
enum class Road { Sale, SaleInvoice, Nfe, Return, Coupon };

// Writes a fresh quote per iteration with the clocks stopped, bills it through the chosen road,
// and reports the median and the 99th percentile of its own timings beside the library's mean.
void bill(benchmark::State &state, Road road)
{
    kd::db::Connection &connection = s_db->connection();
    // Opened and placed on its register once, outside the timed loop. The context keeps only
    // pointers and references to this dataset, the connection and the code generator, so all of
    // them must outlive it.
    kd::db::Dataset registers(connection, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    kd::frame::Codifica codes(s_db->params());
    kd::quotes::billing::BillingContext context;
    context.connection = &connection;
    context.registers = &registers;
    context.codes = [&codes](const QString &counter) { return codes.codifica(counter); };
    // Grants every authentication at once, so that no answer from a person enters the timing.
    context.autenticaCaixa = [](const QString &, int) { return true; };
    // A fixed moment, two days after the quote's date and before its second instalment falls due,
    // keeps the dates alike from run to run.
    context.clock = [] { return QDateTime(QDate(2026, 12, 18), QTime(15, 0)); };
    std::vector<double> times;
    static int n = 0; // quote numbers stay unique across roads and repetitions
    for (auto _ : state) {
        // Each quote is billed once, so every iteration needs a new one, and writing its 100 items
        // must not count.
        state.PauseTiming();
        addQuote(connection, ++n);
        const QString quote = code(n);
        state.ResumeTiming();

        // The library's clock gives a total over the iterations; this one gives the single
        // durations that the percentiles need.
        QElapsedTimer timer;
        timer.start();
        using namespace kd::quotes::billing;
        // The billing object is built inside the timed span, so its construction counts too. The
        // return invoice alone takes two more arguments, left empty here.
        const BillingOutcome outcome = road == Road::Sale ? QuoteSale(context).bill(quote)
                                       : road == Road::SaleInvoice
                                           ? QuoteSaleWithInvoice(context).bill(quote)
                                       : road == Road::Nfe ? QuoteNfeInvoice(context).bill(quote)
                                       : road == Road::Return
                                           ? QuoteReturnInvoice(context).bill(quote, {}, {})
                                           : QuoteCouponSale(context).bill(quote);
        times.push_back(timer.nsecsElapsed() / 1e6);
        // A refusal stops this road at once with its text, and no percentiles are reported for it.
        if (!outcome.billed) {
            state.SkipWithError(outcome.refusal ? qPrintable(outcome.refusal->text) : "refused");
            return;
        }
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        // With 30 timings the median is at index 15, the 16th shortest, and the 99th percentile at
        // 30 * 99 / 100 = 29, which is the longest one.
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_QuoteSale(benchmark::State &state)
{
    bill(state, Road::Sale);
}
void BM_QuoteSaleWithInvoice(benchmark::State &state)
{
    bill(state, Road::SaleInvoice);
}
void BM_QuoteNfeInvoice(benchmark::State &state)
{
    bill(state, Road::Nfe);
}
void BM_QuoteReturnInvoice(benchmark::State &state)
{
    bill(state, Road::Return);
}
void BM_QuoteCouponSale(benchmark::State &state)
{
    bill(state, Road::Coupon);
}
// The fixed count bounds how far the shared database grows: one pass over the five roads adds 150
// quotes. Later roads run with the sales of the earlier ones already stored.
BENCHMARK(BM_QuoteSale)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_QuoteSaleWithInvoice)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_QuoteNfeInvoice)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_QuoteReturnInvoice)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_QuoteCouponSale)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application object comes first, because Qt loads its SQL drivers as plugins.
    s_db = std::make_unique<kd::testing::TestDatabase>(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    prepare(s_db->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the database would close only after the application object was
    // gone.
    s_db.reset();
    return 0;
}
