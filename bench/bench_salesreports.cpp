// The sales reports over one shop's year: 100,000 sales, 300,000 movements, 150,000
// receivables, 5,000 products, 20 sellers (embedded). The rows each report gathers, the
// sales share, report 1 over three shops of 30,000 sales (four switches), and report 2 of one
// month gathered, prepared and exported to .xlsx.
#include "benchreportservices.h"
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/system.h"
#include "platform/report/report.h"
#include "registers/companies/tfrmmultiloja_selecao.h"
#include "registers/lookups/reportwindow.h"
#include "salesdocs/reports/tfrmlista_fornecedor_grupo.h"
#include "salesdocs/reports/tfrmlista_venda2.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using kd::salesdocs::reports::Tfrmlista_venda2;

// This pointer and the next borrow objects owned by main, which sets them before the benchmarks
// run. The benchmarks use both without a check.
kd::frame::Tfrmmodulo *s_modulo = nullptr;
kd::dialogs::ScriptedDialogs *s_dialogs = nullptr;
// Holds the folder of the shop databases, ending in a slash, so that file names can be appended
// directly.
QString s_folder;

// One static object serves all the report windows and outlives each of them, as they are locals of
// the benchmarks.
kd::bench::QuietReportServices s_services;

void fillRegisters(kd::db::Connection &c)
{
    // Suppliers and groups are handed out in turn, and their codes are padded to six digits to
    // match the registers filled further down. Product 000041 (i = 40) has supplier 000001 and
    // group 000016. Names carry i itself, so customer 000001 is called CLIENTE 0.
    kd::db::exec(
        c,
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < 5000) do begin "
                       "insert into c000007 (codigo, nome) values (lpad(:i + 1, 6, '0'), "
                       "'CLIENTE ' || :i); "
                       "insert into c000025 (codigo, produto, unidade, inverte_preco_qtd, "
                       "precocusto, codfornecedor, codgrupo) values (lpad(:i + 1, 6, '0'), "
                       "'PRODUTO ' || :i, 'UN', 0, 2, lpad(mod(:i, 40) + 1, 6, '0'), "
                       "lpad(mod(:i, 25) + 1, 6, '0')); i = i + 1; end "
                       "i = 0; while (i < 40) do begin insert into c000009 (codigo, nome) values "
                       "(lpad(:i + 1, 6, '0'), 'FORNECEDOR ' || :i); i = i + 1; end "
                       "i = 0; while (i < 25) do begin insert into c000017 (codigo, grupo) values "
                       "(lpad(:i + 1, 6, '0'), 'GRUPO ' || :i); i = i + 1; end "
                       "i = 0; while (i < 20) do begin insert into c000008 (codigo, nome, "
                       "comissao) values (lpad(:i + 1, 6, '0'), 'VENDEDOR ' || :i, 5); "
                       "i = i + 1; end end"));
}

// Sales through 2026, three movements each; with receivables, half of them paid.
void fillSales(kd::db::Connection &c, int sales, bool withItems)
{
    // There are 525,600 minutes in 2026, and 997 is a prime that does not divide them, so up to
    // that many sales each get their own minute: i = 1 falls on 1 January at 16:37. Movements of
    // 30 add up to the sale's 90; sale 2 owns movements 4 to 6, with products 8 to 10. An even i
    // gives two receivables of 45, the first paid and the second open; an odd i gives one open. So
    // 100,000 sales make 150,000 receivables, 50,000 of them paid. Without items only the sale
    // headers are written.
    kd::db::exec(
        c,
        QStringLiteral(
            "execute block (n integer = ?, items integer = ?) as declare i integer = 0; "
            "declare d timestamp; declare k integer; begin "
            "while (i < n) do begin "
            "d = dateadd(mod(:i * 997, 525600) minute to timestamp '2026-01-01 00:00:00'); "
            "insert into c000048 (codigo, data, hora, codcliente, codvendedor, codcaixa, "
            "situacao, subtotal, desconto, acrescimo, total, meio_dinheiro, meio_crediario, "
            "p5, p3) values (lpad(:i + 1, 8, '0'), :d, :d, lpad(mod(:i, 5000) + 1, 6, '0'), "
            "lpad(mod(:i, 20) + 1, 6, '0'), '000001', iif(mod(:i, 50) = 0, 2, 1), 90, 0, 0, "
            "90, iif(mod(:i, 3) = 0, 0, 90), iif(mod(:i, 3) = 0, 90, 0), 60, 40); "
            "if (items = 1) then begin k = 0; while (k < 3) do begin "
            "insert into c000032 (codigo, codnota, numeronota, codproduto, data, movimento, "
            "qtde, unitario, total, custo, movimento_estoque, codcliente, codvendedor, "
            "situacao) values (lpad(:i * 3 + :k + 1, 8, '0'), lpad(:i + 1, 8, '0'), "
            "lpad(:i + 1, 8, '0'), lpad(mod(:i * 7 + :k, 5000) + 1, 6, '0'), :d, 2, 1, 30, "
            "30, 2, -1, lpad(mod(:i, 5000) + 1, 6, '0'), lpad(mod(:i, 20) + 1, 6, '0'), 1); "
            "k = k + 1; end "
            "if (mod(i, 2) = 0) then begin "
            "insert into c000049 (codigo, codvenda, codcliente, codvendedor, data_emissao, "
            "data_vencimento, data_pagamento, valor_original, valor_pago, valor_atual, "
            "situacao, filtro, p5, p3) values (lpad(:i + 1, 8, '0') || '/1', "
            "lpad(:i + 1, 8, '0'), lpad(mod(:i, 5000) + 1, 6, '0'), "
            "lpad(mod(:i, 20) + 1, 6, '0'), :d, :d, :d, 45, 45, 0, 2, 0, 60, 40); "
            "insert into c000049 (codigo, codvenda, codcliente, codvendedor, data_emissao, "
            "data_vencimento, valor_original, valor_pago, valor_atual, situacao, filtro) "
            "values (lpad(:i + 1, 8, '0') || '/2', lpad(:i + 1, 8, '0'), "
            "lpad(mod(:i, 5000) + 1, 6, '0'), lpad(mod(:i, 20) + 1, 6, '0'), :d, :d, 45, 0, "
            "45, 1, 0); end "
            "if (mod(i, 2) = 1) then "
            "insert into c000049 (codigo, codvenda, codcliente, codvendedor, data_emissao, "
            "data_vencimento, valor_original, valor_pago, valor_atual, situacao, filtro) "
            "values (lpad(:i + 1, 8, '0') || '/1', lpad(:i + 1, 8, '0'), "
            "lpad(mod(:i, 5000) + 1, 6, '0'), lpad(mod(:i, 20) + 1, 6, '0'), :d, :d, 45, 0, "
            "45, 1, 0); end "
            "i = i + 1; end end"),
        {sales, withItems ? 1 : 0});
}

// Prepares a window for the period without gathering anything; the caller picks the report and
// starts it. With the default, empty shop context the report stays on the module's own database.
// The context is taken by value, so the caller's copy is left alone.
std::unique_ptr<Tfrmlista_venda2> window(const QDate &first, const QDate &last,
                                         kd::salesdocs::reports::ShopContext shops = {})
{
    auto w = std::make_unique<Tfrmlista_venda2>(*s_modulo, s_services, std::move(shops));
    w->DateEdit1()->setDate(first);
    w->DateEdit2()->setDate(last);
    w->COMBO_SITUACAO()->setCurrentIndex(0);
    return w;
}

// The window is built once and each iteration gathers the whole year again on it. The dataset name
// serves only for the row count and must belong to the chosen entry: if the window has no such
// rows, the counter shows 0 instead of failing.
void gatherReport(benchmark::State &state, int entry, const char *dataset)
{
    auto w = window(QDate(2026, 1, 1), QDate(2026, 12, 31));
    w->combo_relatorio()->setCurrentIndex(entry);
    for (auto _ : state)
        benchmark::DoNotOptimize(w->gather());
    const kd::report::RowSet *rows = w->rows(QString::fromLatin1(dataset));
    state.counters["rows"] = rows ? rows->rowCount() : 0;
}

void BM_Report1Rows(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::Sintetica, "jv_venda");
}
void BM_Report2Rows(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::Analitica, "jv_venda_produto2");
}
void BM_Report3Rows(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::ResumoProdutos, "fsres_venda");
}
void BM_Report10Abc(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::CurvaAbc, "fsabc");
}
void BM_Report11Commission(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::Comissao, "fscomissao");
}
void BM_Report15Hourly(benchmark::State &s)
{
    gatherReport(s, Tfrmlista_venda2::EstatisticaHora, "fxrelatorio");
}
// Gathering a whole year is slow, so the count is fixed at three instead of letting the library
// search for one.
BENCHMARK(BM_Report1Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report2Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report3Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report10Abc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report11Commission)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report15Hourly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures the bare query and fetch on the module's connection, without any report code, as a
// floor to compare the gathering times with.
void rawRows(benchmark::State &state, const char *sql)
{
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q = kd::db::exec(s_modulo->Conexao, QString::fromLatin1(sql));
        // Reset in each pass so that the counter shows the rows of one pass. Stepping through to
        // the end is needed because executing a query alone need not fetch its rows.
        rows = 0;
        while (q.next())
            ++rows;
    }
    state.counters["rows"] = rows;
}
void BM_RawSalesAll(benchmark::State &s)
{
    // Reads every column of the sales; set against the next benchmark, which reads three columns
    // of the same rows, it shows what the width of a row costs.
    rawRows(s, "select * from c000048");
}
void BM_RawSalesFew(benchmark::State &s)
{
    rawRows(s, "select codigo, data, total from c000048");
}
void BM_RawMovesAll(benchmark::State &s)
{
    rawRows(s, "select * from c000032");
}
void BM_RawMovesJoined(benchmark::State &s)
{
    // The left joins keep movements that have no product or sale, so no movement is lost from the
    // count. The extra time over a plain read of the table is the price of the two lookups per
    // row.
    rawRows(s,
            "select m.codigo, m.total, v.subtotal, p.produto from c000032 m left join c000025 p "
            "on p.codigo = m.codproduto left join c000048 v on v.codigo = m.codnota");
}
void BM_RawMoves18(benchmark::State &s)
{
    // Names 18 columns in place of the star. Every movement written by fillSales has MOVIMENTO 2,
    // so the filter is evaluated but drops none of the 300,000 rows.
    rawRows(s, "select M.CODIGO, M.CODNOTA, M.NUMERONOTA, M.CODPRODUTO, M.DATA, M.MOVIMENTO, "
               "M.QTDE, M.UNITARIO, M.TOTAL, M.DESCONTO, M.ACRESCIMO, M.CODCLIENTE, "
               "M.CODVENDEDOR, M.UNIDADE, M.SERIAL, M.SITUACAO, M.PRODUTO, M.CODSUBGRUPO "
               "from c000032 M where M.MOVIMENTO IN (2, 7, 9)");
}
void BM_RawMoves18Ordered(benchmark::State &s)
{
    // The same columns and filter as the benchmark before it, so the difference between the two is
    // the cost of sorting. The three movements of a sale share date and note, and only CODIGO puts
    // them in a fixed order.
    rawRows(s,
            "select M.CODIGO, M.CODNOTA, M.NUMERONOTA, M.CODPRODUTO, M.DATA, M.MOVIMENTO, "
            "M.QTDE, M.UNITARIO, M.TOTAL, M.DESCONTO, M.ACRESCIMO, M.CODCLIENTE, "
            "M.CODVENDEDOR, M.UNIDADE, M.SERIAL, M.SITUACAO, M.PRODUTO, M.CODSUBGRUPO "
            "from c000032 M where M.MOVIMENTO IN (2, 7, 9) order by M.DATA, M.CODNOTA, M.CODIGO");
}
// These read whole tables and run once each, so every figure is a single sample and not a mean.
// They run in the order of registration, and the earlier ones may warm the database cache for the
// later.
BENCHMARK(BM_RawMoves18)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawMoves18Ordered)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawSalesAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawSalesFew)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawMovesAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawMovesJoined)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SalesShare(benchmark::State &state)
{
    kd::salesdocs::reports::TfrmLista_Fornecedor_Grupo w(*s_modulo, s_services);
    w.DateEdit1()->setDate(QDate(2026, 1, 1));
    w.DateEdit2()->setDate(QDate(2026, 12, 31));
    // The empty runner stands in for the preview, so visualizar does not wait for someone to close
    // a window. It has to be set before the loop.
    w.setPreviewRunner([](kd::report::Report &) {});
    for (auto _ : state)
        w.visualizar();
    state.counters["rows"] = w.rows().rowCount();
}
BENCHMARK(BM_SalesShare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Report1ThreeShops(benchmark::State &state)
{
    kd::salesdocs::reports::ShopContext shops;
    shops.multiloja = true;
    // These match the suffixes of the BASE21, BASE22 and BASE23 files main creates in the same
    // folder. The names list runs parallel to this one and simply repeats it. BASE11, the module's
    // own database, is not among them.
    shops.cnpjs = {QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")};
    shops.names = shops.cnpjs;
    shops.folder = s_folder;
    auto w = window(QDate(2026, 1, 1), QDate(2026, 12, 31), shops);
    w->combo_relatorio()->setCurrentIndex(Tfrmlista_venda2::Sintetica);
    // Takes the place of the user in the shop selection: ticks every shop and confirms. The three
    // shops together hold 90,000 sales headers and no movements.
    w->setShopSelectionRunner([](kd::companies::Tfrmmultiloja_selecao &s) {
        s.tickAll(true);
        s.gravar();
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(w->gather());
    // The result is dereferenced without a check, unlike in gatherReport, so this relies on the
    // report having filled jv_venda.
    state.counters["rows"] = w->rows(QStringLiteral("jv_venda"))->rowCount();
}
BENCHMARK(BM_Report1ThreeShops)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Report2MonthExported(benchmark::State &state)
{
    auto w = window(QDate(2026, 3, 1), QDate(2026, 3, 31));
    w->combo_relatorio()->setCurrentIndex(Tfrmlista_venda2::Analitica);
    const QString path = s_folder + QStringLiteral("/relatorio02.xlsx");
    for (auto _ : state) {
        // The answer for the file name is queued before each export, inside the loop, so that
        // every pass has its own. The path stays the same, and the size read after the loop is
        // that of the last file.
        s_dialogs->answerText(path);
        if (!w->exportar())
            state.SkipWithError("export failed");
    }
    state.counters["pages"] = w->report().pageCount();
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_Report2MonthExported)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// A failure of the set-up or of a benchmark ends the bench with its one line.
int main(int argc, char **argv)
try {
    // Has to precede QApplication, which chooses the platform plugin in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kd::os::settleLocalTimeZone(); // as the program does
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    kd::dialogs::setBackend(&dialogs);
    s_dialogs = &dialogs;

    // A program folder with the shop's database and three more shops for the loop.
    // A short path: the ini line of the database is read to a width of 50.
    QTemporaryDir home(kd::testing::programFolderBase(29) + QStringLiteral("/kXXXXXX"));
    QDir(home.path()).mkpath(QStringLiteral("ini"));
    QDir(home.path()).mkpath(QStringLiteral("Server/BD"));
    // Set before the data module is created, so that the program takes its ini and database from
    // the temporary folder.
    qputenv("KARDOMIR_HOME", home.path().toLocal8Bit());
    s_folder = home.path() + QStringLiteral("/Server/BD/");
    const auto builder = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    for (const char *cnpj : {"11", "21", "22", "23"}) {
        const QString file = s_folder
                             + QStringLiteral("BASE%1.fdb").arg(QString::fromLatin1(cnpj));
        // Each shop starts as a copy of the same template, with updateSchema passed as its
        // builder, and is then filled on its own.
        kd::testing::TestDatabase::copyTemplate(QStringLiteral("catalogue"), builder, file);
        // The connection lives for one pass only. It is gone before the next shop reuses the name,
        // and before the data module opens BASE11.
        kd::db::Connection c(QStringLiteral("fill"),
                             kd::testing::TestDatabase::embeddedParams(file));
        c.open();
        kd::db::exec(
            c,
            QStringLiteral("insert into c000004 (codigo, filial, cnpj, cod_emp, "
                           "caminho_banco) values ('000001', ?, ?, 0, '')"),
            {QStringLiteral("LOJA ") + QString::fromLatin1(cnpj), QString::fromLatin1(cnpj)});
        fillRegisters(c);
        // Only shop 11 gets 100,000 sales with movements and receivables; the other three get
        // 30,000 bare sales each, which is all that report 1 over several shops is timed on.
        const bool main = QByteArray(cnpj) == "11";
        fillSales(c, main ? 100000 : 30000, main);
        // Prints counts read back from the database, not the numbers asked for. Shop 11 should
        // show 100000, 300000 and 150000, the others 30000, 0 and 0.
        fprintf(stderr, "%s: %d sales, %d movements, %d receivables\n", cnpj,
                kd::db::scalar(c, QStringLiteral("select count(*) from c000048")).toInt(),
                kd::db::scalar(c, QStringLiteral("select count(*) from c000032")).toInt(),
                kd::db::scalar(c, QStringLiteral("select count(*) from c000049")).toInt());
    }
    QFile ini(home.path() + QStringLiteral("/ini/com.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(
        (QStringLiteral("999-001 ") + s_folder + QStringLiteral("BASE11.fdb\r\n")).toLatin1());
    // Closing flushes the buffered line to disk; this must come before DataModuleCreate, which
    // finds the database through the ini.
    ini.close();
    auto modulo = std::make_unique<kd::frame::Tfrmmodulo>();
    // The module can ask for the program to end, for instance when start-up does not succeed; the
    // bench then stops with 1 before any benchmark runs.
    if (modulo->DataModuleCreate({}).endProgram)
        return 1;
    kd::frame::Tfrmmodulo::setCurrent(modulo.get());
    s_modulo = modulo.get();
    // Shows which database the module really opened and how many sales it holds, so a wrong ini
    // line is noticed before the timings are read.
    fprintf(
        stderr, "on %s: %d sales\n", qPrintable(modulo->Conexao.params().database),
        kd::db::scalar(modulo->Conexao, QStringLiteral("select count(*) from c000048")).toInt());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The current module is cleared before the object is destroyed, so that nothing can reach it
    // through a stale pointer. The module must also go before the temporary folder, which is
    // deleted with its databases when main's locals are destroyed.
    kd::frame::Tfrmmodulo::setCurrent(nullptr);
    modulo.reset();
    return 0;
} catch (const std::exception &error) {
    // In a function try block the locals of main are already destroyed here, so the module is
    // closed and the folder removed. The parameters are still valid, which is why argv can be
    // used.
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
}
