// A planner workstation on the test server. After the database to reach it reads a mode:
// "book" books employee 000001 on 10/03/2026 at 08:40 and says "done", or "taken" when the
// slot was gone; "finish" finishes appointment 000001 (80,00 in cash into register 000001).
// Then the step at which it says "step" and waits for a line (to be killed, or let go):
// "conflict" for a booking (inside its transaction, the employee's row taken), a closing
// step for a finishing; "none" never stops.
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "serviceorders/planner/agenda.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString mode = in.readLine();
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        auto codeSource = [&codes](const QString &counter) { return codes.codifica(counter); };
        bool stopped = false;
        auto pause = [&](const QString &step) {
            if (stopped || step != stopAt)
                return;
            stopped = true;
            say("step");
            in.readLine();
        };
        if (mode == QLatin1String("book")) {
            kd::serviceorders::AgendaStore store(connection, codeSource);
            store.setConflictHook([&] { pause(QStringLiteral("conflict")); });
            kd::serviceorders::Appointment a;
            a.data = QDate(2026, 3, 10);
            a.inicio = QTime(8, 40);
            a.fim = QTime(9, 10);
            a.codcli = QStringLiteral("000007");
            a.codfunc = QStringLiteral("000001");
            a.codserv = QStringLiteral("000100");
            a.valor = 80.0;
            say(store.book(a) ? "done" : "taken");
            return 0;
        }
        kd::serviceorders::AgendaStore store(connection, codeSource);
        const std::optional<kd::serviceorders::Appointment> a = store.read(
            QStringLiteral("000001"));
        if (!a) {
            say("missing");
            return 1;
        }
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 where codigo = '000001'"));
        registers.open();
        const QDateTime now(QDate(2026, 3, 10), QTime(10, 0));
        kd::serviceorders::OsWorkingSet set = kd::serviceorders::finishingOrder(
            *a, codes.codifica(QStringLiteral("000051")), QStringLiteral("REVISAO GERAL"), now);
        kd::serviceorders::OsClosingInput input;
        input.payments.subtotal = input.payments.total = 80.0;
        input.payments.dinheiro = 80.0;
        kd::serviceorders::OsClosingWriter writer(
            connection, kd::cash::CurrentRegister(connection, registers), codeSource);
        writer.setStepHook(kd::serviceorders::concludingHook(connection, a->codigo, now, pause));
        writer.write(set, input);
        say("done");
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
