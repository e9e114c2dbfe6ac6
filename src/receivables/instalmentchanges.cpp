/*
 * Makes small writes to instalments and customers. The instalment writes go through
 * InstalmentRepository, which asks for an open transaction, so each opens one first and commits it
 * last; the customer release is a single UPDATE.
 */
#include "receivables/instalmentchanges.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "receivables/instalments.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

InstalmentChanges::InstalmentChanges(db::Connection &conexao)
    : m_conexao(conexao)
{
}

void InstalmentChanges::setNossoNumero(const InstalmentKey &key, const QString &nossonumero) const
{
    db::Transaction unitOfWork(m_conexao);
    InstalmentRepository(m_conexao).setSlipNumber(unitOfWork, key, nossonumero);
    unitOfWork.commit();
}

bool InstalmentChanges::changeOpen(const InstalmentKey &key,
                                   const OpenInstalmentChange &change) const
{
    db::Transaction unitOfWork(m_conexao);
    const bool changed = InstalmentRepository(m_conexao).reviseOpen(unitOfWork, key, change);
    // The commit also runs when reviseOpen reports false.
    unitOfWork.commit();
    return changed;
}

bool InstalmentChanges::releaseBlockedCustomer(const QString &customer) const
{
    // Testing the state inside the UPDATE leaves customers in other states untouched, and the
    // affected row count tells whether one was released.
    QSqlQuery released = db::exec(
        m_conexao,
        QStringLiteral("UPDATE C000007 SET SITUACAO = 1 WHERE CODIGO = ? AND SITUACAO = 3"),
        {customer});
    return released.numRowsAffected() > 0;
}

} // namespace kd::receivables
