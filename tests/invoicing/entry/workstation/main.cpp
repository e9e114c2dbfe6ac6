// A workstation saving an NF-e of two items (10,00 and 30,00 in cash) for branch 000001 with
// the NF-e entry form's writer: reads the database to reach from its standard input (no
// password in the process list), then the step at which it says "step" and waits to be
// killed ("none": it saves, says the number it took and "done").
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "invoicing/entry/nfeentrywriter.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        kd::invoicing::NfeEntry entry;
        kd::invoicing::NfeEntryHeader &h = entry.header;
        h.filial = QStringLiteral("000001");
        h.cliente = QStringLiteral("000001");
        h.cfop = QStringLiteral("5102");
        h.natureza = QStringLiteral("VENDA");
        h.emissao = h.saida = QDate(2026, 3, 2);
        h.proposedNumero = h.numero = QStringLiteral("000125");
        h.serie = QStringLiteral("1");
        for (const double price : {10.0, 30.0}) {
            kd::invoicing::InvoiceItem item;
            item.item = int(entry.items.size()) + 1;
            item.codproduto = QStringLiteral("000030");
            item.qtde = 1;
            item.unitario = item.subtotal = item.total = price;
            item.cfop = h.cfop;
            entry.items << item;
        }
        kd::invoicing::PaymentSplit split;
        split.total = entry.totals().totalNota;
        split.lines << kd::invoicing::PaymentLine{QStringLiteral("DINHEIRO"), split.total};

        kd::invoicing::NfeEntryWriter writer(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        const char *names[] = {"Header", "Items", "Receivables"};
        writer.setStepHook([&](kd::invoicing::NfeEntryWriter::Step step) {
            if (stopAt != QLatin1String(names[int(step)]))
                return;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine(); // killed here
        });
        kd::invoicing::BranchInfo branch;
        branch.codigo = h.filial;
        const auto saved = writer.write(entry, branch, split);
        std::printf("%s\ndone\n", qPrintable(saved.numero));
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
