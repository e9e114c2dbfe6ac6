#pragma once

#include "platform/report/rowset.h"
#include "stock/documents/writeoff.h"

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::stock {

// The names the header's look-up fields show.
struct WriteOffNames
{
    QString cliente;
    QString vendedor;
    QString filial;
};

// The rows of the write-off's template: the header (fsorcamento, with cliente, vendedor,
// filial and the kind's text) and its lines (fsitembaixa_produtos).
struct WriteOffRows
{
    report::RowSet fsorcamento;
    report::RowSet fsitembaixaProdutos;
};

WriteOffRows writeOffRows(const WriteOff &doc, const WriteOffNames &names);

// Loads the kind's template from the program folder and prepares it; the caller's header row
// holds LINHA8 (writeOffLinha8). Empty when the pages are ready, else the message to show.
QString prepareWriteOff(report::Report &printout, const QString &programFolder, int tipo,
                        WriteOffRows &rows, report::RowSet &emitente, report::RowSet &header);

} // namespace kd::stock
