// A workstation saving a new legacy invoice 000123 of branch 000001 for customer 000001: a
// shirt from grid cell 000401 and a phone with serial SN-A, a discount of 10,00, three equal
// instalments, a split of cash and store credit with its down payment, and the deliveries.
// It reads the database to reach from its standard input (no password in the process list),
// then the step of the writer at which it says "step" and waits to be killed ("none": it
// saves and says "done").
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "invoicing/legacy/legacysave.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

kd::invoicing::InvoiceItem savedItem(const char *product, const char *cell, const char *serial,
                                     double qtde, double unitario)
{
    kd::invoicing::InvoiceItem i;
    i.codproduto = QString::fromLatin1(product);
    i.produto = QStringLiteral("PRODUTO ") + i.codproduto;
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    i.codgrade = QString::fromLatin1(cell);
    i.serial = QString::fromLatin1(serial);
    i.qtde = qtde;
    i.unitario = unitario;
    i.subtotal = i.total = qtde * unitario;
    i.icms = 18;
    i.baseCalculo = i.subtotal;
    i.valorIcms = i.subtotal * 0.18;
    return i;
}

} // namespace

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
        const auto codeOf = [&codes](const QString &counter) { return codes.codifica(counter); };

        using kd::invoicing::LegacyInvoiceDraft;
        LegacyInvoiceDraft d = LegacyInvoiceDraft::fresh(codeOf);
        for (const auto &[column, value] :
             {std::pair{"CODCLIENTE", "000001"}, std::pair{"CFOP", "5102"},
              std::pair{"NUMERO", "000123"}, std::pair{"MODELO_NF", "55"},
              std::pair{"CODFILIAL", "000001"}, std::pair{"BAIXA_ESTOQUE", "S"},
              std::pair{"CODVENDEDOR", "000001"}})
            d.setText(QString::fromLatin1(column), QString::fromLatin1(value));
        d.header.insert(QStringLiteral("DATA"), QDate(2027, 1, 10));
        d.putItem(savedItem("000040", "000401", "", 2, 20), -1);
        d.putItem(savedItem("000050", "000501", "SN-A", 1, 60), -1);
        d.setNumber(QStringLiteral("DESCONTO"), 10);
        d.recomputeTotal();
        d.instalments = kd::invoicing::equalInstalments(d.totalNota() - 30, 3, QDate(2027, 1, 10),
                                                        QStringLiteral("000123"));

        kd::invoicing::LegacySaveSettings settings;
        settings.natureza = QStringLiteral("VENDA");
        kd::invoicing::LegacySaveResult save = kd::invoicing::computeLegacySave(d, settings);
        kd::invoicing::LegacyPayment payment;
        payment.dinheiro = 30.0;
        payment.crediario = save.draft.number(QStringLiteral("TOTAL_NOTA")) - 30;
        payment.total = save.draft.number(QStringLiteral("TOTAL_NOTA"));
        save.payment = payment;
        save.delivery = kd::salesdocs::DeliveryContext{
            save.draft.codigo(), QStringLiteral("000001"), QDate(2027, 1, 10)};
        save.deliveries = {{QStringLiteral("001"), QStringLiteral("000040"),
                            QStringLiteral("PRODUTO 000040"), QStringLiteral("UN"), 2, 1}};

        kd::invoicing::LegacyInvoiceWriter writer(connection, codeOf);
        writer.hook = [&](const char *step) {
            if (stopAt != QLatin1String(step))
                return;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine(); // killed here
        };
        const QString numero = writer.write(save, QStringLiteral("000123"));
        std::printf("done %s\n", qPrintable(numero));
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
