/*
 * Copies tank and nozzle records into the pump automation's own database, one row per number. Both
 * methods follow the same path: refuse when the connection is closed, count the rows with that
 * number, then insert or update. They share only the connection, which the caller owns and must
 * keep alive as long as this object.
 */
#include "fuelstation/automationmirror.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

namespace kd::fuelstation {

AutomationMirror::AutomationMirror(db::Connection &posto)
    : m_posto(posto)
{
}

void AutomationMirror::writeTank(int ref, const QString &capacidade, const QString &situacao)
{
    // Checked before any statement, so a closed connection gives the user a plain message and
    // nothing is written.
    if (!m_posto.isOpen())
        throw db::Error(QStringLiteral("A automação do posto não está conectada."));
    // MySQL counts an update that changes nothing as no row, so the row is looked up first.
    const int present = db::scalar(
                            m_posto,
                            QStringLiteral("select count(*) from tanque where ref_tanque = ?"),
                            {ref})
                            .toInt();
    if (present == 0) {
        db::exec(m_posto,
                 QStringLiteral("insert into tanque (ref_tanque, capacidade, situacao) "
                                "values (?, ?, ?)"),
                 {ref, capacidade, situacao});
    } else {
        // The placeholders are filled by position, so the tank number comes last here and first in
        // the insert.
        db::exec(m_posto,
                 QStringLiteral("update tanque set capacidade = ?, situacao = ? "
                                "where ref_tanque = ?"),
                 {capacidade, situacao, ref});
    }
}

void AutomationMirror::writeNozzle(int bico, const QString &hexa, const QString &combustivel,
                                   const QString &referencia, int tanque)
{
    if (!m_posto.isOpen())
        throw db::Error(QStringLiteral("A automação do posto não está conectada."));
    // Looked up for the same reason as in writeTank(): an update's row count of 0 would not prove
    // that the nozzle is missing, and inserting on that sign could repeat its row.
    const int present = db::scalar(m_posto,
                                   QStringLiteral("select count(*) from bicos where bico = ?"),
                                   {bico})
                            .toInt();
    if (present == 0) {
        db::exec(m_posto,
                 QStringLiteral("insert into bicos (bico, hexa, combustivel, referencia, tanque) "
                                "values (?, ?, ?, ?, ?)"),
                 {bico, hexa, combustivel, referencia, tanque});
    } else {
        // Every column but the number is overwritten, so the caller must pass the nozzle's full
        // record and not just what changed.
        db::exec(m_posto,
                 QStringLiteral("update bicos set hexa = ?, combustivel = ?, referencia = ?, "
                                "tanque = ? where bico = ?"),
                 {hexa, combustivel, referencia, tanque, bico});
    }
}

} // namespace kd::fuelstation
