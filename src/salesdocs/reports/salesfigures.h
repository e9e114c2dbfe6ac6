#pragma once

// The figures of the sales reports that are worked out row by row rather than in one
// statement: commissions, the ABC classes and the sales per hour of the day. They are kept
// in memory (no shared work table), so that two workstations never see each other's rows.

#include "platform/report/rowset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kd::salesdocs::reports {

// sellers: code and name, in code order. sales: the active sales of the period with a
// cash part (CODVENDEDOR, SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP,
// MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_FINANCEIRA, MEIO_CREDIARIO, P5, P3); receipts: the
// paid receivables of the period (CODVENDEDOR, VALOR_PAGO, P5, P3). At most a "VENDA A
// VISTA" and a "RECEBIMENTOS" row per seller, amounts to the cent.
report::RowSet commissionRows(const QList<QPair<QString, QString>> &sellers,
                              const report::RowSet &sales, const report::RowSet &receipts);

// rows: CODIGO, CAMPO1, VALOR1 (quantity), VALOR2 (profit). Sets VALOR3 (share of the total
// profit) and CAMPO3 (A from 70, B from 20, C below) on every row with a profit, each on its
// own share; nothing when the total profit is 0. Then orders by VALOR3, largest first.
void classifyAbc(report::RowSet &rows);

// The figures of report 14 over the sale totals.
struct SaleStatistics
{
    double total = 0;
    int count = 0;
    double average = 0;
    double largest = 0;
    double smallest = 0;
};
SaleStatistics saleStatistics(const report::RowSet &totals);

// sales: HORA and TOTAL. One row per hour of the day that had sales, latest hour first,
// with the header's columns: VALOR25 hour, VALOR26 total, VALOR27 count, VALOR28 average,
// VALOR29 count / 60. header (one row) fills the other columns of the first row.
report::RowSet hourRows(const report::RowSet &sales, const report::RowSet &header);

} // namespace kd::salesdocs::reports
