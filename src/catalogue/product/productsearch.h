#pragma once

// The statements of the product look-ups, built from the user's choices with every typed
// text bound: the general look-up over products and their balance rows (one line per
// balance row), its supplier and brand side lists, the grid-cell fallback, and the
// auto-parts search.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

enum class SearchBy { Nome, Codigo, CodBarras, Fornecedor, Marca };
enum class Reference { Inicio, Parte };
enum class Situation { Ativos, Inativos, Todos };

struct SearchStatement
{
    QString sql;
    QVariantMap params;
    // Where the statement sorts many candidates, the same list cut to its first `rows`
    // products before their balance rows are joined (at least `rows` lines, in the same
    // order); empty: the list is cut as a whole.
    std::function<QString(int rows)> productPage;
    // Where the page sorts many candidates, a statement that gives a row when the list has
    // any, read without a sort; empty: a page of one row tells.
    QString anyRow;
};

// The statement's first `rows` lines (at least), for a list read a page at a time.
QString firstPage(const db::Connection &connection, const SearchStatement &statement, int rows);

// The texts of the look-ups' choices, in their order.
QStringList searchByTexts();  // "NOME" ... "MARCA"
QStringList referenceTexts(); // "INÍCIO", "PARTE"
QStringList situationTexts(); // "Somente Ativos", "Somente Inativos", "Todos"

class ProductSearch
{
public:
    explicit ProductSearch(db::Connection &connection);

    // The general look-up for a text compared with the name, code or barcode: no rows for
    // an empty text, every product of the situation for "*", else the rows whose column
    // begins with (or contains) the text in capitals, ordered by that column.
    SearchStatement byText(SearchBy by, Reference reference, Situation situation,
                           const QString &text) const;
    // The products of one supplier or brand (by code), ordered by description.
    SearchStatement byOwner(SearchBy by, Situation situation, const QString &ownerCode) const;
    // The side list of suppliers (c000009) or brands (c000019) whose name matches the text.
    SearchStatement owners(SearchBy by, Reference reference, const QString &text) const;
    // The product of the first grid cell whose barcode begins with the text; empty if none.
    QString productOfGridCell(const QString &text) const;
    // The general look-up for a text, falling back on the grid cells when it finds nothing
    // (then the gridded product by its code). A search that still finds nothing gives the
    // statement of no rows.
    SearchStatement search(SearchBy by, Reference reference, Situation situation,
                           const QString &text) const;
    // The gridded product whose cell's barcode begins with the text, as the look-up lists
    // it; nothing when no cell does.
    std::optional<SearchStatement> gridCell(Situation situation, const QString &text) const;

    // The auto-parts search: fields empty add no condition.
    struct AutoFields
    {
        QString produto;
        Reference reference = Reference::Parte;
        QString codigo;
        QString referencia;
        QString aplicacao;
        QString complemento;
        QString fornecedor;
        QString marca;
        Situation situation = Situation::Ativos;
    };
    SearchStatement autoParts(const AutoFields &fields) const;

    // A statement that lists no product (the look-up's empty list).
    static SearchStatement nothing();

private:
    bool hasRows(const SearchStatement &statement) const;
    QString textCondition(const QString &column, const QString &param, bool beginning) const;
    QString textValue(const QString &text, bool beginning) const;

    db::Connection &m_connection;
};

} // namespace kd::catalogue
