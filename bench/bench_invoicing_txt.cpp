// The products file of the outside NF-e issuing program for 50,000 active products: read from
// the catalogue, formatted and written whole (Windows-1252, CR LF). Also the file alone, from
// records already in memory. Goal: the whole export of 50,000 products within 1 s.
#include "frame/schema/schemaupdate.h"
#include "invoicing/exchange/productstxt.h"
#include "invoicing/exchange/txtexports.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Used as the row limit of the seeding query, the record count of the in-memory loop and the
// factor in the item rate, so the three stay equal when it changes.
constexpr int kProducts = 50000;

std::unique_ptr<kd::testing::TestDatabase> s_embedded;

void BM_ProductsExportFromTheCatalogue(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        // A new script for each iteration, so every export finds its own acceptance waiting and no
        // dialog needs a person.
        kd::dialogs::ScopedDialogScript script;
        script.accept(); // the success message
        const auto result = kd::invoicing::exportActiveProducts(s_embedded->connection(),
                                                                folder.path());
        if (!result.done)
            state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ProductsExportFromTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductsFileFromRecords(benchmark::State &state)
{
    QTemporaryDir folder;
    // Only the code changes between records; the other fields are set once here, outside the
    // clock, and reused for all 50,000.
    kd::invoicing::ProductTxtRecord record;
    record.description = QStringLiteral("PRODUTO DE TESTE COM DESCRIÇÃO");
    record.barcode = QStringLiteral("7891234567895");
    record.unit = QStringLiteral("UN");
    record.price = 12.34;
    record.taxSituation = QStringLiteral("000");
    record.n3 = 1;
    record.rate = 18;
    for (auto _ : state) {
        kd::invoicing::ProductsTxt file;
        file.IniciaProdutoTXT(folder.filePath(QStringLiteral("PRODUTO.txt")));
        for (int i = 1; i <= kProducts; ++i) {
            // Pads the number to six digits in base 10: 1 becomes 000001 and 50000 becomes 050000.
            record.code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            file.AdicionaProdutoTXT(record);
        }
        file.FinalizaProdutoTXT();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_ProductsFileFromRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_embedded = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    // Empties the table first, so the rows inserted next are the whole catalogue and the fixed
    // count in the item rate holds.
    kd::db::exec(s_embedded->connection(), QStringLiteral("delete from c000025"));
    // The cross join of a system table with itself serves only as a source of enough rows. FIRST
    // cuts it at 50,000 and row_number numbers them, so one statement fills the catalogue without
    // a round trip per product.
    kd::db::exec(s_embedded->connection(),
                 QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, "
                                "PRECOVENDA, SITUACAO, CST, ALIQUOTA, INVERTE_PRECO_QTD) "
                                "select first %1 lpad(cast(row_number() over () as varchar(6)), "
                                "6, '0'), 'PRODUTO DE TESTE', '7891234567895', 'UN', 12.34, 0, "
                                "'000', 18, 0 from rdb$types a cross join rdb$types b")
                     .arg(kProducts));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the database while app is still alive; left to static destruction, it would go after
    // main had returned.
    s_embedded.reset();
    return 0;
}
