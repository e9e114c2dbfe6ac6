#pragma once

#include "stock/ledger/ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// What the manual movement window hands over: one product, entry or exit, a positive
// quantity and its unit value, and the typed date.
struct ManualMovementEntry
{
    QString codproduto;
    bool saida = false;
    double qtde = 0.0;
    double unitario = 0.0;
    QDate data;
};

// A stock entry or exit typed by hand: code-10 rows without a document ("000000"), one for
// the product and, when it has a recipe (c000025.CODRECEITA), one per composition row of
// c000027 with the component's quantity and value per unit multiplied in. An exit writes
// the same rows with quantity and unit value negated, so its TOTAL stays positive.
class ManualMovement
{
public:
    static constexpr int kMovimento = 10;

    ManualMovement(db::Connection &connection, Ledger::CodeSource codes);

    // The rows a save writes, read inside the caller's transaction. The date is the typed
    // one with the time of `now`. Throws kd::db::Error; an unknown product has no recipe.
    QList<MovementRow> rows(const ManualMovementEntry &entry, const QDateTime &now) const;

    // Writes all rows of the entry as one unit of work (retried on a lost race on a
    // balance row) and answers their codes. Throws kd::db::Error with nothing written.
    QStringList save(const ManualMovementEntry &entry, const QDateTime &now);

    // A quantity the window may save.
    static bool isValidQuantity(double qtde) { return qtde > 0.0; }

private:
    db::Connection &m_connection;
    Ledger m_ledger;
};

} // namespace kd::stock
