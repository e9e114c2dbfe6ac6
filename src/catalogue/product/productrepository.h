#pragma once

// The product record c000025 and its side tables on a connection: what every writer of a
// product (the registers, the imports, the price tools, the sale, the purchase, production,
// the fuel station) goes through, so that the record's rules hold whoever writes it. The
// stock count's absolute balance (ESTOQUE) is the one write of the row left to
// stock::Ledger, below this level. The operations of the "caller's unit of work" section
// run in the transaction the caller holds open and never commit; the others run in a
// kd::db::Transaction of their own (joining one open on the connection). Database failures
// throw kd::db::Error.

#include "catalogue/product/productrules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class ProductRepository
{
public:
    // The next record code of a counter ("000025", "000055"...), as codifica gives it.
    using CodeSource = std::function<QString(const QString &counter)>;

    ProductRepository(db::Connection &connection, CodeSource codes = {});

    // Inserts a product from column values (column names of c000025; anything else throws
    // std::invalid_argument). Without CODIGO the code comes from the counter "000025", a
    // given one is zero-filled to six digits. PRODUTO is upper-cased and loses its leading
    // blanks; an empty CODBARRA becomes the internal barcode; DATA_CADASTRO defaults to
    // today; a CST gives its SITUACAO_TRIBUTARIA. The database gives the product its
    // balance row. Answers the code.
    QString insert(QVariantMap values);

    // Whether any product has this main barcode.
    bool mainBarcodeTaken(const QString &barcode) const;
    // The internal barcode of a product code, in its "999100" form when the first is taken.
    QString freeInternalBarcode(const QString &productCode) const;

    // Whether the barcode already stands among the extra barcodes (c000055 only).
    bool extraBarcodeTaken(const QString &barcode) const;
    // Adds an extra barcode; empty text when it was refused (the message to show, title
    // kExtraBarcodeTitle), else the empty string and the row written.
    QString addExtraBarcode(const QString &productCode, const QString &barcode);
    static const QString kExtraBarcodeTitle;

    // The product's values copied from tax profile `profile` of c000143 (false: none).
    bool applyTaxProfile(const QString &productCode, const QString &profile);

    // Deletes the product with its extra barcodes, grid cells, hand-entered serials,
    // nutrition facts and balance rows, in one unit of work.
    void remove(const QString &productCode);

    // --- in the caller's unit of work (never commits) ----------------------------------

    // Made inactive (SITUACAO 1) instead of deleted.
    void inactivate(const QString &productCode);
    // Flash-promotion copies whose end has passed become inactive; answers how many.
    int inactivateEndedFlashPromotions(const QDateTime &now);

    // A saved product copied into another shop database of the same catalogue: inserted
    // with no stock and TIPO "VENDAS", or its register columns changed by its code.
    void insertCopy(const QVariantMap &product);
    void updateCopy(const QVariantMap &product);
    // A product of an imported product file, by its columns (the table's own names) and
    // bound values: written over the stored product `storedCode` when there is one, else new.
    void writeFromFile(const QStringList &columns, QVariantList values,
                       const QVariant &storedCode);

    void setSalePrice(const QString &productCode, double price);
    // The sale price of every product the condition selects (a fixed text of the caller's,
    // its values bound by name from `values`); answers how many.
    int setSalePriceWhere(const QString &condition, const QVariantMap &values);
    // Sale price, cost and active ingredient from a supplier's price list.
    void setListPrices(const QString &productCode, double sale, double cost,
                       const QString &ingredient);
    // Cost or sale price put back to `before` only where it still stands at `after`.
    void restoreCost(const QString &productCode, double before, double after);
    void restoreSalePrice(const QString &productCode, double before, double after);
    // A purchase's new sale price and cost, with the day they were set (null: none).
    void reprice(const QString &productCode, const QVariant &day, double sale, double cost);
    // What a purchase note tells of the product: when and by whom it was bought last, its
    // fiscal class and, when given, its new cost.
    void recordPurchase(const QString &productCode, const QDateTime &day, const QString &note,
                        const QString &fiscalClass, const QString &supplier,
                        const std::optional<double> &cost);
    void recordSale(const QString &productCode, const QVariant &day);
    // The yearly inventory: every product's stock and cost as they stand, on `day`.
    void recordInventory(const QDateTime &day);

    // A product an imported note or ticket brings that the catalogue lacks.
    struct NoteProduct
    {
        QString code;
        QString supplierCode; // the supplier's own code of it (CODORIGINAL)
        QString barcode;
        QString name;
        QString supplier;
        QString unit;
        QString fiscalClass;
        QString cst;
        QString situacao;
        QString csosn;
        double ipi = 0;
        QDateTime registered;
        // Only the grid import sets these on insert.
        double cost = 0;
        double price = 0;
        double margin = 0;
    };
    // The NF-e import's new product (class in NCM) and the grid import's (class in
    // CLASSIFICACAO_FISCAL, its cost, price and margin on insert).
    void importFromNote(const NoteProduct &product);
    void importFromGridNote(const NoteProduct &product);
    // What an imported note item changes on a product it matched; the stock grows by
    // `quantity` and a fiscal class already set is kept.
    struct NoteUpdate
    {
        double cost = 0;
        double quantity = 0;
        double price = 0;
        double margin = 0;
        double packaging = 0;
        QString note;
        QString supplier;
        QDateTime day;
        QString fiscalClass;
    };
    void updateFromNote(const QString &productCode, const NoteUpdate &update);
    void setImportPrices(const QString &productCode, double cost, double price, double margin);
    // A product of a counter ticket, with the ticket's price as cost and sale price.
    struct TicketProduct
    {
        QString code;
        QString barcode;
        QDateTime registered;
        QString name;
        double price = 0;
        double stock = 0;
        double minimum = 0;
        QString fiscalClass;
        double rate = 0;
    };
    void importFromTicket(const TicketProduct &product);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::catalogue
