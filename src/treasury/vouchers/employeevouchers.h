#pragma once

// What the shop pays its employees outside the payroll run (c000135): salary payments,
// salary advances and vouchers. A row is never changed or deleted; a wrong one is
// inactivated with the name of the person responsible and a reason. Nothing else is
// written: no cash movement, payable or receivable.

#include "platform/error/error.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::vouchers {

// In the order of the entry form's "Tipo:" list.
enum class VoucherKind { Salario, Adiantamento, Vale };

struct VoucherKindInfo
{
    const char *item;            // as the list shows it
    const char *tipo;            // TIPO as stored
    const char *suffix;          // after the code
    const char *receiptTemplate; // under the program folder
};

const VoucherKindInfo &kindInfo(VoucherKind kind);
QStringList kindItems();

struct VoucherInput
{
    QDate date;
    QString employeeCode; // c000008.CODIGO
    VoucherKind kind = VoucherKind::Vale;
    QString amount; // as typed, in the system's number format
    QString description;
};

// A refusal the user reads; nothing was written.
class VoucherRefusal : public kd::Error
{
public:
    using kd::Error::Error;
};

class EmployeeVouchers
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    EmployeeVouchers(db::Connection &connection, CodeSource codes);

    // Writes and commits one row; returns its code ("NNNNNN/VL"). An employee, a date
    // and a non-zero amount are required.
    QString record(const VoucherInput &input);
    // Throws VoucherRefusal for a code that names no voucher.
    void inactivate(const QString &code, const QString &reason, const QString &authoriser);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::vouchers
