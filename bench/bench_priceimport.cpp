// The pharmacy price-list import: a published table of 20,000 medicines over a catalogue of
// 50,000 products, read once and applied in one unit of work. Embedded database (target:
// within 20 s).
#include "catalogue/variants/pricelistimport.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <shapefil.h>

#include <optional>

namespace {

// Fills a fresh catalogue and writes a matching DBF table, then times reading that table and
// running the import over it. main() prepares both before the benchmark starts and hands them over
// through s_connection and s_table. s_connection only points into the database that main() owns,
// so it is valid while main() runs. The table is read inside the timed loop, so parsing the file
// counts too.
kd::db::Connection *s_connection = nullptr;
QString s_table;

// Gives 789 and ten digits, the 13 characters MED_BARRA holds: barcode(7) is 7890000000007.
QString barcode(int i)
{
    return QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char(u'0'));
}

void fill(kd::db::Connection &c, const QString &table)
{
    kd::db::Transaction unitOfWork(c);
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral(
               "INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, CODBARRA, PRECO_PROMOCAO, "
               "PRECOVENDA, PRECOCUSTO, INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, "
               "PISCOFINS) VALUES (?, ?, 'UN', ?, ?, 10, 5, 2, 0, 0, 0, 'S')"));
    // Products take the even barcodes from 0 to 99998, while the table below runs from 0 to 19999.
    // They meet at 10,000 even ones, those of the first 10,000 products. Every third product has a
    // promotion price of 20, above its sale price of 10; the others have 0.
    for (int i = 0; i < 50000; ++i)
        kd::db::bindAndExec(product, {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char(u'0')),
                                      QStringLiteral("MEDICAMENTO %1").arg(i), barcode(i * 2),
                                      i % 3 == 0 ? 20.0 : 0.0});
    unitOfWork.commit();

    DBFHandle h = DBFCreate(QFile::encodeName(table).constData());
    const int fBarcode = DBFAddField(h, "MED_BARRA", FTString, 13, 0);
    const int fDescription = DBFAddField(h, "MED_DES", FTString, 40, 0);
    const int fConsumer = DBFAddField(h, "MED_PCO1", FTDouble, 12, 2);
    const int fList = DBFAddField(h, "MED_PLA1", FTDouble, 12, 2);
    const int fIngredient = DBFAddField(h, "MED_PRINCI", FTString, 80, 0);
    // Every other barcode of the table is one of the catalogue's.
    for (int r = 0; r < 20000; ++r) {
        DBFWriteStringAttribute(h, r, fBarcode, barcode(r).toLatin1().constData());
        DBFWriteStringAttribute(h, r, fDescription, "MEDICAMENTO");
        DBFWriteDoubleAttribute(h, r, fConsumer, 10.0 + r % 50);
        DBFWriteDoubleAttribute(h, r, fList, 6.0 + r % 30);
        DBFWriteStringAttribute(h, r, fIngredient, "PRINCIPIO ATIVO");
    }
    // Closing writes out the pending record and the header, so the table can be read only after
    // this.
    DBFClose(h);
}

void BM_PriceListImport(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<kd::catalogue::PriceListTable> table
            = kd::catalogue::PriceListTable::read(s_table);
        if (!table) {
            // SkipWithError() does not leave the loop by itself, hence the break.
            state.SkipWithError("table not read");
            break;
        }
        kd::catalogue::PharmacyPriceImport import(*s_connection);
        const kd::catalogue::PriceImportResult result = import.run(*table);
        state.counters["updated"] = result.updated;
    }
}
// One iteration, because a run writes prices into the catalogue and a second one would start from
// changed data.
BENCHMARK(BM_PriceListImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    s_table = folder.path() + QStringLiteral("/tabela.dbf");
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    fill(*s_connection, s_table);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
