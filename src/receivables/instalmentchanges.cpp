#include "receivables/instalmentchanges.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

InstalmentChanges::InstalmentChanges(db::Connection &conexao)
    : m_conexao(conexao)
{
}

void InstalmentChanges::setNossoNumero(const InstalmentKey &key, const QString &nossonumero) const
{
    db::exec(
        m_conexao,
        QStringLiteral("UPDATE C000049 SET NOSSONUMERO = ? WHERE CODIGO = ? AND "
                       "COALESCE(CODCLIENTE, '') = ? AND COALESCE(CODVENDA, '') = ?"),
        {nossonumero.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(nossonumero),
         key.codigo, key.codcliente.isNull() ? QStringLiteral("") : key.codcliente,
         key.codvenda.isNull() ? QStringLiteral("") : key.codvenda});
}

bool InstalmentChanges::changeOpen(const InstalmentKey &key,
                                   const OpenInstalmentChange &change) const
{
    QSqlQuery changed = db::exec(
        m_conexao,
        QStringLiteral(
            "UPDATE C000049 SET DATA_EMISSAO = ?, DATA_VENCIMENTO = ?, "
            "DOCUMENTO = ?, TIPO = ?, VALOR_ORIGINAL = ?, VALOR_ATUAL = ?, "
            "NOSSONUMERO = ?, CODCEDENTE = ?, SITUACAO = 1, FILTRO = 0 WHERE CODIGO = ? AND "
            "COALESCE(CODCLIENTE, '') = ? AND COALESCE(CODVENDA, '') = ? AND "
            "SITUACAO = 1 AND COALESCE(VALOR_PAGO, 0) = 0"),
        {change.emissao.startOfDay(), change.vencimento.startOfDay(), change.documento,
         change.tipo, change.valor, change.valor, change.nossonumero, change.codcedente,
         key.codigo, key.codcliente, key.codvenda});
    return changed.numRowsAffected() == 1;
}

bool InstalmentChanges::releaseBlockedCustomer(const QString &customer) const
{
    QSqlQuery released = db::exec(
        m_conexao,
        QStringLiteral("UPDATE C000007 SET SITUACAO = 1 WHERE CODIGO = ? AND SITUACAO = 3"),
        {customer});
    return released.numRowsAffected() > 0;
}

} // namespace kd::receivables
