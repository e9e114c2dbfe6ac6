/*
 * Switches off one voucher or cash conference by code, recording the reason and who authorised it.
 * The update runs in its own transaction, committed only when exactly one row was hit.
 */
#include "treasury/bank/inactivation.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>

namespace kd::bank {

bool inactivateOperation(db::Connection &connection, InactivatedOperation which,
                         const QString &code, const QString &reason, const QString &authoriser)
{
    // The table name cannot be a bound parameter, so it comes from these two fixed literals.
    const QString table = which == InactivatedOperation::EmployeeVoucher
                              ? QStringLiteral("C000135")
                              : QStringLiteral("C000136");
    db::Transaction unitOfWork(connection);
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("UPDATE ") + table
                               + QStringLiteral(" SET ATIVO = 0, MOTIVO_INATIVIDADE = ?, "
                                                "AUTORIZADOR = ? WHERE CODIGO = ?"),
                           {reason.left(200), authoriser.left(60), code.trimmed()});
    // Returning without commit() abandons the transaction, so an unknown code changes nothing.
    if (q.numRowsAffected() != 1)
        return false;
    unitOfWork.commit();
    return true;
}

} // namespace kd::bank
