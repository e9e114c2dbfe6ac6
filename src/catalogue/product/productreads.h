#pragma once

// What the product registers read to answer the user while a product is browsed or edited,
// apart from their windows: the product of a description, of a main or extra barcode, the
// name of a code in the lists a product names, the catalogue a page at a time by
// description, and the queries of the lists the windows show (the products found, the grid
// cells, serials, price sheet, nutrition facts, composition, yield rows, extra barcodes and
// the shared reference lists of the data module). Reads only, each a statement of its own
// with every value bound (no unit of work is held while a product is edited); database
// failures throw kd::db::Error.

#include <QString>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::catalogue {

// A product found by its description: what the question about a repeated name shows.
struct ProductFound
{
    QString codigo;
    QString produto;
    double precoVenda = 0.0;
};

// The lists whose codes a product names, each with the column that names its rows.
enum class ProductList {
    Product,  // c000025, PRODUTO
    Subgroup, // c000018, SUBGRUPO
    Supplier, // c000009, NOME
    Recipe,   // c000024, RECEITA
    Cst,      // c000083, SITUACAO
};

// An entry of a list: its code as stored and its name.
struct ListEntry
{
    QString codigo;
    QString nome;
};

// The rows a product has beside it, by the column that names the product (or its recipe, its
// group), in the order the windows list them.
enum class SideList {
    GridCells,     // c000021 by CODPRODUTO
    Serials,       // c000022 by CODPRODUTO, those not deleted (SITUACAO 4)
    PriceSheet,    // c000026 by CODPRODUTO
    Nutrition,     // c000028 by CODPRODUTO
    Composition,   // c000027 by CODRECEITA, each item with its product's name (NOME_PRODUTO)
    Yield,         // c000078 by RENTABILIDADE
    ExtraBarcodes, // c000055 by CODPRODUTO
    Subgroups,     // c000018 by CODGRUPO
};

// The shared lists of the data module that the registers' code fields look codes up in.
enum class ReferenceList { Receita, Grupo, Subgrupo, Aliquota, Fornecedor, Marca };

class ProductReads
{
public:
    explicit ProductReads(db::Connection &connection);

    // A product other than `except` whose description is this one (blanks around it aside),
    // whatever the case; none when there is none.
    std::optional<ProductFound> withName(const QString &name, const QString &except = {}) const;
    // The code of a product other than `except` whose main barcode this is; empty when none.
    // A barcode longer than the column is nobody's.
    QString barcodeHolder(const QString &barcode, const QString &except = {}) const;
    // The product an extra barcode (c000055) belongs to; empty when none.
    QString extraBarcodeOwner(const QString &barcode) const;
    // The entry of that code in the list; none when the list has no such code (a code longer
    // than the list's codes included).
    std::optional<ListEntry> entry(ProductList list, const QString &code) const;
    // The invoice number kept on the product's balance row (c000100); empty when none.
    QString balanceInvoice(const QString &product) const;

    // The catalogue by description, `rows` products at a time. The description the last
    // page starts with; empty for an empty catalogue.
    QString lastPageStart(int rows) const;
    // The description the page of the `rows` products before `produto` starts with; none
    // when no product comes before it.
    std::optional<QString> pageStartBefore(const QString &produto, int rows) const;
    bool anyBefore(const QString &produto) const;
    // The page of products from the description `from` on (none: from the start).
    static void openPage(db::Dataset &products, const std::optional<QString> &from, int rows);

    // The product of that code.
    static void openProduct(db::Dataset &products, const QString &code);
    // Every product, by code.
    static void openAll(db::Dataset &products);
    // The products whose code or main barcode is the text typed in a search: the code is tried
    // only up to its six characters, the barcode with the first thirteen.
    static void openByCodeOrBarcode(db::Dataset &products, const QString &text);
    // Code, description, unit and price of the products whose description begins with (or,
    // anywhere, contains) the text in capitals, by description.
    static void openByName(db::Dataset &found, const QString &text, bool anywhere);
    // The rows of the side list of that key (a product code, a recipe, a group).
    static void openSide(db::Dataset &rows, SideList list, const QString &key);
    // The shared list, whole, and the data module's dataset that holds it ("qrgrupo"...).
    static void openReferenceList(db::Dataset &rows, ReferenceList list);
    static QString referenceDataset(ReferenceList list);

private:
    db::Connection &m_connection;
};

} // namespace kd::catalogue
