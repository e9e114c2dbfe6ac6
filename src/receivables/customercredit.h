#pragma once

// The one check of a customer's credit before an instalment is added to what they owe: the
// register state (3 blocked, 4 inactive, 5 "SPC") and the credit limit against everything the
// customer owes in open instalments. The manual entry, the several-instalment entry and the
// closings ask it the same way.

#include <QString>

#include <functional>

class QWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

struct CustomerCredit
{
    bool found = false;
    QString name;
    int state = 0;    // c000007.SITUACAO
    double limit = 0; // LIMITE; 0: no limit
    double used = 0;  // VALOR_ATUAL of every open instalment
    double available() const { return limit - used; }
};

// Failures are kd::db::Error.
CustomerCredit readCustomerCredit(db::Connection &connection, const QString &customer);

// Asks what the state and the limit call for ("Deseja continuar?" and a supervisor's
// autentica("Liberar venda", level)); false when the entry must stop.
bool confirmCustomerCredit(const CustomerCredit &credit, double value,
                           const std::function<bool(const QString &, int)> &autentica);

} // namespace kd::receivables
