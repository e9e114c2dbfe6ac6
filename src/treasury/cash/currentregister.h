#pragma once

// The current cash register: the row of c000045 on which the data module's qrcaixa_operador
// stands after the register log-in. Every writer of money rows takes the register's code and
// business date from it, never the clock's date.

#include "platform/db/error.h"

#include <QDate>
#include <QString>

namespace kd::db {
class Connection;
class Dataset;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

// States of c000045.SITUACAO.
enum RegisterState { Aberto = 1, Fechado = 2, SemCaixa = 3 };

inline const QString kGeneralCash = QStringLiteral("000099");

struct RegisterRow
{
    bool found = false;
    QString code;
    QDate date;    // the business date (the date part of DATA)
    int state = 0; // SITUACAO; 0 when empty
};

// A write refused because its register is not open (closed meanwhile by another
// workstation, never opened, or gone). Its text says so for the user; the unit of work it
// leaves is rolled back by its owner.
class RegisterNotOpen : public db::Error
{
public:
    explicit RegisterNotOpen(const QString &code);
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

class CurrentRegister
{
public:
    explicit CurrentRegister(frame::Tfrmmodulo &modulo);
    // The register on which registers stands, on that connection (a workstation without
    // the data module: a second one in a test, a benchmark).
    CurrentRegister(db::Connection &connection, db::Dataset &registers);

    // The row qrcaixa_operador stands on, as last read; an empty code when it stands on none.
    QString code() const;
    QDate businessDate() const;
    int state() const;
    bool isOpen() const { return state() == Aberto; }

    // The general cash "000099", read apart: the shared row does not move.
    RegisterRow generalCash() const;

    // Inside the open unit of work of the main connection: the current register's row read
    // again under a row lock, so that nobody closes it until that unit of work ends. Throws
    // RegisterNotOpen when there is no current register or when it is missing or not open.
    // A lock lost to another workstation's unit of work is a kd::db::Error whose
    // isUpdateConflict() holds: the caller runs its whole unit of work again (see
    // kd::db::retryOnLostRace), which then sees the row as the other one left it.
    RegisterRow requireOpen(db::Transaction &unitOfWork) const;

    db::Connection &connection() const;
    db::Dataset &dataset() const;

private:
    db::Connection *m_connection;
    db::Dataset *m_registers;
};

// A register's row read apart (no lock); found false when it is missing.
RegisterRow readRegister(db::Connection &connection, const QString &code);

} // namespace kd::cash
