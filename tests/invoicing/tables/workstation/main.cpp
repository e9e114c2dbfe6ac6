// A workstation numbering one invoice of branch 000001 with InvoiceNumbering::take: reads the
// database to reach from its standard input (no password in the process list), then the
// number it types (empty: it keeps the proposal). Inside its unit of work it takes the number,
// writes the invoice row, says the number and waits for a line before it commits ("done").
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "stock/ledger/retryonconflict.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString typed = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        const auto codeOf = [&codes](const QString &counter) { return codes.codifica(counter); };
        const QString branch = QStringLiteral("000001");
        // Proposed before the unit of work, as a window shows it.
        const QString proposed = kd::invoicing::InvoiceNumbering(connection).proposal(branch);
        const QString codigo = codeOf(QStringLiteral("000061"));
        QString numero;
        bool said = false;
        kd::stock::retryOnConflict(connection, [&] {
            kd::db::Transaction tx(connection);
            numero = kd::invoicing::InvoiceNumbering(connection)
                         .take({branch, proposed, typed.isEmpty() ? proposed : typed,
                                QStringLiteral("55"), QStringLiteral("1"), codigo, true});
            kd::invoicing::InvoiceStore(connection, codeOf)
                .insertHeader({{QStringLiteral("CODIGO"), codigo},
                               {QStringLiteral("NUMERO"), numero},
                               {QStringLiteral("CODFILIAL"), branch},
                               {QStringLiteral("MODELO_NF"), QStringLiteral("55")},
                               {QStringLiteral("SERIE_NF"), QStringLiteral("1")},
                               {QStringLiteral("DATA"), QDate(2026, 12, 18)},
                               {QStringLiteral("SITUACAO"), 1},
                               {QStringLiteral("INDPRES"), 1}});
            if (!said) {
                said = true;
                kd::testing::say(numero);
                in.readLine();
            }
            tx.commit();
        });
        kd::testing::say(numero);
        kd::testing::say(QStringLiteral("done"));
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
