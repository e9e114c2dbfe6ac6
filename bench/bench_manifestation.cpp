// One answer of the distribution service stored: 50 summaries, new keys, into a table that
// already knows 20,000 notes, with the NSU reached, in one unit of work. Embedded database
// (target: under 200 ms per answer).
#include "frame/schema/schemaupdate.h"
#include "nfe/services/distmessages.h"
#include "nfeimport/manifestation/manifestationstore.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Points into the database that main owns, so it is valid only while main runs the benchmarks.
kd::db::Connection *s_connection = nullptr;

// Builds an access key of 44 digits: a fixed prefix of 25 and n padded to 19. Different values of
// n give different keys.
QString keyNumber(qint64 n)
{
    return QStringLiteral("3522052233344400019055001%1").arg(n, 19, 10, QLatin1Char('0'));
}

void fill(kd::db::Connection &c)
{
    // One transaction for 20,000 rows saves a commit per row. Their keys use the numbers 0 to
    // 19999, far below the 1,000,000 at which the benchmark begins.
    kd::db::Transaction unitOfWork(c);
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA, DATA_ENTRADA, "
                          "EMITENTE, CNPJ_EMI, VALOR_NF, TIPO_NF, SIT_NF, SIT_CONF) VALUES "
                          "(NEXT VALUE FOR GEN_NOTAS_MANIFESTACAO, ?, ?, 'FORNECEDOR', "
                          "'22333444000190', 10, 'S', '0', '0')"));
    for (int i = 0; i < 20000; ++i)
        kd::db::bindAndExec(insert, {keyNumber(i), QDate(2022, 5, 1).startOfDay()});
    unitOfWork.commit();
}

void BM_StoreFiftySummaries(benchmark::State &state)
{
    kd::nfeimport::manifestation::ManifestationStore store(*s_connection);
    qint64 next = 1000000;
    for (auto _ : state) {
        state.PauseTiming();
        kd::nfe::services::TRetDistDFeInt answer;
        answer.cStat = 138;
        // Taken before the loop advances next, so the first answer carries 000000001000000,
        // fifteen digits. With maxNSU equal to it, the answer says that nothing further is
        // waiting.
        answer.ultNSU = QString::number(next).rightJustified(15, QLatin1Char('0')).toStdString();
        answer.maxNSU = answer.ultNSU;
        for (int i = 0; i < 50; ++i) {
            kd::nfe::services::TdocZipCollectionItem item;
            item.schema = kd::nfe::codes::TSchemaDFe::schresNFe;
            // Moves next on by one per summary; an answer uses 50 numbers, so the second one
            // starts at 1000050.
            item.resDFe.chDFe = keyNumber(next++).toStdString();
            item.resDFe.xNome = "Distribuidora São João Ltda";
            item.resDFe.CNPJCPF = "22333444000190";
            item.resDFe.dhEmi = kd::nfe::document::DateTime::fromDateTime(2022, 5, 19, 8, 0, 0);
            item.resDFe.vNF = kd::text::Decimal4(1234.56);
            answer.docZip.push_back(item);
        }
        // Building the answer is off the clock; the store call is what gets measured.
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.gravarResposta(answer, QDateTime::currentDateTime()));
    }
}
BENCHMARK(BM_StoreFiftySummaries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared after app, so it is destroyed first, with the application object still there.
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
