/*
 * Answers the small questions a quote window asks of the database: one customer row, one name, one
 * figure, or the code of a neighbouring quote. The instance methods run one query per call on the
 * connection given to the constructor and cache nothing, so a repeated call reads again. The two
 * static methods work on a dataset that the caller owns: aimAround() only sets its SQL and
 * parameters, while openActiveSellers() also closes and opens it.
 */
#include "quotes/quotereads.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::quotes {

QuoteReads::QuoteReads(db::Connection &connection)
    : m_connection(connection)
{
}

std::optional<QuoteCustomer> QuoteReads::customer(const QString &code) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NOME, APELIDO, ENDERECO, CIDADE, BAIRRO, "
                                          "TELEFONE1, CPF, CODVENDEDOR, CONDPGTO from c000007 "
                                          "where CODIGO = ?"),
                           {code});
    if (!q.next())
        return std::nullopt;
    QuoteCustomer c;
    // The pointers stand in the order of the select list, so value 0, NOME, lands in nome and
    // value 8, CONDPGTO, in condpgto. A column added or moved in the SQL has to move here too, or
    // texts slip into the wrong fields unnoticed.
    QString *const columns[] = {&c.nome,      &c.apelido, &c.endereco,    &c.cidade,  &c.bairro,
                                &c.telefone1, &c.cpf,     &c.codvendedor, &c.condpgto};
    int i = 0;
    for (QString *column : columns)
        *column = q.value(i++).toString();
    return c;
}

QString QuoteReads::sellerName(const QString &code) const
{
    return db::scalar(m_connection, QStringLiteral("select NOME from c000008 where CODIGO = ?"),
                      {code})
        .toString();
}

QString QuoteReads::activeSellerName(const QString &code) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select NOME from c000008 where SITUACAO = 1 and "
                                     "F_VENDEDOR = 1 and CODIGO = ?"),
                      {code})
        .toString();
}

void QuoteReads::openActiveSellers(db::Dataset &employees)
{
    employees.close();
    employees.setSql(QStringLiteral("select * from c000008 where SITUACAO = 1 and F_VENDEDOR = 1 "
                                    "order by NOME"));
    employees.open();
}

double QuoteReads::stock(const QString &product) const
{
    // The row limit is worded through Dialect because SQL engines spell it differently.
    return db::scalar(m_connection,
                      db::Dialect(m_connection)
                          .firstRows(QStringLiteral("select ESTOQUE_ATUAL from c000100 where "
                                                    "CODPRODUTO = ?"),
                                     1),
                      {product})
        .toDouble();
}

double QuoteReads::cost(const QString &product) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = ?"), {product})
        .toDouble();
}

// Gaps in the numbering need no care: with 000001, 000002 and 000005 stored and 000002 shown, Next
// takes the smallest code above, 000005. Where nothing matches, min and max still yield one row
// holding null, which becomes the empty string. First and Last ignore `shown`.
QString QuoteReads::quoteCode(Move move, const QString &shown) const
{
    switch (move) {
    case Move::First:
        return db::scalar(m_connection, QStringLiteral("select min(CODIGO) from c000056"))
            .toString();
    case Move::Last:
        return db::scalar(m_connection, QStringLiteral("select max(CODIGO) from c000056"))
            .toString();
    case Move::Previous:
        return db::scalar(m_connection,
                          QStringLiteral("select max(CODIGO) from c000056 where CODIGO < ?"),
                          {shown})
            .toString();
    case Move::Next:
        return db::scalar(m_connection,
                          QStringLiteral("select min(CODIGO) from c000056 where CODIGO > ?"),
                          {shown})
            .toString();
    }
    return {};
}

void QuoteReads::aimAround(db::Dataset &quotes, const QString &code)
{
    quotes.clearParams();
    // At the first quote the inner max is null, the comparison with it matches nothing, and the
    // list has two rows instead of three.
    quotes.setSql(QStringLiteral(
        "select CODIGO from c000056 where CODIGO = (select max(CODIGO) from c000056 where "
        "CODIGO < :antes) union all select CODIGO from c000056 where CODIGO = :codigo union all "
        "select CODIGO from c000056 where CODIGO = (select min(CODIGO) from c000056 where "
        "CODIGO > :depois) order by 1"));
    for (const char *name : {"antes", "codigo", "depois"})
        quotes.setParam(QLatin1String(name), code);
}

} // namespace kd::quotes
