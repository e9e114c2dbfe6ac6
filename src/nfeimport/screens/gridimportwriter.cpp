/*
 * Writes the rows that go with the items of an imported note: movement details, a new or repriced
 * catalogue product, and a cost-history row. The base class supplies the connection and the code
 * source; writeItems prepares its statements once on that connection and then loops over the
 * items. generateFromEmission stands apart: it touches no database and works on the document in
 * memory, splitting the note's total into payables.
 */
#include "nfeimport/screens/gridimportwriter.h"
#include "catalogue/product/productrepository.h"

#include "frame/codehelpers.h"
#include "nfeimport/core/importrules.h"
#include "nfeimport/core/importwriter.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QHash>
#include <QSqlQuery>

namespace kd::nfeimport {

// An empty clock falls back to the system time; passing one fixes the date that the product and
// history rows get.
GridImportWriter::GridImportWriter(db::Connection &connection, CodeSource codes, Clock clock)
    : ImportWriter(connection, std::move(codes))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void GridImportWriter::writeItems(const ImportDocument &doc, const purchasing::PurchaseNote &note)
{
    db::Connection &conn = connection();
    const QString supplier = note.fornecedor();
    // Read once, so that the items of one note share the same date even when the loop runs past
    // midnight.
    const QDateTime now = m_clock();
    MovementDetails movement(conn);
    catalogue::ProductRepository products(conn);
    QSqlQuery supplierCode = db::prepare(
        conn,
        QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
                       "values (?, ?, ?, 0)"));
    PreviousPrices previous(conn);
    QSqlQuery history = db::prepare(
        conn, QStringLiteral("insert into C000142 (CODIGO, COD_PRODUTO, DATA, "
                             "PRECO_CUSTO, PRECO_VENDA, PORCENTAGEM) values "
                             "(?, ?, ?, ?, ?, ?)"));

    for (const purchasing::PurchaseItem &item : note.items) {
        const QString codproduto = item.text(QStringLiteral("CODPRODUTO"));
        // Both figures are rounded before use, so the product and its history row carry the same
        // cost and price; the margin is passed on as it stands.
        const double cost = text::Arredondar(3, item.number(QStringLiteral("PRECOCUSTO")));
        const double price = text::Arredondar(3, item.number(QStringLiteral("PRECOVENDA")));
        const double margin = item.number(QStringLiteral("PMARGEM"));

        movement.record(doc, note, item, codproduto);

        if (registersProduct(item)) {
            const QString cst = item.text(QStringLiteral("CST"));
            const auto [situacao, csosn] = taxSituation(cst);
            const QString cProd = item.attachments.value(kSupplierCode).toString();
            products.importFromGridNote({codproduto, cProd, item.text(QStringLiteral("CODBARRA")),
                                         item.text(QStringLiteral("PRODUTO")), supplier,
                                         item.text(QStringLiteral("UN_FRACAO")).left(2),
                                         item.text(QStringLiteral("CLASSIFICACAO_FISCAL")), cst,
                                         situacao, csosn,
                                         item.number(QStringLiteral("IPI_ALIQUOTA")),
                                         now.date().startOfDay(), cost, price, margin});
            if (!cProd.isEmpty())
                db::bindAndExec(supplierCode, {supplier, codproduto, cProd});
        } else {
            // What the product had before the note (the item's own step may have kept its
            // cost already), so that deleting the note can give it back.
            previous.keep(codproduto, item.codigo());
            // Must follow previous.keep, since it replaces the prices that keep is there to
            // record.
            products.setImportPrices(codproduto, cost, price, margin);
        }

        // Each item draws its own code; the round trip through a number drops leading zeros, so
        // 000123 is stored as 123.
        const QString code = QString::number(nextCode(QStringLiteral("000142")).toLongLong());
        db::bindAndExec(history, {code, codproduto, now.date(), cost, price, margin});
    }
}

void generateFromEmission(ImportDocument &doc, int count)
{
    const double total = doc.total();
    // Written as a negation so that a total that is not a number is refused too, before anything
    // in the document changes.
    if (!(total > 0))
        throw ImportRefused(QStringLiteral("Esta nota fiscal não possue valor!"),
                            QStringLiteral("Erro"));
    // Appended after the rows already there: a row's due month and number follow its place.
    if (count > 0) {
        const QList<text::Money> parts = text::Money::split(text::Money(total), count);
        for (int k = 0; k < count; ++k) {
            const int r = int(doc.note.payables.size());
            payables::Payable p;
            p.emission = doc.emission;
            // Counted from the emission date and not from the row before: after 31 January come 28
            // or 29 February and then 31 March, because addMonths clips to the end of the month
            // afresh each time.
            p.due = doc.emission.addMonths(r);
            p.account = doc.note.header.text(QStringLiteral("OBS5"));
            p.supplier = doc.supplier();
            p.value = parts.at(k).toDouble();
            // With two rows already there the first new one has r = 2, so its document ends in
            // /03.
            p.document = doc.numero() + QLatin1Char('/')
                         + frame::zerarcodigo(QString::number(r + 1), 2);
            p.invoice = doc.numero();
            p.invoiceLink = doc.numero();
            p.history = QStringLiteral("Duplicata a Pagar");
            p.kind = QStringLiteral("DUPLICATA");
            p.state = payables::Aberta;
            p.register_ = QStringLiteral("000099");
            doc.note.payables.append(p);
        }
    }
    doc.note.header.set(QStringLiteral("OBS8"), QString::number(count));
    doc.note.pending = true;
}

} // namespace kd::nfeimport
