#pragma once

// What the registers and the invoice list do with the TXT files: the carriers file of one or
// all carriers, the products file of one or all active products, and the invoice file of a
// stored invoice, with the messages the user sees. Files named without a folder go to
// `folder`. Database errors throw kd::db::Error; file errors become the failure message.

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

struct TxtExportResult
{
    bool done = false;
    QString path; // the file written (or that would have been)
};

// "NFe - Exportar Transportador Selecionado": the carrier row of `codigo`.
TxtExportResult exportSelectedCarrier(db::Connection &db, const QString &codigo,
                                      const QString &folder);
// "NFe - Exportar todos os Transportadores": every carrier with a document, by code.
TxtExportResult exportAllCarriers(db::Connection &db, const QString &folder);

// The product register's two operations.
TxtExportResult exportProduct(db::Connection &db, const QString &codigo, const QString &folder);
TxtExportResult exportActiveProducts(db::Connection &db, const QString &folder);

// "Nfe - Exportar Nota Fiscal" for the invoice of `codigo`: confirmation, the branch's
// municipality check, the file name box ("NF" + NUMERO + ".txt" by default) and the file.
TxtExportResult exportInvoice(db::Connection &db, const QString &codigo, const QString &folder);

} // namespace kd::invoicing
