#pragma once

// What the benches over windows start with: Qt off screen with its messages answered without a
// word, the catalogue database, a data module on it, and the benchmarks run.

#include "benchserver.h"
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace kd::bench {

// Made first in main and gone last.
class BenchApplication
{
public:
    BenchApplication(int &argc, char **argv)
        : m_app(offscreen(argc), argv)
    {
        m_dialogs.setFailureHandler([](const QString &) {});
        dialogs::setBackend(&m_dialogs);
    }

private:
    static int &offscreen(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
    dialogs::ScriptedDialogs m_dialogs;
};

// A fresh copy of the catalogue with the schema updated: embedded, or on a Firebird server of
// the bench's own (and embedded when it does not start, which it says).
class BenchCatalogue
{
public:
    enum class Where { Embedded, ServerIfRunning };

    explicit BenchCatalogue(Where where = Where::Embedded)
    {
        const auto build = [](db::Connection &c) { schema::updateSchema(c); };
        if (where == Where::ServerIfRunning) {
            m_private = std::make_unique<PrivateServer>();
            QString reason;
            m_server = testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                           build);
            if (m_server) {
                std::fprintf(stderr, "on the local Firebird server\n");
                return;
            }
            std::fprintf(stderr, "no server (%s): embedded\n", qPrintable(reason));
        }
        m_embedded = std::make_unique<testing::TestDatabase>(
            testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    }

    db::Connection &connection()
    {
        return m_server ? m_server->connection() : m_embedded->connection();
    }
    db::ConnectionParams params() const
    {
        return m_server ? m_server->params() : m_embedded->params();
    }

private:
    // The server's copy goes before the embedded one, and the server after both.
    std::unique_ptr<PrivateServer> m_private;
    std::unique_ptr<testing::TestDatabase> m_embedded;
    std::unique_ptr<testing::ServerTestDatabase> m_server;
};

// The data module on the catalogue; prepare sets it up before it connects.
inline std::unique_ptr<frame::Tfrmmodulo> openDataModule(
    const BenchCatalogue &catalogue, const std::function<void(frame::Tfrmmodulo &)> &prepare = {})
{
    auto modulo = std::make_unique<frame::Tfrmmodulo>();
    if (prepare)
        prepare(*modulo);
    modulo->Conexao.open(catalogue.params());
    return modulo;
}

// A failure of a benchmark (a setting refused, a database that cannot open) ends the bench
// with its one line and a failing status, never with an uncaught exception.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace kd::bench
