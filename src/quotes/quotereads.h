#pragma once

// The reads of the quote window ("Orçamentos"): the registers it shows beside a quote (the
// customer, the seller, a product's stock and cost), the lists of its choices and the codes of
// the quotes around the one shown. Values are bound parameters; failures are kd::db::Error.

#include <QString>
#include <QStringList>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::quotes {

// The customer (c000007) as the quote's header shows it, its texts as stored.
struct QuoteCustomer
{
    QString nome, apelido, endereco, cidade, bairro, telefone1, cpf;
    QString codvendedor; // the customer's seller
    QString condpgto;    // the customer's payment condition
};

class QuoteReads
{
public:
    explicit QuoteReads(db::Connection &connection);

    std::optional<QuoteCustomer> customer(const QString &code) const;
    // Any seller's name; empty when there is no such code.
    QString sellerName(const QString &code) const;
    // The name of an active seller (SITUACAO 1, F_VENDEDOR 1); empty otherwise.
    QString activeSellerName(const QString &code) const;
    // The product's balance (c000100) and cost price (c000025); 0 when there is none.
    double stock(const QString &product) const;
    double cost(const QString &product) const;

    // The code of the quote that a move from `shown` reaches; empty when there is none (no
    // quote before the first, after the last, or none at all).
    enum class Move { First, Previous, Next, Last };
    QString quoteCode(Move move, const QString &shown = {}) const;
    // Points `quotes` (closed) at the quote coded `code` and its two neighbours, by the key:
    // however long the table, opening it reads three codes.
    static void aimAround(db::Dataset &quotes, const QString &code);
    // Opens `employees` (the seller search's list) on the active sellers, by name.
    static void openActiveSellers(db::Dataset &employees);

private:
    db::Connection &m_connection;
};

} // namespace kd::quotes
