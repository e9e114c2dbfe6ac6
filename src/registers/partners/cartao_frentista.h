#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::partners {

// The fuel attendant's card of an employee in the pump-automation database (table
// `cartoes` of "f_auto"): one card per tag, with the employee's name and `ex` 0.
//
// Errors of the automation database, and a connection that is not open, throw
// kd::db::Error; nothing is written then.
class CartaoFrentista
{
public:
    explicit CartaoFrentista(db::Connection &posto);

    // Writes a card for tag unless one already has it; answers whether one was written.
    // The look-up and the insert are one unit of work, so two workstations saving the same
    // tag at once never make two cards.
    bool gravar(const QString &nome, const QString &tag);

private:
    db::Connection &m_posto;
};

} // namespace kd::partners
