#pragma once

#include "salesdocs/printing/salecontext.h"

#include <QString>
#include <QVariant>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::salesdocs {

// The printing settings of the configuration row, read when the dialog shows.
struct SalePrintSettings
{
    QVariant tipoNota;  // VENDA_TIPONOTA; null counts as 0
    int vias = 0;       // VENDA_QTDE_VIAS_NOTA
    int subirPapel = 0; // BOBINA_SUBIRPAPEL
    QString porta;      // VENDA_PORTA_IMPRESSORA
};

// Reads the configuration row. Throws kd::db::Error.
SalePrintSettings loadSalePrintSettings(db::Connection &connection);

// The sale row joined with its customer (a sale whose customer row is missing is not found)
// and its seller, when it has one. Throws kd::db::Error.
SaleRecord loadSaleRecord(db::Connection &connection, const QString &codigo);

// The sale's receivables (c000049 by CODVENDA) with the customer's name. Throws kd::db::Error.
QList<SaleReceivable> loadSaleReceivables(db::Connection &connection, const QString &codigo);

// The sale printer's path: this workstation's own ("imp-ven" in its settings file) when it
// has one, else the shop's configured path.
QString salePrinterPath(const QString &workstationSettingsPath, const QString &configured);

} // namespace kd::salesdocs
