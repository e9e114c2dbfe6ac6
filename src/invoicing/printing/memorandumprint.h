#pragma once

// An export memorandum made ready for its print window: the memorandum and its sender
// invoice rows, the sender (printed in the customer block), the export invoice's header and
// items laid out on the pre-printed form's pages, and the two CFOP subtotals of the report
// header. A memorandum whose invoice is not found gets only blank rows and sums of 0.

#include "invoicing/printing/printlines.h"
#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QVariantMap>

#include <memory>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::invoicing::printing {

struct MemorandumPrint
{
    QVariantMap memorandum; // c000094
    QVariantMap entrada;    // c000095
    QVariantMap sender;     // c000007 of CODFORNECEDOR
    QVariantMap header;     // the export invoice (invoiceHeader); empty when not found
    QList<PrintItem> items;
    report::RowSet lines;
    lookups::ReportHeader reportHeader;
};

// Throws kd::Error when the memorandum does not exist, kd::db::Error.
std::unique_ptr<MemorandumPrint> prepareMemorandumPrint(frame::Tfrmmodulo &modulo,
                                                        const QString &codigo);

} // namespace kd::invoicing::printing
