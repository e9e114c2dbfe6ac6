/*
 * Writes the size order of a subgroup and deletes groups, subgroups and sizes, children before
 * parents. Each method opens its own transaction and commits as its last step, so an error thrown
 * on the way leaves none of its changes behind. The tables hang together by code: C000020 points
 * to C000018 through CODSUBGRUPO, and C000018 to C000017 through CODGRUPO.
 */
#include "catalogue/classification/groupregister.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QStringList>

namespace kd::catalogue {

GroupRegister::GroupRegister(db::Connection &connection)
    : m_connection(connection)
{
}

void GroupRegister::renumberSizes(const QString &subgroup)
{
    db::Transaction transaction(m_connection);
    // The codes are read in full and the query finished before the first UPDATE, so no open cursor
    // sits on the table being changed. Sizes 000004 and 000009 get ORDEM 1 and 2, whatever they
    // held before.
    QStringList codes;
    QSqlQuery rows = db::exec(m_connection,
                              QStringLiteral("SELECT CODIGO FROM C000020 WHERE CODSUBGRUPO = ?"
                                             " ORDER BY CODIGO"),
                              {subgroup});
    while (rows.next())
        codes << rows.value(0).toString();
    rows.finish();
    QSqlQuery update = db::prepare(
        m_connection, QStringLiteral("UPDATE C000020 SET ORDEM = ? WHERE CODIGO = ?"));
    for (int i = 0; i < codes.size(); ++i)
        db::bindAndExec(update, {i + 1, codes.at(i)});
    transaction.commit();
}

void GroupRegister::deleteGroup(const QString &group)
{
    db::Transaction transaction(m_connection);
    // Sizes go first: they are found through the C000018 rows that the next statement removes.
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000020 WHERE CODSUBGRUPO IN"
                            " (SELECT CODIGO FROM C000018 WHERE CODGRUPO = ?)"),
             {group});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000018 WHERE CODGRUPO = ?"), {group});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000017 WHERE CODIGO = ?"), {group});
    transaction.commit();
}

void GroupRegister::deleteSubgroup(const QString &subgroup)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000020 WHERE CODSUBGRUPO = ?"),
             {subgroup});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000018 WHERE CODIGO = ?"), {subgroup});
    transaction.commit();
}

void GroupRegister::deleteSize(const QString &size)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000020 WHERE CODIGO = ?"), {size});
    transaction.commit();
}

} // namespace kd::catalogue
