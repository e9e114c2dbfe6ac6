#pragma once

// The pharmacy price-list import: the published medicine price table (a dBase file, read
// once and indexed by barcode) gives each product with that barcode its consumer price as the
// sale price and the list price as the cost, divided by the product's fraction, and an empty
// active ingredient. Every product is updated in one unit of work, committed once.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

struct PriceListEntry
{
    double consumerPrice = 0; // MED_PCO1
    double listPrice = 0;     // MED_PLA1
    QString ingredient;       // MED_PRINCI
};

class PriceListTable
{
public:
    // "tabela.dbf" in the folder the setting names under the base folder ("abcfarma").
    static QString defaultPath();

    // Reads the rows whose description is filled; nothing when the file cannot be read as a
    // dBase table with the fields the import needs.
    static std::optional<PriceListTable> read(const QString &path);

    // The first row of the barcode; nullptr when the table has none.
    const PriceListEntry *find(const QString &barcode) const;
    int size() const { return int(m_rows.size()); }

private:
    QHash<QString, PriceListEntry> m_rows;
};

struct PriceImportResult
{
    int updated = 0;
    QStringList log;
};

class PharmacyPriceImport
{
public:
    // Called before each product is written; a test's way to make one fail.
    using ProductHook = std::function<void(const QString &code)>;
    // After each product: how many of how many are done.
    using Progress = std::function<void(int done, int total)>;

    explicit PharmacyPriceImport(db::Connection &connection);

    void setProductHook(ProductHook hook) { m_hook = std::move(hook); }

    // A product that fails is logged "...  Barras inválida!" and the others go on; the unit of
    // work is committed once at the end. Database failures outside a product are kd::db::Error.
    PriceImportResult run(const PriceListTable &table, const Progress &progress = {});

    // "000123 | NAME PADDED TO FORTY CHARACTERS     " followed by the outcome.
    static QString logLine(const QString &code, const QString &name, const QString &outcome);
    static QString notConnectedText(const QString &path);

private:
    db::Connection &m_connection;
    ProductHook m_hook;
};

} // namespace kd::catalogue
