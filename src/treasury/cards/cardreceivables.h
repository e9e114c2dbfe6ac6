#pragma once

// The card receivables (c000124) a sale closing leaves: one row per part of a card payment,
// what the administrator is expected to pay and when; and their deletion when the sale is
// cancelled. Amounts are rounded to cents, the remainder of a split on the last part.

#include "platform/db/error.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::cards {

enum class CardKind { Credito, Debito };

struct CardSale
{
    QString saleCode;
    QString customer;
    QDate saleDate;
    double amount = 0; // the whole card amount
    int parts = 1;     // N: 1 or more
    QString card;      // c000013.NUMERO of the chosen card
    CardKind kind = CardKind::Credito;
};

// The sale names a card administrator that is not registered; the closing refuses.
class UnknownCardAdministrator : public db::Error
{
public:
    explicit UnknownCardAdministrator(const QString &card);
};

class CardReceivables
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    CardReceivables(db::Connection &connection, CodeSource codes);

    // Parts 1 .. N of the sale, in the caller's unit of work; answers their codes. Throws
    // UnknownCardAdministrator, or kd::db::Error when a write fails.
    QStringList writeSale(db::Transaction &unitOfWork, const CardSale &sale);
    // The receivables of a cancelled sale; answers how many went.
    int removeSale(db::Transaction &unitOfWork, const QString &saleCode);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::cards
