#pragma once

// Trade bills (duplicatas): the record the template "rel\f000150.fr3" reads as "fsduplicata",
// one row per instalment, every field text; the invoice number, value and list of sales of
// a renegotiation; and the preview of the template.

#include "platform/report/rowset.h"
#include "receivables/documents/renegotiation.h"

#include <QString>

#include <functional>

class QWidget;

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::receivables::documents {

// "Número:", "Valor:" and the sales renegotiated of a trade bill's invoice.
struct TradeBillInvoice
{
    QString numero;
    QString valor; // "###,###,##0.00"
    QString notas; // empty unless several instalments were renegotiated
};

// One sale: its number and total; several: "VARIAS", one entry per sale (number and total
// grouped and summed, each sale's total taken once) and the sum of all.
TradeBillInvoice tradeBillInvoice(const QList<RenegotiatedSale> &sales);

// An empty "fsduplicata" with its columns.
report::RowSet tradeBillRowSet();

// The sale of an instalment as the trade bill names it (coupon number and total, or the sale
// code and the instalment's balance when the sale row is missing).
RenegotiatedSale saleOfInstalment(db::Connection &connection, const QString &codvenda,
                                  double restante);

// Appends the bill of an instalment, reading its customer from c000007; `restante` is its
// balance today. Failures are kd::db::Error.
void appendTradeBill(report::RowSet &bills, const frame::Tfrmmodulo &modulo,
                     db::Connection &connection, const Instalment &row, double restante,
                     const TradeBillInvoice &invoice);

// The bills of a renegotiation's new instalments, by due date, sorted by their number.
report::RowSet renegotiatedTradeBills(frame::Tfrmmodulo &modulo, const QString &saleCode,
                                      const TradeBillInvoice &invoice);
// "Duplicatas - Individual": one bill per marked row, each with its own sale as invoice.
report::RowSet individualTradeBills(frame::Tfrmmodulo &modulo, const QList<ListedRow> &marked);

// Shows the report (modally by default); tests export it instead.
using PreviewRunner = std::function<void(report::Report &)>;

// Loads rel/f000150 from the program folder, prepares it over the bills and hands it to the
// runner (the modal preview when empty). Answers the reason when it cannot, else empty.
QString previewTradeBills(report::RowSet &bills, const QString &programFolder,
                          const PreviewRunner &runner, QWidget *owner);

} // namespace kd::receivables::documents
