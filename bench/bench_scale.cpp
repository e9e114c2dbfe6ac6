// The scale export over a large catalogue: 20,000 scale products read from the database (with
// a recipe and nutrition facts on every tenth) and written to the Filizola files and to the
// Urano table. Target: within 2 s each.
#include "devices/scale/scaledata.h"
#include "devices/scale/scalefiles.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Empty until main fills it and emptied again there. The benchmarks dereference it without a
// check, so they can only run between those two points.
std::optional<kd::testing::TestDatabase> s_scaleDb;

// Pads with zeros to six digits, so 42 becomes "000042". A number above 999999 would come out
// longer rather than be cut.
QString scaleCode(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Writes the whole catalogue in one transaction through three statements prepared once, so the
// loop only binds values and does not parse SQL again for each row.
void fillScaleProducts(kd::db::Connection &c)
{
    kd::db::Transaction t(c);
    QSqlQuery q = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, UNIDADE, "
                          "VALIDADE, CODRECEITA, SITUACAO, USA_BALANCA, INVERTE_PRECO_QTD) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, 0)"));
    QSqlQuery r = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000024 (CODIGO, RECEITA) VALUES (?, ?)"));
    QSqlQuery n = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000028 (CODIGO, CODPRODUTO, PORCAO, VALOR_CALORICO, "
                          "GORDURASTOTAIS, CALCIO, FERRO, SODIO) VALUES (?, ?, ?, 230, 9.5, "
                          "20, 0.8, 150)"));
    for (int i = 1; i <= 20000; ++i) {
        // True for 10, 20 and so on up to 20000, which gives 2,000 products with a recipe and
        // nutrition facts.
        const bool extras = i % 10 == 0;
        // The values follow from i, so the data is the same in each run. Product 30 costs 39.99
        // (9.99 + 30 % 50), is sold by "UN" because 30 divides by 3, has the unpadded barcode "30"
        // and points to recipe "000030". A product without extras gets a null string as its recipe
        // code.
        kd::db::bindAndExec(q, {scaleCode(i), QStringLiteral("PRODUTO PESADO NUMERO %1").arg(i),
                                9.99 + i % 50, QString::number(i),
                                i % 3 ? QStringLiteral("KG") : QStringLiteral("UN"),
                                QStringLiteral("5"), extras ? scaleCode(i) : QString()});
        if (extras) {
            kd::db::bindAndExec(r, {scaleCode(i), QStringLiteral("FARINHA, AGUA, SAL E FERMENTO "
                                                                 "BIOLOGICO. CONTEM GLUTEN.")});
            // The facts use the product's code twice, as their own key and as the link to the
            // product.
            kd::db::bindAndExec(n, {scaleCode(i), scaleCode(i), QStringLiteral("50g")});
        }
    }
    t.commit();
}

// Opens products and recipes, then hands over all three datasets; the nutrition one is passed
// without being opened here. The date is fixed, so the input does not depend on the day of the
// run. The datasets end with this call and only the returned list outlives it.
QList<kd::devices::ScaleProduct> readScale(kd::db::Connection &c)
{
    kd::db::Dataset produtos(c), receitas(c), nutricao(c);
    kd::devices::openScaleProducts(produtos);
    kd::devices::openScaleRecipes(receitas);
    return kd::devices::readScaleProducts(produtos, receitas, nutricao, QDate(2026, 3, 10));
}

// What reading the products costs on its own.
void BM_Read20000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readScale(s_scaleDb->connection()));
}
// Measured in wall-clock time, so time spent waiting for the database or the disk counts as well
// as the processor time of this thread.
BENCHMARK(BM_Read20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times the opening of the products query alone. Set against BM_Read20000, it shows how much of
// the read goes to the recipes and to building the list.
void BM_OpenProducts20000(benchmark::State &state)
{
    for (auto _ : state) {
        kd::db::Dataset produtos(s_scaleDb->connection());
        kd::devices::openScaleProducts(produtos);
    }
}
BENCHMARK(BM_OpenProducts20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Filizola20000(benchmark::State &state)
{
    // One folder serves all iterations, so those after the first export into a folder that already
    // holds the earlier output.
    QTemporaryDir folder;
    int exported = 0;
    for (auto _ : state) {
        // The read is inside the timed loop, so the result covers the whole way from database to
        // files.
        const auto products = readScale(s_scaleDb->connection());
        exported = int(kd::devices::exportFilizola(folder.path(), products, true).nomes.size());
    }
    state.counters["products"] = exported;
}
BENCHMARK(BM_Filizola20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Urano20000(benchmark::State &state)
{
    QTemporaryDir folder;
    // The table is put in place before the loop, since the export works on the folder that holds
    // it.
    const QString table = folder.path() + QStringLiteral("/PRODUTOS.dbf");
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/tests/fixtures/devices/scale/PRODUTOS.dbf"),
                table);
    // QFile::copy carries the permissions of its source over to the copy. With a read-only fixture
    // the table could not be written without this step.
    QFile::setPermissions(table, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int exported = 0;
    for (auto _ : state) {
        const auto products = readScale(s_scaleDb->connection());
        exported = int(kd::devices::exportUrano(folder.path(), products).nomes.size());
    }
    state.counters["products"] = exported;
}
BENCHMARK(BM_Urano20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    s_scaleDb.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    fillScaleProducts(s_scaleDb->connection());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the database while the application object still exists. Left to static destruction,
    // it would go only after main had returned.
    s_scaleDb.reset();
    return 0;
}
