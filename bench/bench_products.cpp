// The general product look-up over 500,000 products with their balance rows: the time from
// Enter to the first rows on screen (the look-up's query open and its grid filled), by the
// beginning and by part of the name, of a word 50 products carry and of one in 16 products
// carry (also over 50,000 products; by part also a word shorter than the search pieces), and
// the grid-cell barcode fallback over 200,000 cells.
#include "benchsetup.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 500000;
constexpr int kSmallCatalogue = 50000;
constexpr int kGriddedProducts = 40000; // five cells each: 200,000 cells

kd::frame::Tfrmmodulo *s_modulo = nullptr;
kd::frame::Tfrmmodulo *s_smallModulo = nullptr; // over kSmallCatalogue products

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void fillCatalogue(kd::db::Connection &connection, int products, int griddedProducts)
{
    const char *const kinds[] = {"ARROZ",  "FEIJAO",  "ACUCAR",   "CAFE", "PARAFUSO", "TENIS",
                                 "CAMISA", "OLEO",    "SABAO",    "CABO", "FILTRO",   "LAMPADA",
                                 "TINTA",  "CADERNO", "BISCOITO", "SUCO"};
    const char *const marks[] = {"BRANCO", "PRETO", "INTEGRAL", "PREMIUM", "ECONOMICO",
                                 "TIPO 1", "LIGHT", "GRANDE",   "PEQUENO", "MEDIO"};
    kd::db::Transaction work(connection);
    QSqlQuery product = kd::db::prepare(
        connection, QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE,"
                                   " PRECOVENDA, SITUACAO, INVERTE_PRECO_QTD)"
                                   " VALUES (?, ?, ?, 'UN', 9.9, 0, 2)"));
    for (int i = 1; i <= products; ++i) {
        // Each kind (ARROZ, PARAFUSO...) one product in 16. One product in ten thousand starts with "INÍCIO": the prefix search lists 50.
        const QString name = i % 10000 == 0 ? QStringLiteral("INÍCIO DE LINHA %1").arg(i)
                                            : QStringLiteral("%1 %2 %3")
                                                  .arg(QLatin1String(kinds[i % 16]),
                                                       QLatin1String(marks[(i / 16) % 10]))
                                                  .arg(i);
        kd::db::bindAndExec(product, {code(i), name, QStringLiteral("789") + code(i)});
    }
    QSqlQuery cell = kd::db::prepare(
        connection, QStringLiteral("INSERT INTO C000021 (CODIGO, CODPRODUTO, NUMERACAO,"
                                   " CODBARRA, ESTOQUE) VALUES (?, ?, ?, ?, 1)"));
    int cells = 0;
    for (int p = 1; p <= griddedProducts; ++p) {
        for (int size = 1; size <= 5; ++size) {
            ++cells;
            kd::db::bindAndExec(cell,
                                {QString::number(cells), code(p), QString::number(size),
                                 QStringLiteral("978") + code(p)
                                     + QStringLiteral("%1").arg(size, 3, 10, QLatin1Char('0'))
                                     + QLatin1Char('0')});
        }
    }
    work.commit();
    // A shop's database has index statistics of its own rows; a bulk fill of a fresh file
    // leaves those of the empty template, so they are taken again as a backup and restore
    // would.
    QStringList indexes;
    QSqlQuery names = kd::db::exec(
        connection, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE"
                                   " RDB$RELATION_NAME IN ('C000025', 'C000100', 'C000021',"
                                   " 'C000025_BUSCA')"));
    while (names.next())
        indexes << names.value(0).toString();
    names.finish();
    for (const QString &index : indexes) {
        kd::db::Transaction statistics(connection);
        kd::db::exec(connection, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(index));
        statistics.commit();
    }
}

void search(benchmark::State &state, int by, int reference, const QString &text,
            kd::frame::Tfrmmodulo *modulo = s_modulo)
{
    kd::catalogue::Tfrmxloc_produto window(*modulo, {}, nullptr);
    window.findChild<QComboBox *>(QStringLiteral("combo_localizar"))->setCurrentIndex(by);
    window.findChild<QComboBox *>(QStringLiteral("combo_referencia"))->setCurrentIndex(reference);
    window.findChild<QLineEdit *>(QStringLiteral("loc"))->setText(text);
    auto *grid = window.findChild<kd::ui::DataGrid *>(QStringLiteral("GRID"));
    int rows = 0;
    for (auto _ : state) {
        window.search();
        rows = window.query().recordCount();
        benchmark::DoNotOptimize(grid->model()->index(0, 0).data());
    }
    state.counters["rows"] = rows;
}

void BM_ProductSearchByBeginning(benchmark::State &state)
{
    search(state, 0, 0, QStringLiteral("INÍCIO"));
}
BENCHMARK(BM_ProductSearchByBeginning)->Unit(benchmark::kMillisecond);

void BM_ProductSearchByPart(benchmark::State &state)
{
    search(state, 0, 1, QStringLiteral("INÍCIO"));
}
BENCHMARK(BM_ProductSearchByPart)->Unit(benchmark::kMillisecond);

// A word one product in 16 carries, over the catalogue of the argument's size.
kd::frame::Tfrmmodulo *catalogueOf(const benchmark::State &state)
{
    return state.range(0) == kSmallCatalogue ? s_smallModulo : s_modulo;
}

void BM_ProductSearchCommonWordByBeginning(benchmark::State &state)
{
    search(state, 0, 0, QStringLiteral("ARROZ"), catalogueOf(state));
}
BENCHMARK(BM_ProductSearchCommonWordByBeginning)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kSmallCatalogue)
    ->Arg(kProducts);

void BM_ProductSearchCommonWordByPart(benchmark::State &state)
{
    search(state, 0, 1, QStringLiteral("PARAFUSO"), catalogueOf(state));
}
BENCHMARK(BM_ProductSearchCommonWordByPart)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kSmallCatalogue)
    ->Arg(kProducts);

// A word shorter than the search pieces: its first candidates are sorted from the pieces alone.
void BM_ProductSearchShortCommonWordByPart(benchmark::State &state)
{
    search(state, 0, 1, QStringLiteral("ARROZ"), catalogueOf(state));
}
BENCHMARK(BM_ProductSearchShortCommonWordByPart)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kSmallCatalogue)
    ->Arg(kProducts);

void BM_ProductSearchGridCellFallback(benchmark::State &state)
{
    // No product barcode begins with it: the search falls back on the cells.
    search(state, 2, 0, QStringLiteral("978") + code(31234) + QStringLiteral("003"));
}
BENCHMARK(BM_ProductSearchGridCellFallback)->Unit(benchmark::kMillisecond);

// The register asks the frame for nothing while it opens and locates.
class QuietRegisterServices : public kd::ui::RegisterServices
{
public:
    bool authorise(const QString &, int) override { return true; }
    void writeUserLog(const QString &, int) override {}
    void writeAudit(const QString &, const QString &, const QString &, const QString &) override {}
    QString takeCode(const QString &counter) override { return s_modulo->codifica(counter); }
    bool giveCodeBack(const QString &, const QString &) override { return false; }
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }
};

// The standard register over the whole catalogue: from creating it to its first product on
// screen, then to a product located by code in the middle of the catalogue.
void BM_ProductRegisterOpen(benchmark::State &state)
{
    QuietRegisterServices services;
    for (auto _ : state) {
        kd::catalogue::Tfrmproduto window(*s_modulo, services);
        window.show();
        benchmark::DoNotOptimize(window.dataset().field(QStringLiteral("CODIGO")).asString());
    }
}
BENCHMARK(BM_ProductRegisterOpen)->Unit(benchmark::kMillisecond);

void BM_ProductRegisterLocateByCode(benchmark::State &state)
{
    QuietRegisterServices services;
    kd::catalogue::Tfrmproduto window(*s_modulo, services);
    window.show();
    int n = 0;
    for (auto _ : state) {
        const bool found = window.posicionar(code(250000 + (n++ % 1000) * 97));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ProductRegisterLocateByCode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue;
    fillCatalogue(catalogue.connection(), kProducts, kGriddedProducts);
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(catalogue);
    s_modulo = modulo.get();
    kd::bench::BenchCatalogue small;
    fillCatalogue(small.connection(), kSmallCatalogue, kGriddedProducts / 10);
    std::unique_ptr<kd::frame::Tfrmmodulo> smallModulo = kd::bench::openDataModule(small);
    s_smallModulo = smallModulo.get();
    return kd::bench::runBenchmarks(argc, argv);
}
