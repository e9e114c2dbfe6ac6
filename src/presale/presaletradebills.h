#pragma once

// The report trade bills of a pre-sale closing: one row of "fsduplicata" per instalment,
// numbered by the order the cashier typed (six digits), "/", the register's year in two
// digits and the instalment's letter (A for the first ... Z for the 26th; "Z" and the
// number past that), sorted by that number. The template is rel/f000150 of the program
// folder when there is one, else a built-in one of four 210 x 140 mm copies.

#include "receivables/instalments.h"
#include "salesdocs/printing/salecontext.h"

#include "platform/report/rowset.h"

#include <QDate>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::presale {

struct PreSaleBills
{
    QList<receivables::PlanRow> rows; // the instalment work rows, by PRESTACAO
    salesdocs::SaleIssuer issuer;
    salesdocs::SaleCustomer customer; // the sale's customer row
    QDate cashDate;                   // the register's DATA
    int faturaOrdem = 0;
    QString faturaNumero;
    double faturaValor = 0.0;
};

QString billLetter(int prestacao);
QString billNumber(int faturaOrdem, const QDate &cashDate, int prestacao);

report::RowSet preSaleBillRows(const PreSaleBills &bills);

// The four-copy layout used when the program folder has no rel/f000150.
QByteArray builtInBillTemplate();

// Loads the template (the folder's or the built-in one) into `report` over the rows and
// prepares it; false with the report's error text when it cannot.
bool prepareBills(report::Report &report, report::RowSet &rows, const QString &programFolder);

} // namespace kd::presale
