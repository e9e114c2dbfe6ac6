/*
 * Gathers what a closing needs from the sale form into descriptor parts, and sends a finished text
 * document to a printer. The header and the lines are filled as separate values, so a closing can
 * adjust them before writing without changing the form's session or work table.
 */
#include "sales/closing/closingparts.h"

#include "platform/db/query.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "sales/counter/salesession.h"
#include "sales/counter/saleworktable.h"

namespace kd::sales {

SaleDescriptorHeader headerOf(const SaleSession &session, db::Connection &connection)
{
    SaleDescriptorHeader h;
    h.saleCode = session.header.vendaCodigo;
    h.saleDate = session.header.vendaData;
    // Midnight of the sale's date: no clock time is filled in here.
    h.moment = session.header.vendaData.startOfDay();
    h.customer = session.header.clienteCodigo;
    h.customerName = session.header.clienteNome;
    h.seller = session.header.vendedorCodigo;
    h.sellerName = session.header.vendedorNome;
    h.saleCash = session.header.caixaCodigo;
    h.observation = session.observacaoVenda;
    h.retirado = session.header.retirado;
    h.mode = session.natoperacao;
    // Bound to the customer code set above, so it must run after that assignment.
    h.region = db::scalar(connection,
                          QStringLiteral("select CODREGIAO from c000007 where codigo = ?"),
                          {h.customer})
                   .toString();
    return h;
}

QVector<SaleLine> linesOf(const SaleWorkTable &table)
{
    QVector<SaleLine> lines;
    for (const WorkLine &line : table.lines()) {
        SaleLine item;
        // Assigns the WorkLine part alone; the fields SaleLine adds keep their defaults, apart
        // from the unit set next.
        static_cast<WorkLine &>(item) = line;
        item.unit = table.reservedUnit(line);
        lines << item;
    }
    return lines;
}

void printText(const QString &path, const textprint::TextDocument &document,
               const SinkFactory &factory)
{
    QString reason;
    std::unique_ptr<textprint::PrintSink> sink = factory ? factory(path)
                                                         : textprint::sinkForPath(path, &reason);
    // A set factory is used without falling back to the path, and leaves the reason empty when it
    // gives no sink.
    if (!sink)
        throw textprint::PrintError(path, reason);
    textprint::printDocument(std::move(sink), document);
}

} // namespace kd::sales
