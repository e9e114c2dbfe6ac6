/*
 * Deletes the rows of a recipe from two tables as one unit, items first.
 */
#include "catalogue/tools/compositionregister.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kd::catalogue {

CompositionRegister::CompositionRegister(db::Connection &connection)
    : m_connection(connection)
{
}

void CompositionRegister::deleteRecipe(const QString &recipe, const std::function<void()> &log)
{
    db::Transaction unit(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000027 WHERE CODRECEITA = ?"), {recipe});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000024 WHERE CODIGO = ?"), {recipe});
    if (log)
        log();
    // An exception from a delete or from log() skips this commit, so neither deletion is kept.
    unit.commit();
}

} // namespace kd::catalogue
