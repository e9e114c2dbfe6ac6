// The catalogue exchange files on the embedded engine: 50,000 products and 20,000 customers
// (a fifth of them with observations) written as qv_produto.txt, qv_cliente.txt and
// qv_mensagem.txt (target within 10 s), and those files read into an empty database (target
// within 60 s).
#include "exchange/catalogue/catalogueexport.h"
#include "exchange/catalogue/catalogueimport.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace kd::exchange::catalogue;

// Borrowed pointers to objects that main owns. A benchmark function receives only its State, so
// the databases and the scratch folder reach it this way; main sets all three before the
// benchmarks run.
kd::db::Connection *s_source = nullptr;
kd::db::Connection *s_target = nullptr;
QTemporaryDir *s_folder = nullptr;
constexpr int kProducts = 50000;
constexpr int kCustomers = 20000;

// Pads to the six digits of the code columns: 42 gives "000042". A number of more than six digits
// would come out longer, not cut.
QString six(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char(u'0'));
}

// Runs on the source database only. The tables are emptied first, so the rows found afterwards are
// exactly the ones inserted here, all in one unit of work.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    for (const char *table : {"C000025", "C000007", "C000058", "C000100"})
        kd::db::exec(c, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Prepared once and run 50,000 times. Its seven placeholders are bound by position, so the
    // values in the loop must keep the order code, barcode, name, date, cost, price, stock.
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE,"
                          " DATA_CADASTRO, CODGRUPO, CODSUBGRUPO, CODFORNECEDOR, CODMARCA,"
                          " PRECOCUSTO, PRECOVENDA, ESTOQUE, ESTOQUEMINIMO, CODALIQUOTA, CST,"
                          " ALIQUOTA, SITUACAO, USA_BALANCA, USA_SERIAL, USA_GRADE,"
                          " PRECO_PROMOCAO, INVERTE_PRECO_QTD) VALUES (?, ?, ?, 'UN', ?, '000001',"
                          " '000002', '000003', '000004', ?, ?, ?, 2, 'T18', '000', 18, 1, 0, 0,"
                          " 0, 0, 0)"));
    // For i = 1 the row is code 000001, barcode 7890000000001, registered on 2 January 2024, cost
    // 2.25, price 3.5 and stock -4. Stock runs from -5 to 34, so negative quantities pass through
    // the files too, and the accented names carry letters outside ASCII.
    for (int i = 1; i <= kProducts; ++i)
        kd::db::bindAndExec(product,
                            {six(i), QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')),
                             QStringLiteral("PRODUTO AÇÚCAR ÇÃO %1").arg(i),
                             QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(10, 0)),
                             1.25 + i % 97, 2.5 + i % 300, double(i % 40 - 5)});
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP,"
                          " TELEFONE1, CPF, LIMITE, SITUACAO, TIPO, DATA_CADASTRO, NASCIMENTO,"
                          " OBS1) VALUES (?, ?, 'RUA DA CONCEIÇÃO, 100', 'CENTRO', 'SÃO PAULO',"
                          " 'SP', '01234-567', '(11) 91234-5678', '111.444.777-35', 500, 1, 0,"
                          " ?, '21/04/1980', ?)"));
    // A null QTime beside a valid date gives midnight. Every fifth customer gets an observation,
    // 4,000 in all, and the others a null OBS1.
    for (int i = 1; i <= kCustomers; ++i)
        kd::db::bindAndExec(customer,
                            {six(i), QStringLiteral("CLIENTE JOSÉ %1").arg(i),
                             QDateTime(QDate(2023, 1, 1).addDays(i % 700), QTime()),
                             i % 5 == 0 ? QVariant(QStringLiteral("Paga em dia")) : QVariant()});
    unitOfWork.commit();
}

// The trailing slash is needed: callers append the file name directly to this path.
QString folder()
{
    return s_folder->path() + QStringLiteral("/troca/");
}

void BM_ExportProductsAndCustomers(benchmark::State &state)
{
    // QTemporaryDir makes only its own root, so the subfolder is created here. mkpath also
    // succeeds when the folder is already there.
    QDir().mkpath(folder());
    // Each pass builds its own CatalogueExport and writes to the same folder, so from the second
    // pass on the files of the one before are already in place.
    for (auto _ : state) {
        const ExportOutcome out = CatalogueExport(*s_source, folder())
                                      .fullExport({ExportTable::Produtos, ExportTable::Clientes});
        benchmark::DoNotOptimize(out.files.size());
    }
    // A constant 70,000, the rows asked for, not a count taken from the files; observations are
    // not added to it.
    state.counters["lines"] = kProducts + kCustomers;
}
BENCHMARK(BM_ExportProductsAndCustomers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportIntoAnEmptyDatabase(benchmark::State &state)
{
    // With a benchmark filter the export may not have run before this, so the files are written
    // here if the product file is absent, outside the timing.
    if (!QFile::exists(folder() + QStringLiteral("qv_produto.txt"))) {
        QDir().mkpath(folder());
        CatalogueExport(*s_source, folder())
            .fullExport({ExportTable::Produtos, ExportTable::Clientes});
    }
    // A master copy of the three files. Each pass is fed from it, so its input is the same
    // whatever an earlier pass did to the files in "entrada".
    const QString kept = s_folder->path() + QStringLiteral("/kept/");
    QDir().mkpath(kept);
    for (const char *name : {"qv_produto.txt", "qv_cliente.txt", "qv_mensagem.txt"}) {
        // QFile::copy does not overwrite, so a file left from an earlier call must go first. The
        // same holds for the copies into "entrada" below.
        QFile::remove(kept + QLatin1String(name));
        QFile::copy(folder() + QLatin1String(name), kept + QLatin1String(name));
    }
    const QString in = s_folder->path() + QStringLiteral("/entrada/");
    QDir().mkpath(in);
    for (auto _ : state) {
        // Emptying the tables and laying out the input files stay outside the measured time.
        state.PauseTiming();
        kd::db::exec(*s_target, QStringLiteral("DELETE FROM C000025"));
        kd::db::exec(*s_target, QStringLiteral("DELETE FROM C000007"));
        kd::db::exec(*s_target, QStringLiteral("DELETE FROM C000058"));
        for (const char *name : {"qv_produto.txt", "qv_cliente.txt", "qv_mensagem.txt"}) {
            QFile::remove(in + QLatin1String(name));
            QFile::copy(kept + QLatin1String(name), in + QLatin1String(name));
        }
        state.ResumeTiming();
        // Built after timing resumes, so setting up the import counts in the result along with the
        // run.
        CatalogueImport run(ImportServices{*s_target, in, s_folder->path() + QLatin1Char('/'),
                                           [](const QString &) { return QString(); },
                                           [] { return QDateTime::currentDateTime(); }},
                            {}, {});
        const ImportOutcome out = run.run({ImportBox::Produtos, ImportBox::Clientes});
        // The COUNT(*) below is only a check and must not be measured. Timing is resumed
        // afterwards because the library stops the timer itself when the loop ends and expects it
        // to be running.
        state.PauseTiming();
        // Shows whether the time belongs to a whole import: a full one reads completed = 1 and
        // products = 50000.
        state.counters["completed"] = out.completed ? 1 : 0;
        state.counters["products"]
            = kd::db::scalar(*s_target, QStringLiteral("SELECT COUNT(*) FROM C000025")).toInt();
        state.ResumeTiming();
    }
}
// One pass only, so the library does not repeat the import to reach its minimum time.
BENCHMARK(BM_ImportIntoAnEmptyDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when built. A value set by the
    // caller is kept, so the bench can still run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    // The backend is handed over by address, so the object has to live until the benchmarks are
    // done.
    kd::dialogs::setBackend(&dialogs);
    QTemporaryDir folder;
    s_folder = &folder;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    // Both databases come from the same template name and build step, so they start with the same
    // schema; only the source is then filled.
    std::optional<kd::testing::TestDatabase> source;
    source.emplace(kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    std::optional<kd::testing::TestDatabase> target;
    target.emplace(kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    s_source = &source->connection();
    s_target = &target->connection();
    fill(*s_source);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the arguments it knows; anything left over ends the program with code 1
    // before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
