// A workstation importing an NF-e file on the test server: reads the database to reach and
// then the file and the step at which it says "step" and waits for a line (to be killed, or
// let go): "Supplier" (a new supplier's row written, not committed) or one of the writer's;
// "none" never stops. It ends saying "done", or "refused" and the
// message when the import was refused.
#include "../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "nfeimport/core/importdocument.h"
#include "nfeimport/core/importwriter.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString file = in.readLine();
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        const auto code = [&codes](const QString &counter) { return codes.codifica(counter); };
        bool stopped = false;
        kd::nfeimport::ImportReader reader(connection, code);
        // "Supplier": while a new supplier's row is written, before it is committed.
        reader.setSupplierHook([&] {
            if (stopped || stopAt != QLatin1String("Supplier"))
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        kd::nfeimport::ImportDocument doc = reader.read(file);
        kd::nfeimport::ImportWriter writer(connection, code);
        const char *names[] = {"Items", "Movements", "Payables"};
        writer.setStepHook([&](kd::purchasing::PurchaseNoteWriter::Step step) {
            if (stopped || stopAt != QLatin1String(names[int(step)]))
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        writer.save(doc);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::nfeimport::ImportRefused &refused) {
        std::printf("refused %s\n", qPrintable(refused.text()));
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
