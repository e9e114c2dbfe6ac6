// A workstation saving a note of supplier 000012 with one item of 3 units of product
// 000031, lot "L1", spread over grid cell 000101, on the test server: reads the database
// from its standard input, then the step at which it says "step" and waits for a line
// ("Items", "Movements", "Payables", "Parts" after the item part; "none" never stops), then
// the note's number. It ends saying "done".
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "purchasing/items/itemattachments.h"
#include "purchasing/items/itemwriterpart.h"
#include "purchasing/note/purchasenotewriter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// Returns 0 once the note is saved and 1 after a kd::Error, whose text goes to standard error so
// that standard output carries only the protocol words.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    // Every read goes through this one stream. QTextStream reads ahead, so a second reader on
    // stdin could miss lines already buffered here.
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString stopAt = in.readLine();
    const QString numero = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        // Built from the parameters and not from the connection, so codes are not drawn through
        // the connection that saves the note.
        kd::frame::Codifica codes(params);
        const auto codeSource = [&codes](const QString &counter) {
            return codes.codifica(counter);
        };
        kd::purchasing::PurchaseNote note = kd::purchasing::PurchaseNote::fresh(
            codes.codifica(QStringLiteral("000087")), QDate(2026, 2, 2));
        kd::purchasing::ColumnRow &h = note.header;
        h.set(QStringLiteral("NUMERO"), numero);
        h.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
        h.set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"));
        h.set(QStringLiteral("MODELO"), QStringLiteral("55"));
        h.set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 1, 31));
        kd::purchasing::PurchaseItem item;
        const QString code = codes.codifica(QStringLiteral("000032"));
        item.set(QStringLiteral("CODIGO"), code);
        item.set(QStringLiteral("CODLANCAMENTO"), code);
        item.set(QStringLiteral("CODPRODUTO"), QStringLiteral("000031"));
        item.set(QStringLiteral("QTDE"), 3.0);
        item.set(QStringLiteral("FRACAO"), 1.0);
        item.set(QStringLiteral("TOTAL"), 30.0);
        item.set(QStringLiteral("SUBTOTAL"), 30.0);
        item.set(QStringLiteral("UNITARIO"), 10.0);
        item.set(QStringLiteral("UN_COMPRA"), QStringLiteral("UN"));
        item.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L1"));
        // The single cell takes all 3 units of the item.
        kd::purchasing::items::attach::setGrid(item, {{QStringLiteral("000101"), {}, 3}});
        kd::purchasing::items::attach::setProductUpdate(item, {true});
        note.items << item;

        kd::purchasing::PurchaseNoteWriter writer(connection, codeSource);
        // Must come before the "Parts" callback is added below, so that the stop falls after the
        // item part's work and still inside the open transaction.
        kd::purchasing::items::installItemPart(writer, connection, codeSource);
        bool stopped = false;
        // Stops at most once, at the requested step. The flush is needed because output to a pipe
        // is buffered: without it the parent would wait for "step" while this process waits for
        // its line.
        const auto stop = [&](const QString &name) {
            if (stopped || stopAt != name)
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        };
        // Indexed by the numeric value of Step, so the order must match that enumeration and a new
        // step needs a name here.
        const char *names[] = {"Items", "Movements", "Payables"};
        writer.setStepHook([&](kd::purchasing::PurchaseNoteWriter::Step step) {
            stop(QLatin1String(names[int(step)]));
        });
        writer.addPart({[&](kd::db::Transaction &, const kd::purchasing::PurchaseNote &) {
                            stop(QStringLiteral("Parts"));
                        },
                        {},
                        {}});
        writer.save(note);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
