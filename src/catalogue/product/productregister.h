#pragma once

// What the standard product register writes and reads beside the product row, as a plain
// class over the main connection: the price history, the opening stock, the deletion
// rules, serial write-off and return, the grid cells, the flash-promotion end and the
// entry and exit lists. Every write joins the unit of work open on the connection (the
// register's save) or is one of its own; database failures throw kd::db::Error.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::catalogue {

class ProductRegister
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    ProductRegister(db::Connection &connection, CodeSource codes);

    // The price-history row of a save: CODIGO is the counter "000142" as a plain number;
    // no percentage leaves PORCENTAGEM empty.
    void writeHistory(const QString &product, double custo, double venda,
                      std::optional<int> porcentagem, const QDateTime &when);
    // The opening stock typed on inclusion as a code-0 movement, so the balance shows it.
    void writeOpeningStock(const QString &product, const QString &unidade, double qtde,
                           double unitario, const QDateTime &when);

    int movementCount(const QString &product) const;
    // Made inactive (SITUACAO 1) instead of deleted.
    void inactivate(const QString &product);
    // Flash-promotion copies whose end has passed become inactive; ordinary products (no
    // end moment) are never touched. Answers how many.
    int endFlashPromotions(const QDateTime &now);

    enum class SerialChange { WrittenOff, Returned, Sold, Unchanged };
    // The serial's state and the answer the user must give first: "BAIXAR" for 1,
    // "RETORNAR" for 3.
    static int serialState(db::Connection &connection, const QString &serialCode);
    // Writes the serial off (state 1) or returns it (state 3) with its movement 5 or 8.
    SerialChange toggleSerial(const QString &serialCode, const QString &usuario,
                              const QDate &today);

    // One cell per size of the subgroup; -1 when the subgroup has no sizes.
    int generateGrid(const QString &product, const QString &subgroup, bool withBarcode,
                     double price);
    void clearGrid(const QString &product);
    double gridStock(const QString &product) const;

    // The copy of a saved product into the additional database (a new product with its
    // opening movement of quantity 0; a changed one by its code), each committed there.
    static void exportProduct(db::Connection &additional, const QVariantMap &product,
                              bool inserted, const QString &movementCode);

    // The entry (entries true) and exit lists of a product between two days, both whole:
    // the list ends at the start of the day after `to`. code -1: every code of the list.
    static void openMovements(db::Dataset &list, bool entries, const QString &product,
                              const QDate &from, const QDate &to, int code = -1);
    // The name of a movement code in the entry or exit list (empty when not listed).
    static QString movementName(int code, bool entries);
    // Sum of QTDE over the open list.
    static double totalQuantity(db::Dataset &list);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::catalogue
