/*
 * Checks a supplier's document and state registration and runs the read-only queries around a
 * supplier: duplicates, rows that block a deletion, and purchase sums. The two free functions need
 * no database, while the queries run on the connection given to the constructor, which is held by
 * reference and must outlive the object. No result is kept between calls, so a caller sees the
 * tables as they are at that moment.
 */
#include "registers/partners/fornecedorcadastro.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "validators/tfisvalidador.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

namespace kd::partners {

DocumentoFornecedor conferirDocumentoFornecedor(const QString &texto, bool juridica)
{
    return PartnerChecks::document(texto, juridica, PartnerChecks::Masking::ByDash);
}

QString conferirIeFornecedor(const QString &ie, const QString &uf)
{
    return QString::fromStdString(
        validators::ValidarIE(ie.trimmed().toStdString(), uf.trimmed().toStdString()));
}

FornecedorCadastro::FornecedorCadastro(db::Connection &conexao)
    : m_conexao(conexao)
{
}

std::optional<FornecedorExistente> FornecedorCadastro::first(const QString &sql,
                                                             const QVariantList &params) const
{
    QSqlQuery q = db::exec(m_conexao, sql, params);
    if (!q.next())
        return std::nullopt;
    // Columns are read by position, so a statement passed here must select code, name and address
    // in that order.
    return FornecedorExistente{q.value(0).toString(), q.value(1).toString(),
                               q.value(2).toString()};
}

std::optional<FornecedorExistente> FornecedorCadastro::homonimo(const QString &nome,
                                                                const QString &own) const
{
    return PartnerChecks(m_conexao, PartnerTable::Suppliers).namesake(nome, own);
}

std::optional<FornecedorExistente> FornecedorCadastro::porDocumento(const QString &documento) const
{
    // When several suppliers share the document, the ordering makes the first code the one
    // returned.
    return first(db::Dialect(m_conexao).firstRows(
                     QStringLiteral("select codigo, nome, endereco from c000009 "
                                    "where cnpj = ? order by codigo"),
                     1),
                 {documento});
}

// The first match decides: a supplier with both parcels and invoices is reported as Parcelas, and
// the later tables are then not queried.
UsoFornecedor FornecedorCadastro::uso(const QString &codigo) const
{
    auto any = [this, &codigo](const char *table) {
        const QString sql = db::Dialect(m_conexao).firstRows(
            QStringLiteral("select 1 from %1 where codfornecedor = ?").arg(QLatin1String(table)),
            1);
        return db::scalar(m_conexao, sql, {codigo}).isValid();
    };
    if (any("c000046"))
        return UsoFornecedor::Parcelas;
    if (any("c000087") || any("c000031"))
        return UsoFornecedor::Compras;
    return UsoFornecedor::Nenhum;
}

double FornecedorCadastro::totalEntradas(const QString &codigo) const
{
    const QVariant old = db::scalar(
        m_conexao, QStringLiteral("select sum(total_nota) from c000031 where codfornecedor = ?"),
        {codigo});
    const QVariant current = db::scalar(
        m_conexao, QStringLiteral("select sum(total_nota) from c000087 where codfornecedor = ?"),
        {codigo});
    return old.toDouble() + current.toDouble();
}

QList<QDate> FornecedorCadastro::meses(const QDate &hoje)
{
    // Counting back from day 1 keeps month ends out of the arithmetic: for 2024-03-31 the list
    // runs from 2023-04-01 to 2024-03-01.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    QList<QDate> result;
    for (int k = 11; k >= 0; --k)
        result << inicio.addMonths(-k);
    return result;
}

QList<double> FornecedorCadastro::comprasMensais(const QString &codigo, const QDate &hoje) const
{
    // One statement, one sum per month; each month runs from its first day (included) to
    // the first day of the next (excluded).
    const QList<QDate> months = meses(hoje);
    QStringList sums;
    QVariantList params;
    for (int i = 0; i < months.size(); ++i) {
        sums << QStringLiteral("sum(case when data >= ? and data < ? then total else 0 end)");
        // Two bounds per month, in placeholder order: twelve months bind 24 values, and the
        // supplier code has to follow as the 25th.
        params << QDateTime(months.at(i), QTime(0, 0))
               << QDateTime(months.at(i).addMonths(1), QTime(0, 0));
    }
    params << codigo;
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                               + QStringLiteral(" from c000032 where movimento = 1 and "
                                                "codcliente = ?"),
                           params);
    QList<double> result;
    const bool row = q.next();
    for (int i = 0; i < months.size(); ++i)
        result << (row ? q.value(i).toDouble() : 0.0);
    return result;
}

} // namespace kd::partners
