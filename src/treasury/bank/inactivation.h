#pragma once

// The inactivation of a treasury operation kept with ATIVO, MOTIVO_INATIVIDADE and
// AUTORIZADOR: an employee's voucher (c000135) or a cash conference (c000136).

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::bank {

enum class InactivatedOperation { EmployeeVoucher, CashConference };

// Marks the operation of that code (trimmed) inactive with the reason and the person
// responsible, cut to their columns, in a unit of work of its own; false, with nothing
// written, when no operation has the code. Failures are kd::db::Error.
bool inactivateOperation(db::Connection &connection, InactivatedOperation which,
                         const QString &code, const QString &reason, const QString &authoriser);

} // namespace kd::bank
