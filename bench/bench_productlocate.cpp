// The standard product register over a catalogue of 5,000,000 products: a product located by
// its code, beside the bare read of that product by its key. The catalogue is filled on the
// server in one block with the search-index upkeep off (the register does not read it).
#include "benchsetup.h"
#include "catalogue/product/tfrmproduto.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 5000000;

kd::frame::Tfrmmodulo *s_modulo = nullptr;

// Six characters hold the codes of millions of products in base 36, as the fill writes them.
QString code(int n)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString text(6, QLatin1Char('0'));
    for (int k = 5; k >= 0; --k, n /= 36)
        text[k] = QLatin1Char(digits[n % 36]);
    return text;
}

void fillCatalogue(kd::db::Connection &connection)
{
    QStringList triggers;
    QSqlQuery names = kd::db::exec(
        connection, QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE"
                                   " RDB$RELATION_NAME = 'C000025' AND"
                                   " COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND"
                                   " RDB$TRIGGER_NAME CONTAINING 'BUSCA'"));
    while (names.next())
        triggers << names.value(0).toString();
    names.finish();
    for (const QString &trigger : triggers)
        kd::db::exec(connection, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(trigger));
    {
        kd::db::Transaction work(connection);
        kd::db::exec(
            connection,
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE n INTEGER; DECLARE k INTEGER;"
                " DECLARE c VARCHAR(6); BEGIN WHILE (i <= %1) DO BEGIN c = ''; n = i; k = 0;"
                " WHILE (k < 6) DO BEGIN c = SUBSTRING('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'"
                " FROM MOD(n, 36) + 1 FOR 1) || c; n = n / 36; k = k + 1; END"
                " INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO,"
                " INVERTE_PRECO_QTD) VALUES (:c, 'PRODUTO ' || LPAD(MOD(:i * 7919, %1), 7, '0')"
                " || ' ' || :i, 'UN', 9.9, 0, 2); i = i + 1; END END")
                .arg(kProducts));
        work.commit();
    }
    for (const QString &trigger : triggers)
        kd::db::exec(connection, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(trigger));
    // Statistics of the filled catalogue, as a backup and restore would take them.
    QStringList indexes;
    QSqlQuery found = kd::db::exec(
        connection, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE"
                                   " RDB$RELATION_NAME IN ('C000025', 'C000100')"));
    while (found.next())
        indexes << found.value(0).toString();
    found.finish();
    for (const QString &index : indexes) {
        kd::db::Transaction statistics(connection);
        kd::db::exec(connection, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(index));
        statistics.commit();
    }
}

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

// Products spread over the catalogue, the same in both benchmarks.
QString nextCode(int &n)
{
    return code(1 + int((long long)(n++ % 1000) * 4999 % kProducts));
}

void BM_ProductRegisterLocateByCodeIn5000000(benchmark::State &state)
{
    QuietRegisterServices services;
    kd::catalogue::Tfrmproduto window(*s_modulo, services);
    window.show();
    int n = 0;
    for (auto _ : state) {
        if (!window.posicionar(nextCode(n))) {
            state.SkipWithError("a product was not located");
            break;
        }
    }
}
BENCHMARK(BM_ProductRegisterLocateByCodeIn5000000)->Unit(benchmark::kMillisecond);

// The product read by its key alone.
void BM_ProductByKeyIn5000000(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        QSqlQuery q = kd::db::exec(s_modulo->Conexao,
                                   QStringLiteral("SELECT * FROM C000025 WHERE CODIGO = ?"),
                                   {nextCode(n)});
        benchmark::DoNotOptimize(q.next());
    }
}
BENCHMARK(BM_ProductByKeyIn5000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
try {
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue;
    fillCatalogue(catalogue.connection());
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(catalogue);
    s_modulo = modulo.get();
    return kd::bench::runBenchmarks(argc, argv);
} catch (const std::exception &error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
}
