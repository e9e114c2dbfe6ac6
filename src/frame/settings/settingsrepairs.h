#pragma once

// The repairs of the settings window. Each one is a unit of work on the connection: it
// commits once at the end, and any failure rolls all of it back and reaches the caller as
// kd::db::Error. Record codes come from `codes` (the data module's codifica), which takes
// them in a short transaction of its own.

#include <QDate>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

class SettingsRepairs
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    SettingsRepairs(db::Connection &connection, CodeSource codes);

    // Product codes of c000025 and of the balance rows zero-filled to six digits. A code
    // whose filled form another product already holds is left as it is (answered in
    // *skipped) rather than merged into that product.
    void corrigirCodProduto(int *skipped = nullptr);
    // Brings every balance that is not zero to zero through one adjusting movement
    // (code 10) per product and branch; the database moves the balance from the movement.
    // Answers the movements written.
    int zerarEstoque(const QDate &today = QDate::currentDate());
    // A first cost-history row per product. A product without cost gets percentage 0.
    int popularCustoMedio();
    // Gives the open receivables of every sale that has two or more the codes sale + "/" +
    // position ("01", "02", ...), in the order of their codes. Answers the sales renumbered.
    int corrigirContasReceber();

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::frame
