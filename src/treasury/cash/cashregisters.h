#pragma once

// The rules of the cash-register register (c000045): passwords typed twice and stored
// hashed, the general cash never deleted, a register with movements kept.

#include "treasury/cash/registerpasswords.h"

#include <QDate>
#include <QString>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::cash {

struct RegisterCheck
{
    QString message; // empty: fine
    QString field;   // objectName of the field to focus
    bool ok() const { return message.isEmpty(); }
};

class CashRegisters
{
public:
    CashRegisters(db::Connection &connection, RegisterPasswords passwords);

    // The password typed twice: both empty keeps the stored one.
    static RegisterCheck checkPassword(const QString &password, const QString &confirmation);
    // What SENHA holds after the save: the stored value when nothing was typed, else the
    // hash of the typed password.
    QString passwordToStore(const QString &stored, const QString &typed) const;

    // A new register takes the business date of the general cash and waits for its own
    // opening (state 3).
    QDate newRegisterDate();
    static int newRegisterState() { return 3; }

    // Why the register may not be deleted; empty: it may.
    QString deletionRefusal(const QString &code);
    void remove(db::Transaction &unitOfWork, const QString &code);

    static QString generalCashText()
    {
        return QStringLiteral("Caixa geral não pode ser apagado!");
    }
    static QString mismatchText() { return QStringLiteral("As senhas digitadas não conferem!"); }
    static QString hasMovementsText()
    {
        return QStringLiteral("Este caixa possui movimentos e não pode ser excluído!");
    }

private:
    db::Connection &m_connection;
    RegisterPasswords m_passwords;
};

} // namespace kd::cash
