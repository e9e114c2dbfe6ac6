/*
 * Reads the tanks from the station's database and adds received quantities to their stock. The
 * connection is opened on first use, and addEntries checks that it still answers before it starts
 * a transaction, so the updates of one call are committed together.
 */
#include "nfeimport/screens/fueltanks.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

namespace kd::nfeimport {

FuelTanks::FuelTanks(db::Connection &posto)
    : m_posto(posto)
{
}

QList<FuelTank> FuelTanks::read()
{
    if (!m_posto.isOpen())
        m_posto.open();
    QList<FuelTank> tanks;
    QSqlQuery q = db::exec(m_posto, QStringLiteral("select ref_tanque, capacidade, qt_atual "
                                                   "from tanque order by ref_tanque"));
    while (q.next())
        tanks.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()});
    return tanks;
}

void FuelTanks::addEntries(const QList<TankEntry> &entries)
{
    // Zero quantities are dropped first: 500, 0 and 250 leave two updates, and a list of zeros
    // never touches the connection.
    QList<TankEntry> real;
    for (const TankEntry &e : entries) {
        if (e.quantity != 0)
            real.append(e);
    }
    if (real.isEmpty())
        return;
    // A screen left open for long may hold a link the pump server has dropped: asking
    // first and opening again adds nothing twice.
    try {
        if (!m_posto.isOpen())
            m_posto.open();
        // isOpen does not notice a link dropped by the server; a real query does, and it runs
        // before any update.
        db::scalar(m_posto, QStringLiteral("select 1"));
    } catch (const kd::Error &) {
        // A dropped link: opened again; a server that refuses that too goes up from open().
        m_posto.close();
        m_posto.open();
    }
    db::Transaction tx(m_posto);
    QSqlQuery add = db::prepare(
        m_posto, QStringLiteral("update tanque set qt_atual = qt_atual + ? where ref_tanque = ?"));
    for (const TankEntry &e : std::as_const(real)) {
        db::bindAndExec(add, {e.quantity, e.ref});
        // No row matched the reference. The throw skips the commit, so the tanks updated earlier
        // in this loop are not committed either.
        if (add.numRowsAffected() != 1)
            throw db::Error(QStringLiteral("o tanque %1 não existe mais.").arg(e.ref));
    }
    add.finish();
    tx.commit();
}

// Leaves out zero quantities as addEntries does, so the text lists just the entries that were to
// be added.
QString FuelTanks::failureText(const QString &reason, const QList<TankEntry> &entries)
{
    QString text = QStringLiteral("Não foi possível atualizar os tanques: ") + reason;
    for (const TankEntry &e : entries) {
        if (e.quantity != 0)
            text += QStringLiteral("\nTanque %1: %2")
                        .arg(e.ref)
                        .arg(text::formatFloat(QStringLiteral("#,##0.###"), e.quantity));
    }
    return text;
}

} // namespace kd::nfeimport
