#pragma once

#include "platform/error/error.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// A period that already has its book: generating it again would give each product two rows.
class InventoryAlreadyGenerated : public Error
{
public:
    InventoryAlreadyGenerated();
};

// "Truncar": the cost rounded to 9 decimals, then cut to 2, in numbers (2.499 -> 2.49 and
// 2.30 stays 2.30 whatever the locale).
double truncateCost(double cost);

// The inventory date the form proposes: the last day of the month.
QDate proposedInventoryDate(const QDate &today);

// One period (year and month) of the book in the table inventario, on the main connection.
// Every write is one unit of work; failures throw kd::db::Error.
class InventoryBook
{
public:
    InventoryBook(db::Connection &connection, int ano, int mes);

    // "Gerar...": the active products with a balance row (onlyInStock: those whose stock is
    // above 0), ordered by description. The configuration row is locked first, so two
    // workstations generating one period write one book; a period that has rows throws
    // InventoryAlreadyGenerated. Answers the rows written.
    int generate(bool onlyInStock, const QDate &data, const QDate &posterior,
                 const std::function<void(int done, int total, const QString &status)> &progress
                 = {});

    // A grid edit of Estoque or Custo, committed when its row is left: TOTAL = ESTOQUE x CUSTO.
    void updateRow(const QString &codproduto, double estoque, double custo);

    // "Truncar" over the period's rows.
    void truncateCosts();

    // The add-product form's checks and insert: the message it shows, empty when the row
    // went in.
    QString addProduct(const QString &codproduto, double estoque, double custo, const QDate &data,
                       const QDate &posterior);

    // "Zerar todo Estoque", "Excluir Inventário" and "Excluir" of one product.
    void zeroStock();
    void removePeriod();
    void removeProduct(const QString &codproduto);

    int rowCount() const;
    double total() const;

private:
    db::Connection &m_connection;
    int m_ano;
    int m_mes;
};

// The book's registration data of bd/eDI.inf: number, accountant, CRC, board registration,
// its date, board and inventory date (tags "1" to "7").
struct BookRegistration
{
    std::array<QString, 7> values;

    QString &numero() { return values[0]; }
    // The inventory date ("Data do Inventário:"), dd/MM/yyyy.
    const QString &dataInventario() const { return values[6]; }

    // The file, found without regard to case under the program folder; missing: all empty.
    static BookRegistration read(const QString &programFolder);
    // Seven tagged lines, Windows-1252, replacing the file whole. Throws kd::text::LineFileError.
    void write(const QString &programFolder) const;

    // The report header lines LINHA1 to LINHA9 (index 0 is LINHA1), LINHA9 the issuer's city
    // and the inventory date in words.
    QStringList headerLines(const QString &emitenteCidade) const;
};

// The number box once left: zero-filled to 6.
QString bookNumber(const QString &typed);

} // namespace kd::stock
