// The customer search of the registers typing a name prefix over 200,000 customers: the
// time from Enter to the first rows on screen (the search window's query open and its
// grid filled), by beginning and by part of the name.
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Codes are padded to six digits, which leaves room up to 999,999.
constexpr int kCustomers = 200000;

kd::testing::TestDatabase *s_database = nullptr;
// Borrowed from main; the search windows are built on this data module and its open connection.
kd::frame::Tfrmmodulo *s_modulo = nullptr;

// Builds predictable names, so the number of rows each search should find can be worked out from
// the two lists. One unit of work covers all the inserts.
void fillCustomers(kd::db::Connection &connection)
{
    const char *const first[] = {"ANA",    "BRUNO",    "CARLA",  "DANIEL", "EDUARDA",
                                 "FABIO",  "GABRIELA", "HEITOR", "ISABEL", "JOAO",
                                 "KARINA", "LUCAS",    "MARIA",  "NELSON", "OTAVIO",
                                 "PAULA",  "RAFAEL",   "SILVIA", "TIAGO",  "VERA"};
    const char *const last[] = {
        "SILVA", "SANTOS", "OLIVEIRA", "SOUZA",   "RODRIGUES", "FERREIRA", "ALVES",   "PEREIRA",
        "LIMA",  "GOMES",  "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO", "ALMEIDA", "LOPES"};
    kd::db::Transaction work(connection);
    QSqlQuery insert = kd::db::prepare(
        connection, QStringLiteral("insert into c000007 (codigo, nome, cidade, bairro, uf, "
                                   "cpf, tipo, situacao) values (?, ?, 'MACEIO', 'CENTRO', "
                                   "'AL', ?, 1, 1)"));
    for (int i = 1; i <= kCustomers; ++i) {
        // The first name changes with each i, the middle one every 20 and the last one every 320,
        // so a combination comes back after 20 * 16 * 16 = 5,120 customers. i = 1 gives "BRUNO
        // SILVA SILVA".
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QLatin1String(first[i % 20]),
                                      QLatin1String(last[(i / 20) % 16]),
                                      QLatin1String(last[(i / 320) % 16]));
        // The number added to the name keeps it unique: customer 1 becomes "BRUNO SILVA SILVA 1".
        // The cpf value is simply i padded to 11 digits.
        kd::db::bindAndExec(insert, {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                     name + QStringLiteral(" %1").arg(i),
                                     QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0'))});
    }
    work.commit();
}

// The window is built and prepared once, outside the timing. reference is the index in
// combo_referencia: the callers pass 0 for the beginning of the name and 1 for a part of it.
void search(benchmark::State &state, int reference, const QString &prefix)
{
    kd::lookups::Tfrmxloc_cliente window(*s_modulo);
    window.prepare();
    // The combo box is found by its object name; findChild gives null if the window no longer has
    // one called that, and the call would then crash.
    window.findChild<QComboBox *>(QStringLiteral("combo_referencia"))->setCurrentIndex(reference);
    window.searchEdit()->setText(prefix);
    int rows = 0;
    for (auto _ : state) {
        window.search();
        rows = window.query().recordCount();
        // Reading the first cell makes the grid's model deliver data, so the time runs up to a row
        // that could be shown.
        benchmark::DoNotOptimize(window.grid()->model()->index(0, 0).data());
    }
    state.counters["rows"] = rows;
}

void BM_CustomerSearchByBeginning(benchmark::State &state)
{
    // Matches the last names COSTA and CARVALHO, 39 customers each, so 78 of the filled names
    // begin this way.
    search(state, 0, QStringLiteral("MARIA SOUZA C"));
}
BENCHMARK(BM_CustomerSearchByBeginning)->Unit(benchmark::kMillisecond);

void BM_CustomerSearchByPart(benchmark::State &state)
{
    // Any of the 20 first names may stand in front, so 780 of the filled names contain this text.
    search(state, 1, QStringLiteral("SOUZA CARVALHO"));
}
BENCHMARK(BM_CustomerSearchByPart)->Unit(benchmark::kMillisecond);

void BM_CustomerSearchOneRow(benchmark::State &state)
{
    // The filled names that begin this way are those of customers 9, 92169 and 97289, as the
    // combination comes back every 5,120.
    search(state, 0, QStringLiteral("JOAO SILVA SILVA 9"));
}
BENCHMARK(BM_CustomerSearchOneRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set whatever the caller's environment says, and before QApplication, which reads it when
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "Cliente não encontrado!" and the like are answered, never shown.
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    kd::dialogs::setBackend(&dialogs);

    auto database = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    // Filled through the test database's own connection; the data module then opens a second one
    // to the same database with the same parameters.
    fillCustomers(database->connection());
    s_database = database.get();
    auto modulo = std::make_unique<kd::frame::Tfrmmodulo>();
    modulo->Conexao.open(database->params());
    s_modulo = modulo.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The data module goes first, so its connection is closed before the database under it is
    // removed, and both go while the QApplication still exists.
    modulo.reset();
    database.reset();
    return 0;
}
