// The terminal export by the text way: 20,000 pending change rows (16,000 of 8,000 products,
// 4,000 of 2,000 customers with open receivables) delivered to 5 checkouts' pick-up folders,
// each getting its whole load file and its rows flagged (target within 10 s embedded).
#include "exchange/terminals/terminalexport.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// This pointer and the next borrow locals of main; both must be set before fill() or the benchmark
// runs.
kd::db::Connection *s_connection = nullptr;
QTemporaryDir *s_folders = nullptr;
// Shared by fill() and reset(), so the terminals registered and the folders emptied stay the same
// set.
constexpr int kTerminals = 5;

// Pads with zeros to six digits, 42 becoming 000042; a longer number is not cut.
QString six(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char(u'0'));
}

// Writes no change row itself. Each product and each customer is written twice, by an insert and
// by an update, which accounts for 2 x 8,000 + 2 x 2,000 = 20,000 changes.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    // Removes terminals already in the table, so that only the ones added below receive a load.
    kd::db::exec(c, QStringLiteral("DELETE FROM C000059"));
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST,"
                          " ALIQUOTA, CODBARRA, PRECO_PROMOCAO, INVERTE_PRECO_QTD)"
                          " VALUES (?, ?, 'UN', ?, '060', 18, ?, 0, 0)"));
    QSqlQuery price = kd::db::prepare(
        c, QStringLiteral("UPDATE C000025 SET PRECOVENDA = PRECOVENDA + 1 WHERE CODIGO = ?"));
    // For i = 301 this gives code 000301, price 2.5 and bar code 7890000000301, always 13 digits.
    // The accented name sends characters outside ASCII through the text files.
    for (int i = 1; i <= 8000; ++i)
        kd::db::bindAndExec(product,
                            {six(i), QStringLiteral("PRODUTO ÁÇÃO %1").arg(i), 1.5 + i % 300,
                             QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'))});
    for (int i = 1; i <= 8000; ++i)
        kd::db::bindAndExec(price, {six(i)});
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF, UF)"
                          " VALUES (?, ?, 1, 500, '123.456.789-09', 'MG')"));
    QSqlQuery limit = kd::db::prepare(
        c, QStringLiteral("UPDATE C000007 SET LIMITE = 800 WHERE CODIGO = ?"));
    QSqlQuery open = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000049 (CODIGO, CODCLIENTE, SITUACAO, VALOR_ATUAL)"
                          " VALUES (?, ?, 1, ?)"));
    for (int i = 1; i <= 2000; ++i) {
        kd::db::bindAndExec(customer, {six(i), QStringLiteral("CLIENTE %1").arg(i)});
        kd::db::bindAndExec(limit, {six(i)});
        // Customer 000042 gets 000042/1, 000042/2 and 000042/3 with 10, 20 and 30, so each
        // customer owes 60 in open receivables.
        for (int k = 1; k <= 3; ++k)
            kd::db::bindAndExec(open, {six(i) + QStringLiteral("/%1").arg(k), six(i), 10.0 * k});
    }
    // Codes 001001 to 001050.
    for (int i = 1; i <= 50; ++i)
        kd::db::exec(c,
                     QStringLiteral("INSERT INTO C000003 (CODIGO, USUARIO, SENHA, NIVEL)"
                                    " VALUES (?, ?, 'ABCDEF', 3)"),
                     {six(1000 + i), QStringLiteral("OPERADOR%1").arg(i)});
    for (int t = 1; t <= kTerminals; ++t) {
        // reset() builds this same path again to empty the folder; the two must change together.
        const QString folder = s_folders->path() + QStringLiteral("/caixa%1").arg(t);
        QDir().mkpath(folder);
        kd::db::exec(c,
                     QStringLiteral("INSERT INTO C000059 (DESCRICAO, CX, HOSTNAME, CAMINHO,"
                                    " ATUALIZAR) VALUES (?, ?, ?, ?, 'SIM')"),
                     {QStringLiteral("CAIXA %1").arg(t), QString::number(t),
                      QStringLiteral("caixa%1").arg(t), folder});
    }
    unitOfWork.commit();
}

// Puts back the state before an export: no row flagged for any of the five terminals, and no file
// left in their folders. The folders themselves stay.
void reset(kd::db::Connection &c)
{
    kd::db::exec(c, QStringLiteral("UPDATE C000058 SET C01 = 0, C02 = 0, C03 = 0, C04 = 0,"
                                   " C05 = 0, SITUACAO = 0"));
    for (int t = 1; t <= kTerminals; ++t) {
        QDir folder(s_folders->path() + QStringLiteral("/caixa%1").arg(t));
        for (const QString &f : folder.entryList(QDir::Files))
            folder.remove(f);
    }
}

void BM_TwentyThousandRowsToFiveTerminals(benchmark::State &state)
{
    kd::exchange::terminals::TerminalExportServices services{
        *s_connection,
        kd::exchange::terminals::TerminalSettings{},
        {},
        [] { return QDateTime::currentDateTime(); },
        s_folders->path()};
    kd::exchange::terminals::TerminalExport exporter(services);
    for (auto _ : state) {
        // Without the reset, a second iteration would find the rows already flagged and have
        // little to export. Pausing keeps it out of the time.
        state.PauseTiming();
        reset(*s_connection);
        state.ResumeTiming();
        exporter.processText(true);
        state.PauseTiming();
        // Counts the rows still unflagged for the fifth terminal only; 0 means that it received
        // them all. Each iteration overwrites the value, so the last one is shown.
        state.counters["pending_left"] = kd::db::scalar(*s_connection,
                                                        QStringLiteral("SELECT COUNT(*) FROM"
                                                                       " C000058 WHERE C05 = 0"))
                                             .toInt();
        state.ResumeTiming();
    }
    state.counters["rows"]
        = kd::db::scalar(*s_connection, QStringLiteral("SELECT COUNT(*) FROM C000058")).toInt();
}
BENCHMARK(BM_TwentyThousandRowsToFiveTerminals)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // A platform given from outside is kept. The choice must be made before the application object
    // is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    kd::dialogs::setBackend(&dialogs);
    // Declared before the database, so the folders are removed only after the database is gone.
    QTemporaryDir folders;
    s_folders = &folders;
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    // Drops change rows that the template may have brought along, so the load consists of what
    // fill() causes. It must therefore run before fill().
    kd::db::exec(*s_connection, QStringLiteral("DELETE FROM C000058"));
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
