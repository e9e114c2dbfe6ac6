/*
 * Empties the numbered tables in one transaction and sets the counters back to 1. It first
 * collects the tables that both the catalogue and the database know, then runs the caller's hook,
 * then deletes and commits. An exception before the commit leaves the rows as they were.
 */
#include "exchange/legacy/databasewipe.h"

#include "exchange/legacy/legacysession.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QStringList>

namespace kd::exchange::legacy {

void wipeDatabase(const db::ConnectionParams &database,
                  const std::function<void()> &beforeFirstDeletion)
{
    db::Connection conexao(QStringLiteral("Conexao"), database);
    conexao.open();
    db::Transaction work(conexao);
    QStringList tables;
    for (int n = 4; n <= 100; ++n) {
        if (n == 35)
            continue;
        // Six digits, zero-filled: 4 gives C000004 and 100 gives C000100.
        const QString name = QStringLiteral("C%1").arg(n, 6, 10, QLatin1Char('0'));
        if (catalogueTable(name).isEmpty())
            continue;
        if (db::tableExists(conexao, name))
            tables << name;
    }
    if (beforeFirstDeletion)
        beforeFirstDeletion();
    for (const QString &name : tables)
        db::exec(conexao, QStringLiteral("delete from ") + catalogueTable(name));
    db::exec(conexao, QStringLiteral("update c000000 set sequencia = 1 where codigo not in"
                                     " ('000001','000002','000003','000035')"));
    work.commit();
    conexao.close();
}

} // namespace kd::exchange::legacy
