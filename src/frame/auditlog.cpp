/*
 * Adds one row to the audit table for each call, inside a transaction opened and committed within
 * that call. An error from the database leaves log before the commit and reaches the caller.
 */
#include "frame/auditlog.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>

namespace kd::frame {

AuditLog::AuditLog(db::Connection &connection)
    : m_connection(connection)
{
}

void AuditLog::log(const QString &codusuario, const QString &tabela, const QString &historico,
                   const QString &funcao, const QString &codregistro)
{
    // One reading of the clock fills both data and hora, so a row written around midnight cannot
    // pair one day's date with the other day's time.
    const QDateTime now = QDateTime::currentDateTime();
    db::Transaction transaction(m_connection);
    // The cuts keep the leading characters: codes of 12 characters that differ only in the last
    // two are stored alike.
    db::execNamed(m_connection,
                  QStringLiteral("insert into c000101 "
                                 "(data,hora,codusuario,tabela,codregistro,funcao,historico) "
                                 "values "
                                 "(:data,:hora,:codusuario,:tabela,:codregistro,:funcao,"
                                 ":historico)"),
                  {
                      {QStringLiteral("data"), QDateTime(now.date(), QTime(0, 0))},
                      {QStringLiteral("hora"), now.time().toString(QStringLiteral("hh:mm:ss"))},
                      {QStringLiteral("codusuario"), codusuario},
                      {QStringLiteral("tabela"), tabela},
                      {QStringLiteral("codregistro"), codregistro.left(10)},
                      {QStringLiteral("funcao"), funcao.left(10)},
                      {QStringLiteral("historico"), historico.left(80)},
                  });
    transaction.commit();
}

} // namespace kd::frame
