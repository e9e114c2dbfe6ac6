#pragma once

// The product record c000025 and its side tables on a connection: what every writer of a
// product (the registers, the imports) goes through, so that the record's rules hold
// whoever writes it. Every write runs in a kd::db::Transaction (joining the caller's unit of
// work when one is open); database failures throw kd::db::Error.

#include "catalogue/product/productrules.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class ProductRepository
{
public:
    // The next record code of a counter ("000025", "000055"...), as codifica gives it.
    using CodeSource = std::function<QString(const QString &counter)>;

    ProductRepository(db::Connection &connection, CodeSource codes);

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

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::catalogue
