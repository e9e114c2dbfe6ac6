// A workstation saving note 001234 of supplier 000012, model 55 (two items, three payables)
// on the test server: reads the database to reach from its standard input (no password in
// the process list), then the step of the writer at which it says "step" and waits for a
// line (to be killed, or let go); "none" never stops. It ends saying "done", or "duplicate"
// when the note was already there.
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "purchasing/note/notebilling.h"
#include "purchasing/note/purchasenotewriter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

kd::purchasing::PurchaseItem noteItem(kd::frame::Codifica &codes, const QString &product,
                                      double qtde, double total)
{
    kd::purchasing::PurchaseItem item;
    const QString code = codes.codifica(QStringLiteral("000032"));
    item.set(QStringLiteral("CODIGO"), code);
    item.set(QStringLiteral("CODLANCAMENTO"), code);
    item.set(QStringLiteral("CODPRODUTO"), product);
    item.set(QStringLiteral("QTDE"), qtde);
    item.set(QStringLiteral("TOTAL"), total);
    item.set(QStringLiteral("SUBTOTAL"), total);
    item.set(QStringLiteral("UN_COMPRA"), QStringLiteral("UN"));
    return item;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        kd::purchasing::PurchaseNote note = kd::purchasing::PurchaseNote::fresh(
            codes.codifica(QStringLiteral("000087")), QDate(2026, 2, 2));
        kd::purchasing::ColumnRow &h = note.header;
        h.set(QStringLiteral("NUMERO"), QStringLiteral("001234"));
        h.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
        h.set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"));
        h.set(QStringLiteral("MODELO"), QStringLiteral("55"));
        h.set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 1, 31));
        note.items << noteItem(codes, QStringLiteral("000030"), 2, 60)
                   << noteItem(codes, QStringLiteral("000031"), 4, 40);
        note.display.total = 100;
        kd::purchasing::generatePayables(note, 3);

        kd::purchasing::PurchaseNoteWriter writer(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        const char *names[] = {"Items", "Movements", "Payables"};
        bool stopped = false;
        writer.setStepHook([&](kd::purchasing::PurchaseNoteWriter::Step step) {
            if (stopped || stopAt != QLatin1String(names[int(step)]))
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        writer.save(note);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::purchasing::NoteRefused &refused) {
        const bool duplicate = refused.text()
                               == kd::purchasing::PurchaseNoteWriter::duplicateMessage();
        std::printf(duplicate ? "duplicate\n" : "refused\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
