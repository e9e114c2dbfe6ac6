#pragma once

#include "exchange/catalogue/runprogress.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::exchange::catalogue {

// The boxes of the export, in the order the full export runs them.
enum class ExportTable {
    Produtos,
    Clientes,
    Seriais,
    Grade,
    Grupos,
    Subgrupos, // with the size lists
    CodigoBarras,
    Marcas,
    Fornecedores,
};

struct ExportOutcome
{
    bool completed = false; // false when cancelled or stopped by an error
    int cutBarcodes = 0;    // barcodes longer than their field, written cut
    QStringList files;      // paths written, in order
};

// Writes the exchange files into a folder: every row of the ticked tables, or the products and
// customers that the change log c000058 names between two dates. Only reads the database.
// The empty-table messages and the error of a file that cannot be written go through
// platform/dialogs; the run then goes on (empty table) or stops (file).
class CatalogueExport
{
public:
    // `folder` ends with a separator (one is added when it does not).
    CatalogueExport(db::Connection &connection, QString folder, RunProgress progress = {});

    ExportOutcome fullExport(const QList<ExportTable> &ticked);
    // Products (kind 1) and customers (kind 4) logged from `first` 00:00 to the end of `last`.
    ExportOutcome changeLogExport(const QDate &first, const QDate &last);

    // "C:/Exportar" as "C:/Exportar/"; the empty text stays empty.
    static QString withSeparator(const QString &folder);

private:
    struct Stage;
    bool exportTable(const Stage &stage, ExportOutcome &outcome);
    bool exportCustomers(const QStringList &codes, bool fromLog, ExportOutcome &outcome);
    bool exportProductCodes(const QStringList &codes, ExportOutcome &outcome);
    bool writeFile(const QString &name, const QStringList &lines, ExportOutcome &outcome);
    QStringList loggedCodes(int kind, const QDate &first, const QDate &last);

    db::Connection &m_connection;
    QString m_folder;
    RunProgress m_progress;
};

} // namespace kd::exchange::catalogue
