#pragma once

// "F2 | Gravar" of an NF-e import as one unit of work through the one purchase writer: the
// model 55 row (when asked for), the new products, the items, their movements, the header,
// the payables, the catalogue updates and the supplier's prices. A failure leaves none.

#include "nfeimport/core/importdocument.h"
#include "purchasing/note/purchasenotewriter.h"
#include "stock/ledger/ledger.h"

#include <QSqlQuery>

namespace kd::nfeimport {

class ImportWriter
{
public:
    using CodeSource = purchasing::PurchaseNoteWriter::CodeSource;

    ImportWriter(db::Connection &connection, CodeSource codes);
    virtual ~ImportWriter() = default;
    void setStepHook(purchasing::PurchaseNoteWriter::StepHook hook) { m_hook = std::move(hook); }
    // The current branch's PIS and COFINS rates, the sale rates of the price records of
    // products with PIS/COFINS.
    struct BranchRates
    {
        double pis = 0, cofins = 0;
    };
    void setBranchRates(const BranchRates &rates) { m_branchRates = rates; }

    // The current sale price (PRECOVENDA) of the catalogue's product of this code; 0 when
    // there is no such product.
    static double salePriceOf(db::Connection &connection, const QString &code);

    // No c000082 row of sintegra "55".
    static bool model55Missing(db::Connection &connection);
    // The NF-e model "55" the import's question offers to create.
    static void insertModel55(db::Connection &connection);
    static QString model55Question()
    {
        return QStringLiteral("Modelo 55 Nota Fiscal Eletrônica Não Cadastrado, Deseja Cria-lo?");
    }

    // Checks (account, barcodes, prices) and writes. ImportRefused when a check fails or
    // the note was imported meanwhile; kd::db::Error on a database fault; nothing is
    // written either way and the document stays as it was. createModel55: the answer to
    // the model question.
    void save(ImportDocument &doc, bool createModel55 = false);

protected:
    // A known product's item before the save: here it takes the catalogue's sale price
    // (when there is one).
    virtual void takeFromCatalogue(purchasing::PurchaseItem &item, double salePrice);
    // The catalogue rows of the stored note's items, inside the unit of work, after the
    // duplicate test and the model row: here the products, their price records and the
    // supplier's codes and prices.
    virtual void writeItems(const ImportDocument &doc, const purchasing::PurchaseNote &note);

    // An item whose product the save registers.
    static bool registersProduct(const purchasing::PurchaseItem &item);
    db::Connection &connection() const { return m_connection; }
    QString nextCode(const QString &counter) const { return m_codes(counter); }

private:
    void checkDocument(ImportDocument &doc);
    void resolveProducts(ImportDocument &doc);
    void writeCatalogue(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                        bool createModel55);

    db::Connection &m_connection;
    CodeSource m_codes;
    purchasing::PurchaseNoteWriter::StepHook m_hook;
    BranchRates m_branchRates;
};

// The rest of an imported item's stock movement, which the purchase writer made: the note's
// emission date, the item's taxes and barcode, and `serial` as its SERIAL.
class MovementDetails
{
public:
    explicit MovementDetails(db::Connection &connection);
    void record(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                const purchasing::PurchaseItem &item, const QString &serial);

private:
    stock::Ledger m_ledger;
};

// What a product had before an import's item changed its cost and price, kept on the item's
// row (PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR) so that deleting the note gives it back; a
// value the item's own step kept already stays.
class PreviousPrices
{
public:
    explicit PreviousPrices(db::Connection &connection);
    void keep(const QString &product, const QString &item);

private:
    QSqlQuery m_read;
    QSqlQuery m_write;
};

} // namespace kd::nfeimport
