// The product and stock reports over a shop of five years: 50,000 products with their
// balance rows, 300 groups, 1,500 subgroups and 1,000,000 movements from 2022 to 2026
// (embedded). The rows of each report gathered, and the long ones prepared through their
// templates; the shortage list over a year. Goals: the current stock position within 2 s,
// report 20 over a year within 5 s, the shortage list within 2 s.
#include "benchreportservices.h"
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/report/report.h"
#include "registers/lookups/reportwindow.h"
#include "stock/reports/productreports.h"
#include "stock/reports/tfrmlista_produto2.h"
#include "stock/reports/tfrmproduto_falta.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using kd::stock::reports::Tfrmlista_produto2;
namespace r = kd::stock::reports;

// Borrowed from the unique_ptr in main, which sets it before the benchmarks run and frees the
// module after them.
kd::frame::Tfrmmodulo *s_modulo = nullptr;

kd::bench::QuietReportServices s_services;

// Fills in dependent steps: triggers off, master data, balances, movements, triggers on, fiscal
// rows. Movement i falls mod(i * 7919, 2628000) minutes after the start of 2022; 2,628,000 minutes
// are 1,825 days, so the last possible moment is 23:59 on 30 December 2026. The product is mod(i *
// 13, 50000) + 1, which gives each product exactly 20 movements. Thus i = 3 is a purchase of
// product 000040 on note 00000002, and i = 4 and 5 are sales on that same note.
void fill(kd::db::Connection &c)
{
    // The balance triggers stay out of the fill; the balances are set in one pass after.
    for (const char *t : {"TR_C000032_SINAL", "TR_C000032_ESTOQUE"})
        kd::db::exec(c, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QString::fromLatin1(t)));
    // The remainders keep a product's group equal to the group of its subgroup. For i = 1999 the
    // product is 002000 with supplier 000200, subgroup 000500 and group 000200; subgroup 000500
    // was itself made with i = 499 and so also belongs to group 000200.
    kd::db::exec(
        c, QStringLiteral(
               "execute block as declare i integer = 0; begin "
               "while (i < 300) do begin insert into c000017 (codigo, grupo) values "
               "(lpad(:i + 1, 6, '0'), 'GRUPO ' || :i); i = i + 1; end "
               "i = 0; while (i < 1500) do begin insert into c000018 (codigo, codgrupo, subgrupo) "
               "values (lpad(:i + 1, 6, '0'), lpad(mod(:i, 300) + 1, 6, '0'), 'SUBGRUPO ' || :i); "
               "i = i + 1; end "
               "i = 0; while (i < 200) do begin insert into c000009 (codigo, nome) values "
               "(lpad(:i + 1, 6, '0'), 'FORNECEDOR ' || :i); i = i + 1; end "
               "i = 0; while (i < 50000) do begin "
               "insert into c000025 (codigo, produto, unidade, inverte_preco_qtd, precocusto, "
               "precovenda, codfornecedor, codgrupo, codsubgrupo, situacao, estoqueminimo, cst, "
               "aliquota, data_cadastro) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, 'UN', 0, "
               "2, 5, lpad(mod(:i, 200) + 1, 6, '0'), lpad(mod(mod(:i, 1500), 300) + 1, 6, '0'), "
               "lpad(mod(:i, 1500) + 1, 6, '0'), 0, 10, '000', 17, timestamp '2021-06-01 08:00'); "
               "i = i + 1; end end"));
    // Emptied first, so that the insert below leaves exactly one balance row per product.
    kd::db::exec(c, QStringLiteral("delete from c000100"));
    // Balances run from -5 to 34: code 000040 gets -5, 000045 gets 0 and 000039 gets 34. Against
    // the minimum of 10 set above, 15 products in every 40 fall short, which gives the shortage
    // list rows to find.
    kd::db::exec(c, QStringLiteral("insert into c000100 (codproduto, estoque_inicial, entradas, "
                                   "saidas, estoque_atual) select codigo, 0, 0, 0, "
                                   "mod(cast(codigo as integer), 40) - 5 from c000025"));
    // Five years of movements, two sales for each purchase.
    kd::db::exec(
        c,
        QStringLiteral(
            "execute block as declare i integer = 0; declare k integer; declare d timestamp; "
            "begin while (i < 1000000) do begin "
            "d = dateadd(mod(:i * 7919, 2628000) minute to timestamp '2022-01-01 00:00:00'); "
            "k = iif(mod(:i, 3) = 0, 1, 2); "
            "insert into c000032 (codigo, codnota, codproduto, data, movimento, qtde, unitario, "
            "total, movimento_estoque, codcliente, situacao) values (lpad(:i + 1, 10, '0'), "
            "lpad(:i / 3 + 1, 8, '0'), lpad(mod(:i * 13, 50000) + 1, 6, '0'), :d, :k, 1, 2, 2, "
            "iif(:k = 1, 1, -1), '000001', 1); i = i + 1; end end"));
    // Switched back on only now: active during the insert, the triggers would run for each of the
    // million rows and could change the balances set above.
    for (const char *t : {"TR_C000032_SINAL", "TR_C000032_ESTOQUE"})
        kd::db::exec(c, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QString::fromLatin1(t)));
    // Takes 3,000 of the sales as fiscal rows, each with a base of 100 at 17 percent. There is no
    // ORDER BY, so which sales they are is up to the database.
    kd::db::exec(c,
                 QStringLiteral("insert into SINTEGRA_REG60 (id, data_emissao, nro_serie_eqp, "
                                "base01, aliquota01) select first 3000 cast(codigo as integer), "
                                "data, 'ECF1', 100, 17 from c000032 where movimento = 2"));
}

// Makes a report window ready to run. The position is used directly as the index of the combo box,
// so the report constants passed in must follow the order of its entries.
std::unique_ptr<Tfrmlista_produto2> window(int position, const QDate &first, const QDate &last)
{
    auto w = std::make_unique<Tfrmlista_produto2>(*s_modulo, s_services);
    w->FormShow();
    // The choices come after FormShow(), so they stand over anything it may put into these fields.
    w->combo_relatorio()->setCurrentIndex(position);
    w->ldataini_remarcado()->setDate(first);
    w->ldatafim_remarcado()->setDate(last);
    // An empty runner takes the place of the preview, so visualizar() does not wait for someone to
    // close a window.
    w->setPreviewRunner([](kd::report::Report &) {});
    return w;
}

// Times only the gathering of the rows; making the window stays outside the loop. The named data
// set is looked up afterwards and serves just for the row counter.
void gathered(benchmark::State &state, int position, const char *dataset, const QDate &first,
              const QDate &last)
{
    auto w = window(position, first, last);
    for (auto _ : state)
        benchmark::DoNotOptimize(w->gather());
    // Holds what the last iteration gathered. A null result is counted as 0 rows, so a zero here
    // can also mean that the data set was not found.
    const kd::report::RowSet *rows = w->rows(QString::fromLatin1(dataset));
    state.counters["rows"] = rows ? rows->rowCount() : 0;
}

// Times the whole way through visualizar(), gathering included, where gathered() stops at the
// rows. A false result marks the run as failed.
void prepared(benchmark::State &state, int position, const QDate &first, const QDate &last)
{
    auto w = window(position, first, last);
    for (auto _ : state) {
        if (!w->visualizar())
            state.SkipWithError("the report failed");
    }
    state.counters["pages"] = w->report().pageCount();
}

const QDate kYearStart(2026, 1, 1);
const QDate kYearEnd(2026, 12, 31);

void BM_Position1Rows(benchmark::State &s)
{
    // A position is asked for one day, so the first and the last date are the same.
    gathered(s, r::InventarioAtual, "fsproduto", kYearEnd, kYearEnd);
}
void BM_Position1Prepared(benchmark::State &s)
{
    prepared(s, r::InventarioAtual, kYearEnd, kYearEnd);
}
void BM_Position4NestedPrepared(benchmark::State &s)
{
    prepared(s, r::EstoqueGrupo, kYearEnd, kYearEnd);
}
void BM_Position20Year(benchmark::State &s)
{
    gathered(s, r::PosicaoEstoque, "fsposicao", kYearStart, kYearEnd);
}
void BM_Position26(benchmark::State &s)
{
    gathered(s, r::InventarioPeriodo, "fsproduto", kYearStart, QDate(2025, 12, 31));
}
void BM_Position19ThirtyDays(benchmark::State &s)
{
    // Both ends count: 1 to 30 March makes thirty days.
    gathered(s, r::SugestaoCompras, "fsproduto", QDate(2026, 3, 1), QDate(2026, 3, 30));
}
void BM_Position24Year(benchmark::State &s)
{
    gathered(s, r::ResumoFiscal, "fsicms", QDate(2022, 1, 1), QDate(2022, 12, 31));
}
void BM_ShortageYear(benchmark::State &state)
{
    // The window is made once; each iteration filters the same year again, and the counter shows
    // the lines of the last pass.
    r::Tfrmproduto_falta w(*s_modulo, s_services);
    w.DateEdit1()->setDate(kYearStart);
    w.DateEdit2()->setDate(kYearEnd);
    for (auto _ : state)
        w.filtrar();
    state.counters["rows"] = double(w.lines().size());
}

// The iteration counts are fixed, so the library does not repeat the runs to find its own. With
// one iteration, the prepared reports give a single sample and not an average.
BENCHMARK(BM_Position1Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Position1Prepared)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Position4NestedPrepared)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Position20Year)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Position26)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Position19ThirtyDays)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Position24Year)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShortageYear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// A failure of the set-up or of a benchmark ends the bench with its one line.
int main(int argc, char **argv)
try {
    // Set unconditionally, so it also replaces a platform chosen in the environment. It must come
    // before the application object, which reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Handed to the dialog layer by address. It is declared before the module and so is still
    // there when the module is destroyed.
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    kd::dialogs::setBackend(&dialogs);
    // A short path: the ini line of the database is read to a limited width.
    QTemporaryDir home(kd::testing::programFolderBase(30) + QStringLiteral("/kd-XXXXXX"));
    // Opening a QFile for writing does not create missing folders, so the folder has to exist
    // before com.ini is written.
    QDir(home.path()).mkpath(QStringLiteral("ini"));
    QDir(home.path()).mkpath(QStringLiteral("Server/BD"));
    // DataModuleCreate() gets empty options below, so this variable is the only place where main
    // names the program folder; it must be set before that call.
    qputenv("KARDOMIR_HOME", home.path().toLocal8Bit());
    const QString file = home.path() + QStringLiteral("/Server/BD/BASE.fdb");
    kd::testing::TestDatabase::copyTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); },
        file);
    {
        // The block ends the life of the fill connection before the data module is created on the
        // same file.
        kd::db::Connection c(QStringLiteral("fill"),
                             kd::testing::TestDatabase::embeddedParams(file));
        c.open();
        kd::db::exec(c, QStringLiteral("insert into c000004 (codigo, filial, cnpj, cod_emp, "
                                       "caminho_banco, pis, cofins) values ('000001', 'LOJA', "
                                       "'11', 0, '', 1.65, 7.6)"));
        fill(c);
        // Goes to stderr, apart from the benchmark table on stdout, and shows whether the fill
        // reached its intended size.
        fprintf(stderr, "%d products, %d movements\n",
                kd::db::scalar(c, QStringLiteral("select count(*) from c000025")).toInt(),
                kd::db::scalar(c, QStringLiteral("select count(*) from c000032")).toInt());
    }
    QFile ini(home.path() + QStringLiteral("/ini/com.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write((QStringLiteral("999-001 ") + file + QStringLiteral("\r\n")).toLatin1());
    ini.close();
    auto modulo = std::make_unique<kd::frame::Tfrmmodulo>();
    // The module can ask for the program to end; then no benchmark runs and the exit code is 1.
    if (modulo->DataModuleCreate({}).endProgram)
        return 1;
    // The module is made known in two ways: as the current one for code that looks it up, and
    // through s_modulo for the benchmarks here.
    kd::frame::Tfrmmodulo::setCurrent(modulo.get());
    s_modulo = modulo.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before the module is freed, so that nothing can look up a destroyed one.
    kd::frame::Tfrmmodulo::setCurrent(nullptr);
    modulo.reset();
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
}
