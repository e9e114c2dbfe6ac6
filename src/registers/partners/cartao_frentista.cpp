/*
 * Writes a card into cartoes for a tag that has none yet. gravar checks its input, looks the tag
 * up and inserts within one transaction, and answers false for an empty or taken tag.
 */
#include "registers/partners/cartao_frentista.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kd::partners {

CartaoFrentista::CartaoFrentista(db::Connection &posto)
    : m_posto(posto)
{
}

bool CartaoFrentista::gravar(const QString &nome, const QString &tag)
{
    if (tag.isEmpty())
        return false;
    // Comes after the tag test, so an employee without a tag needs no connection.
    if (!m_posto.isOpen())
        throw db::Error(QStringLiteral("Sem conexão com o banco de dados da automação do "
                                       "posto."));
    db::Transaction transaction(m_posto);
    // The locking read holds off a second workstation's card for the same tag.
    const QString lookUp = m_posto.isMySql()
                               ? QStringLiteral("select count(*) from cartoes where tag = ? "
                                                "for update")
                               : QStringLiteral("select count(*) from cartoes where tag = ?");
    if (db::scalar(m_posto, lookUp, {tag}).toInt() > 0) {
        // Nothing was written, but the commit ends the transaction and releases the lock taken by
        // the locking read.
        transaction.commit();
        return false;
    }
    db::exec(m_posto, QStringLiteral("insert into cartoes (Nome, tag, ex) values (?, ?, 0)"),
             {nome, tag});
    transaction.commit();
    return true;
}

} // namespace kd::partners
