#pragma once

#include "platform/report/rowset.h"

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::stock {

// The rows the inventory book's template reads: the period's rows ordered by classification,
// CST, rate and description (with nome_aliquota), the totals per classification, CST and rate
// (fstotal) and per classification (fstotal_TIPO). Read in a read-only unit of its own.
struct BookRows
{
    report::RowSet fsinventario;
    report::RowSet fstotal;
    report::RowSet fstotalTipo;
};

BookRows readBookRows(db::Connection &connection, int ano, int mes);

// "TIPO", "CST" and the rate "##0.00%" joined: "MERCADORIA00018.00%".
QString bookRateName(const QString &tipo, const QString &cst, double aliquota);

// Loads rel/f000126 from the program folder and prepares the book over the rows, the issuer
// row and the report header row. Empty when the pages are ready, else the message to show.
QString prepareBook(report::Report &book, const QString &programFolder, BookRows &rows,
                    report::RowSet &emitente, report::RowSet &header);

} // namespace kd::stock
