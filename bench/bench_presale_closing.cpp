// The shop closing of a pre-sale from "F5 | Confirmar" to the commit: an exchange of 50 items
// (25 given back, 25 sold) paid in cash, with its entry and exit invoices, written in the one
// unit of work (cash row, sale row, 50 movements with their balance triggers, the claim, two
// invoices with their items and the counter), on the embedded database. Goal: 400 ms.
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "presale/presaleclosing.h"
#include "presale/presaledesk.h"
#include "presale/shopinvoice.h"
#include "sales/closing/salewriter.h"
#include "support/testdatabase.h"
#include "treasury/cash/currentregister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Measures one closing per run on a database that the benchmark function builds for itself, so
// main sets up nothing but Qt and the library. Each run first adds a fresh pre-sale and reads it
// back through the desk with the clocks stopped. The timed part then reads the branch, drafts the
// invoices, numbers them and hands everything to the sale writer, whose callback claims the
// pre-sale and writes the invoices inside the writer's own transaction. The callback must
// therefore be set before write() is called.
constexpr int kItems = 50;

QString sixDigits(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The register and branch rows are written with "update or insert", so the seeding works whether
// or not the database already holds them.
void prepareShop(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    kd::db::exec(
        c, QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                          "values ('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)"));
    kd::db::exec(
        c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'"));
    kd::db::exec(c, QStringLiteral("update or insert into c000004 (CODIGO, COD_EMP, "
                                   "CAMINHO_BANCO, FILIAL, NOTAFISCAL, ECF) values ('000001', "
                                   "'000001', 'X', 'LOJA', '57', 'S') matching (CODIGO)"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', "
                                   "'JOSE DA SILVA')"));
    // Exactly kItems products are made, because item i of each pre-sale names product i; more
    // items would point at products that don't exist.
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, CST, ALIQUOTA, "
                          "COMISSAO, INVERTE_PRECO_QTD) values (?, ?, 'UN', '060', 18, ?, 2)"));
    for (int i = 1; i <= kItems; ++i)
        kd::db::bindAndExec(product, {sixDigits(i), QStringLiteral("PRODUTO %1").arg(i), i % 10});
    work.commit();
}

// The header is stored with zero totals although its items add up to 250, so the benchmark sets
// the payment itself instead of taking it from the header.
void addPreSale(kd::db::Connection &c, int n)
{
    kd::db::Transaction work(c);
    const QString code = sixDigits(n);
    kd::db::exec(c,
                 QStringLiteral("insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                "SUBTOTAL, DESCONTO, TOTAL, MEIO_DINHEIRO, TIPO) values (?, "
                                "'2026-12-16 10:30', '000001', '000005', 0, 0, 0, 0, 1)"),
                 {code});
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("insert into c000075 (CODIGO, CODNOTA, NUMERONOTA, DATA, CODPRODUTO, "
                          "QTDE, UNITARIO, TOTAL, UNIDADE) values (?, ?, ?, '2026-12-16 10:30', "
                          "?, ?, 10, ?, 'UN')"));
    for (int i = 1; i <= kItems; ++i) {
        // Odd items are returns and even ones sales: item 1 gets -1 and a total of -10, item 2
        // gets 2 and a total of 20.
        const double qtde = i % 2 ? -1 : 2;
        // n * 100 + i keeps item codes unique while a pre-sale has fewer than 100 items: pre-sale
        // 1 uses 000101 to 000150, pre-sale 2 starts at 000201.
        kd::db::bindAndExec(item,
                            {sixDigits(n * 100 + i), code, code, sixDigits(i), qtde, qtde * 10});
    }
    work.commit();
}

// A database of the repetition's own: the next one numbers its pre-sales from 1 again.
kd::testing::TestDatabase freshShop()
{
    kd::testing::TestDatabase database = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); });
    prepareShop(database.connection());
    return database;
}

void BM_ShopExchangeClosingEmbedded(benchmark::State &state)
{
    // Declared first so that everything below that uses its connection is destroyed before it.
    kd::testing::TestDatabase database = freshShop();
    kd::db::Connection &connection = database.connection();
    kd::db::Dataset registers(connection, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    // The dataset is opened and put on the register seeded by prepareShop before CurrentRegister
    // is built from it.
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    const kd::cash::CurrentRegister current(connection, registers);
    kd::frame::Codifica codes(database.params());
    // Holds codes by reference and serves both the sale writer and the invoice writer, so their
    // numbers come from the same object.
    auto codifica = [&codes](const QString &counter) { return codes.codifica(counter); };
    kd::presale::PreSaleDesk desk(connection);

    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        addPreSale(connection, ++n);
        kd::presale::PreSaleClosingInput in;
        in.header = desk.header(sixDigits(n));
        in.items = desk.items(in.header);
        in.customer = kd::presale::readCustomer(connection, in.header.codcliente);
        // Drawn before the timer starts, so the cost of getting the sale's number is not in the
        // figures.
        in.saleCode = codes.codifica(QStringLiteral("000048"));
        in.cashRegister = current.code();
        in.businessDate = current.businessDate();
        in.time = QTime(12, 0);
        // 25 × −10 given back, 25 × 20 sold: 250 in cash.
        in.payments.subtotal = in.payments.total = in.payments.dinheiro = 250.0;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const kd::presale::ShopBranch branch = kd::presale::ShopBranch::read(connection);
        // The amounts and the time repeat in.payments and in.time by hand; a change to the one
        // needs the same change to the other.
        kd::presale::ShopSaleValues values{
            QDateTime(in.businessDate, in.time), in.header.codcliente, 250, 250, 0,
            QStringLiteral("12:00:00")};
        QList<kd::presale::ShopInvoice> drafts = kd::presale::shopInvoices(
            kd::presale::ShopInvoiceModel::Exchange, in.items, values, branch.regime);
        // A notafiscal of 57 proposes 000057 for the first draft and 000058 for the second. Text
        // that isn't a number converts to 0, and the proposals would start at 000000.
        qint64 proposal = branch.notafiscal.toLongLong();
        for (kd::presale::ShopInvoice &nf : drafts)
            nf.proposed = nf.typed = sixDigits(int(proposal++));
        // Made anew in each run, since its callback refers to this run's in and drafts, which end
        // with the iteration.
        kd::sales::SaleWriter writer(connection, current, codifica);
        writer.setInsideUnitOfWork([&](kd::db::Transaction &tx) {
            kd::presale::claimPreSale(connection, tx, in.header);
            // The invoice writer works on a copy, so drafts keeps the numbers as proposed. The
            // sale code passed along is the one shopDescriptor(in) also receives.
            QList<kd::presale::ShopInvoice> written = drafts;
            kd::presale::ShopInvoiceWriter(connection, codifica).write(written, in.saleCode);
        });
        writer.write(kd::presale::shopDescriptor(in));
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Sorted so that positions serve as percentiles: with 50 runs the median is entry 25 and the
    // 99th percentile entry 49, the slowest run.
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}
BENCHMARK(BM_ShopExchangeClosingEmbedded)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers need an application object, and this one outlives the database, which is
    // local to the benchmark function.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
