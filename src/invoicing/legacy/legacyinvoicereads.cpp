/*
 * Answers the lookups of the invoice form and its item editor with one small select per call, on a
 * connection it only refers to. Nothing is cached, so each call sees the registers as they stand
 * then. Texts come back trimmed. A missing row shows in one of two ways: lookups that return an
 * optional give nothing, while those that return plain text give an empty string, so callers of
 * the latter can't tell a missing row from a blank column.
 */
#include "invoicing/legacy/legacyinvoicereads.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::invoicing {

namespace {

QString trimmedAt(const QSqlQuery &q, int column)
{
    return q.value(column).toString().trimmed();
}

} // namespace

// The connection is held by reference and must outlive this object.
LegacyInvoiceReads::LegacyInvoiceReads(db::Connection &connection)
    : m_connection(connection)
{
}

std::optional<LegacyCustomer> LegacyInvoiceReads::customer(const QString &code) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select NOME, CPF, RG, ENDERECO, UF from c000007 where CODIGO = ?"),
        {code});
    if (!q.next())
        return std::nullopt;
    return LegacyCustomer{trimmedAt(q, 0), trimmedAt(q, 1), trimmedAt(q, 2), trimmedAt(q, 3),
                          trimmedAt(q, 4)};
}

std::optional<LegacyOperation> LegacyInvoiceReads::operation(const QString &cfop, bool exit) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CFOP, NATUREZA, OBS1, OBS2, OBS3, OBS4 from "
                                          "c000030 where CFOP = ? and TIPO = ?"),
                           {cfop, exit ? QStringLiteral("2") : QStringLiteral("1")});
    if (!q.next())
        return std::nullopt;
    LegacyOperation op{trimmedAt(q, 0), trimmedAt(q, 1), {}};
    // The texts follow CFOP and NATUREZA in the select, so OBS1 is column 2 and OBS4 column 5.
    // Changing the column list means changing this offset.
    for (int i = 0; i < 4; ++i)
        op.obs[i] = trimmedAt(q, 2 + i);
    return op;
}

QString LegacyInvoiceReads::nature(const QString &cfop) const
{
    return firstText(QStringLiteral("select NATUREZA from c000030 where CFOP = ?"), {cfop});
}

std::optional<LegacyService> LegacyInvoiceReads::service(const QString &code) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select SERVICO, VALOR from c000011 where CODIGO = ?"),
                           {code});
    if (!q.next())
        return std::nullopt;
    return LegacyService{trimmedAt(q, 0), q.value(1).toDouble()};
}

std::optional<QString> LegacyInvoiceReads::taxSituation(const QString &code) const
{
    const QVariant situacao = db::scalar(
        m_connection, QStringLiteral("select SITUACAO from c000083 where CODIGO = ?"), {code});
    // Validity decides, not the text: a registered code with a blank description still returns a
    // value, an empty string.
    if (!situacao.isValid())
        return std::nullopt;
    return situacao.toString().trimmed();
}

bool LegacyInvoiceReads::stockOnExit() const
{
    // Any value other than "1", including a blank column or no configuration row, counts as off.
    return firstText(QStringLiteral("select BAIXAR_ESTOQUE_NOTA_SAIDA from c000001"))
           == QLatin1String("1");
}

QString LegacyInvoiceReads::firstBranch() const
{
    return firstText(QStringLiteral("select CODIGO from c000004 order by CODIGO"));
}

QString LegacyInvoiceReads::firstText(const QString &select, const QVariantList &params) const
{
    // Callers pass a plain select, because the dialect adds the one-row limit. Without a row the
    // value converts to an empty string.
    return db::scalar(m_connection, db::Dialect(m_connection).firstRows(select, 1), params)
        .toString()
        .trimmed();
}

QString LegacyInvoiceReads::branchCrt(const QString &branch) const
{
    return db::scalar(m_connection, QStringLiteral("select CRT from c000004 where CODIGO = ?"),
                      {branch})
        .toString()
        .trimmed();
}

std::optional<QString> LegacyInvoiceReads::csosn(const QString &code) const
{
    const QVariant descricao = db::scalar(
        m_connection, QStringLiteral("select DESCRICAO from CSOSN where CODIGO = ?"), {code});
    if (!descricao.isValid())
        return std::nullopt;
    return descricao.toString().trimmed();
}

std::optional<LegacyItemOperation> LegacyInvoiceReads::itemOperation(const QString &cfop,
                                                                     const QString &tipo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NATUREZA, MARGEM_AGREGADA from c000030 where "
                                          "CFOP = ? and TIPO = ?"),
                           {cfop, tipo});
    // Both the CFOP and the kind must match, so a CFOP registered for the other direction alone
    // gives nothing here, though nature() would find it.
    if (!q.next())
        return std::nullopt;
    return LegacyItemOperation{q.value(0).toString().trimmed(), q.value(1).toDouble()};
}

int LegacyInvoiceReads::invoicesNumbered(const QString &numero) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from c000061 where NUMERO = ?"), {numero})
        .toInt();
}

} // namespace kd::invoicing
