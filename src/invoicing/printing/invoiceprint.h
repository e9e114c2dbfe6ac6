#pragma once

// A stored legacy invoice made ready for its print window: its header with the customer's,
// carrier's and nature-of-operation texts, the customer and carrier rows, the items in
// item order, the cl00004 lines laid out on the pre-printed form's pages and the summary
// lines of the report header. Everything is in memory and belongs to the one print.

#include "invoicing/printing/printlines.h"
#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::invoicing::printing {

struct InvoicePrint
{
    QVariantMap header;   // c000061 and the look-up texts (ContinuousForm::header)
    QVariantMap customer; // c000007
    QVariantMap carrier;  // c000010
    QList<PrintItem> items;
    report::RowSet lines; // cl00004
    lookups::ReportHeader reportHeader;
    double qtde_total_item = 0;
};

// The c000061 row with `cliente`, `endereco`, `cpf`, `rg`, `TRANSPORTADOR`,
// `transp_endereco`, `transp_cidade`, `transp_uf`, `transp_cpf`, `transp_rg` and `natureza`;
// empty when there is none. Throws kd::db::Error.
QVariantMap invoiceHeader(db::Connection &connection, const QString &codigo);
// One row of a table by CODIGO (c000007, c000010); empty when there is none.
QVariantMap rowByCode(db::Connection &connection, const QString &table, const QString &codigo);

// Lays out the invoice `codigo` as the page settings of c000001 and the workstation's
// masks say. Throws kd::Error when the invoice does not exist, kd::db::Error.
std::unique_ptr<InvoicePrint> prepareInvoicePrint(frame::Tfrmmodulo &modulo,
                                                  const QString &codigo);

} // namespace kd::invoicing::printing
