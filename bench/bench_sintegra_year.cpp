// The whole Sintegra generation of a year on the embedded engine, fills included: 12,000
// outgoing invoices of five items, 2,400 purchases of ten, 730 Z reductions on two fiscal
// printers with 100,000 coupon items and 3,000 products. Target: within 60 s. Beside it, the
// plain read of the tables the run reads, every row and column once: the run's floor.
#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/sintegrabuilders.h"
#include "fiscalfiles/sintegra/sintegrafixture.h"
#include "fiscalfiles/sintegra/sintegrarun.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/catalogue_template.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace kd::fiscalfiles::sintegra;

// Holds the one database that both benchmarks read; main fills it with the year before they run.
std::optional<kd::testing::TestDatabase> s_year;

// Six digits with leading zeros, as in 7 to "000007". Products, invoices and coupon numbers all
// take their codes from here, so references between the tables match as text.
QString code6(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Builds the whole year by arithmetic on the loop counters, without random values, so two runs
// measure the same data. The links between the tables rest on these formulas, and a changed count
// or range has to be followed through the later loops.
void insertYear(kd::db::Connection &c)
{
    kd::fiscalfiles::sintegra::testing::insertShop(c);
    kd::fiscalfiles::sintegra::testing::insertParties(c);
    // There is no WHERE clause, so the three flags are set on every row of the table. It runs
    // before the benchmark reads its company.
    kd::db::exec(c, "UPDATE C000004 SET CONTRIBUINTE_IPI = 'S', SUBSTITUTO_TRIBUTARIO = 'S', "
                    "ECF = 'S'");
    kd::db::Transaction t(c);
    // Starts at 4: products "000001" to "000003" are not inserted by this loop, though the items
    // below use them too.
    for (int p = 4; p <= 3000; ++p)
        kd::testing::product(code6(p), QStringLiteral("PRODUTO %1").arg(p)).insert(c);
    QSqlQuery invoice = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000061 (CODIGO, NUMERO, DATA, CODFILIAL, CODCLIENTE, "
                          "MODELO_NF, SERIE_NF, SITUACAO, MOVIMENTO, INDPRES, TOTAL_NOTA, "
                          "VALOR_PRODUTOS, FRETE) VALUES (?, ?, ?, '000001', '000001', '55', "
                          "'1', 1, 'S', 1, ?, ?, ?)"));
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, "
                          "SUBTOTAL, TOTAL, DESCONTO, CFOP, CST, ICMS, BASE_CALCULO, VALOR_ICMS) "
                          "VALUES (?, ?, ?, ?, 1, ?, ?, 0, ?, '000', 18, ?, ?)"));
    // n * 5 + i runs through consecutive numbers from one invoice to the next, so the 60,000 items
    // walk the catalogue in order and use each of the 3,000 products 20 times. Invoice 1 starts at
    // product "000007".
    for (int n = 1; n <= 12000; ++n) {
        const QString code = code6(n);
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        kd::db::bindAndExec(invoice, {code, code, day, 510.0, 500.0, 10.0});
        for (int i = 1; i <= 5; ++i)
            kd::db::bindAndExec(item, {QStringLiteral("%1%2").arg(code).arg(i), code, i,
                                       code6(1 + (n * 5 + i) % 3000), 100.0, 100.0,
                                       i % 2 ? "5102" : "6102", 100.0, 18.0});
    }
    QSqlQuery purchase = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, "
                          "MODELO, SERIE, CFOP, DATA_EMISSAO, DATA_LANCAMENTO, TRANSP_FRETE, "
                          "ITEM_FRETE_VALOR) VALUES (?, ?, '000001', '000001', '55', '1', "
                          "'1102', ?, ?, '1', 25)"));
    QSqlQuery purchaseItem = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, PRODUTO, "
                          "QTDE, SUBTOTAL, TOTAL, DESCONTO, CFOP, CST, ICMS_ALIQUOTA, ICMS_BASE, "
                          "ICMS_VALOR, FRETE) VALUES (?, ?, ?, ?, 'PRODUTO COMPRADO', 1, "
                          "50, 50, 0, '1102', '000', 12, 50, 6, 1)"));
    // The ten items of a purchase are neighbouring products, and the next purchase starts one
    // product further on. Purchase 1 takes "000003" to "000012", and the last one ends at
    // "002411".
    for (int n = 1; n <= 2400; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        kd::db::bindAndExec(purchase, {code, code, day, day});
        for (int i = 1; i <= 10; ++i)
            kd::db::bindAndExec(
                purchaseItem,
                {code.right(7) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), code,
                 QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), code6(1 + (n + i) % 3000)});
    }
    // One row for each printer and day. The fixed amounts sit in the statement, and only the keys,
    // the date, the printer and the counters are bound.
    QSqlQuery z = kd::db::prepare(
        c, QStringLiteral("INSERT INTO SINTEGRA_REG60 (ID, COD_SINTEGRA_R60, DATA_EMISSAO, "
                          "NRO_SERIE_EQP, NRO_ORDEM_EQP, MODELO_DOC, NRO_CONTADOR_INICIO, "
                          "NRO_CONTADOR_FIM, NRO_CONTADOR_Z, CONTADOR_REINICIO, "
                          "VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, BRANCOS, CANCELAMENTO, "
                          "DESCONTO, ISSQN, SUBSTITUICAO_TRIBUTARIA, ISENTO, NAO_INCIDENCIA, "
                          "ALIQUOTA01, BASE01, ALIQUOTA02, BASE02) VALUES (?, ?, ?, ?, ?, '2D', "
                          "?, ?, ?, 1, 1000, 50000, '', 5, 2, 0, 30, 20, 10, 17, 300, 7, 100)"));
    QSqlQuery coupon = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000032 (CODIGO, DATA, ECF_SERIE, ECF_CAIXA, "
                          "CUPOM_NUMERO, CUPOM_ITEM, CUPOM_MODELO, CODPRODUTO, QTDE, TOTAL, "
                          "BASE_CALCULO, ALIQUOTA, CST, CODALIQUOTA) VALUES (?, ?, ?, '001', ?, "
                          "?, '2D', ?, 1, 10, 10, 17, '000', '01')"));
    // Counts on across both printers and ends at 730. It is the key of the reduction and also the
    // base of its coupon numbers, so no two reductions share a coupon.
    int id = 0;
    // Numbers the coupon items over the whole year and caps them: 730 times 137 would be 100,010,
    // so the last printer on the last day gets 127. It also picks the product in steps of 7, which
    // passes through all 3,000 before one repeats.
    int couponItems = 0;
    // 365 days from 1 January of a leap year end on 30 December, so the 31st has invoices but no
    // reduction.
    for (int d = 0; d < 365; ++d) {
        const QDate day = QDate(2024, 1, 1).addDays(d);
        for (int printer = 1; printer <= 2; ++printer) {
            ++id;
            // "ECF" and 17 digits make a serial of 20 characters. The same text goes into the
            // reduction and its coupon items, which ties them together.
            const QString serial = QStringLiteral("ECF%1").arg(printer, 17, 10, QLatin1Char('0'));
            // Reduction 1 covers coupons 10 to 19, reduction 2 coupons 20 to 29. The items below
            // keep to that range: they fill coupons of 14, so 137 items make nine full coupons and
            // a tenth with 11.
            kd::db::bindAndExec(
                z, {id, QString::number(id), day, serial, printer, id * 10, id * 10 + 9, id});
            // 137 items a printer and day: about 100,000 in the year.
            for (int i = 0; i < 137 && couponItems < 100000; ++i, ++couponItems)
                kd::db::bindAndExec(
                    coupon,
                    {QStringLiteral("K%1").arg(couponItems, 9, 10, QLatin1Char('0')),
                     QDateTime(day, QTime(12, 0)), serial, code6(id * 10 + i / 14 % 1000000),
                     QStringLiteral("%1").arg(i % 14 + 1, 3, 10, QLatin1Char('0')),
                     code6(1 + (couponItems * 7) % 3000)});
        }
    }
    t.commit();
}

// Runs the generation as the form's button would, with the options filled in here, and then counts
// the lines of the file it wrote.
void BM_SintegraYear(benchmark::State &state)
{
    kd::db::Connection &c = s_year->connection();
    // The file goes where the bench's temporary files go, and with them.
    const QTemporaryDir scratch;
    // The folder is deleted when scratch goes out of scope, so the output must be read back before
    // the function ends.
    const QString folder = scratch.path();
    SintegraRunOptions o;
    o.company = SintegraCompany::read(c, QStringLiteral("000001"));
    // The period is the year that insertYear fills, so every document it inserts falls inside.
    o.first = QDate(2024, 1, 1);
    o.last = QDate(2024, 12, 31);
    o.ticked = {"50", "54", "60M", "60A", "60D", "60I", "60R", "70", "74", "75", "90"};
    o.outputPath = folder + QStringLiteral("/sintegra.txt");
    o.terminal = QStringLiteral("001");
    SintegraRun::Services services;
    // Nobody is there to answer, so each access question gets a yes.
    services.acesso = [](const QString &) { return true; };
    qint64 lines = 0;
    for (auto _ : state) {
        // Library, run and builders are new in each iteration, so no state passes from one
        // generation to the next. The builders have to be installed before the click, which starts
        // the generation.
        SintegraLibrary library;
        SintegraRun run(c, library, services);
        records::SintegraRecordBuilders builders;
        builders.install(run);
        if (!run.btgerarClick(o))
            state.SkipWithError("the run did not write its file");
        QFile f(o.outputPath);
        // Counts line feeds in the finished file; a file that cannot be opened counts as 0. This
        // read back is within the timed loop and so part of the result.
        lines = f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }
    state.counters["lines"] = benchmark::Counter(double(lines));
    // The library divides a rate counter by the total time, so the lines of one run are multiplied
    // by the number of iterations first.
    state.counters["lines/s"] = benchmark::Counter(double(lines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SintegraYear)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Fetches the tables with no processing at all, as a yardstick for BM_SintegraYear: the gap
// between the two times is what the run adds to plain reading.
void BM_SintegraYearPlainRead(benchmark::State &state)
{
    kd::db::Connection &c = s_year->connection();
    qint64 values = 0;
    for (auto _ : state) {
        values = 0;
        // The list is written out by hand, so a table that the run starts or stops reading has to
        // be changed here too, or the comparison no longer holds.
        for (const char *table :
             {"C000061", "C000062", "C000087", "C000088", "C000032", "SINTEGRA_REG60", "C000025",
              "C000007", "C000009", "C000004", "C000068", "C000086", "C000082", "C000001"}) {
            // A table name cannot be bound as a parameter, so it is put into the text; the names
            // come only from the list above.
            QSqlQuery q = kd::db::exec(c, QStringLiteral("SELECT * FROM %1").arg(table));
            // Taken once per table, since the column count is the same for all rows of a result.
            const int columns = q.record().count();
            while (q.next()) {
                // Each value is really fetched and handed to DoNotOptimize; stepping through the
                // rows alone would leave out the cost of converting the columns.
                for (int i = 0; i < columns; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                values += columns;
            }
        }
    }
    state.counters["values"] = benchmark::Counter(double(values));
}
BENCHMARK(BM_SintegraYearPlainRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::dialogs::ScopedDialogScript script; // a question would be a fault of the data
    s_year.emplace(kd::testing::catalogueDatabase());
    // Runs once for both benchmarks, outside any timing.
    insertYear(s_year->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released by hand so that the connection closes while the application object is still alive.
    s_year.reset();
    return 0;
}
