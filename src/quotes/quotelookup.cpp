/*
 * Runs the read-only queries for quotes, front-end quotes and a customer's sales, and copies the
 * rows into plain structs. The four quote searches share quoteRows and differ only in their
 * condition and row limit. The other functions each run their own query, going from a list to the
 * detail of one code taken from it. Columns are read by position, so a select list and the struct
 * filled from it must change together. Totals and instalment values are rounded to cents as they
 * are read; quantities and unit prices are not.
 */
#include "quotes/quotelookup.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/money.h"

#include <QSqlQuery>

namespace kd::quotes {

namespace {

// The left join keeps a quote whose customer row is missing, with an empty name. The text ends in
// a space because the condition is joined directly to it.
const char kQuoteList[] = "select q.CODIGO, q.DATA, c.NOME, q.TOTAL from c000056 q "
                          "left join c000007 c on c.CODIGO = q.CODCLIENTE ";

// All the rows, or the first `count` of them.
QList<QuoteListRow> quoteRows(db::Connection &c, const QString &where, const QVariantList &params,
                              int count = 0)
{
    // where becomes part of the SQL, so it must be fixed text, with its values in params. The
    // order is added before firstRows, so that the limit takes the lowest codes and not arbitrary
    // rows.
    QString sql = QLatin1String(kQuoteList) + where + QStringLiteral(" order by q.CODIGO");
    if (count > 0)
        sql = db::Dialect(c).firstRows(sql, count);
    QSqlQuery q = db::exec(c, sql, params);
    QList<QuoteListRow> out;
    while (q.next())
        out << QuoteListRow{q.value(0).toString(), q.value(1).toDate(), q.value(2).toString(),
                            text::roundToCents(q.value(3).toDouble())};
    return out;
}

} // namespace

// The caller passes the last CODIGO of one page to get the next: after "000050" the page starts at
// the next higher code. A count below 1 is raised to 1, because quoteRows takes 0 as no limit and
// would read the whole table.
QList<QuoteListRow> quotesAfter(db::Connection &c, const QString &after, int count)
{
    // The primary key's order: each page is a short walk of its index.
    return quoteRows(c, QStringLiteral("where q.CODIGO > ?"), {after}, qMax(count, 1));
}

// The typed number is trimmed, zero-filled and upper-cased before the comparison, so " 12 " finds
// "000012".
QList<QuoteListRow> quotesNumbered(db::Connection &c, const QString &typed)
{
    return quoteRows(c, QStringLiteral("where upper(q.CODIGO) = ?"),
                     {frame::zerarcodigo(typed.trimmed(), 6).toUpper()});
}

QList<QuoteListRow> quotesOfCustomer(db::Connection &c, const QString &customer)
{
    return quoteRows(c, QStringLiteral("where q.CODCLIENTE = ?"), {customer});
}

// A quote whose GERA_NF is null is left out, since null = 0 is not true in SQL.
QList<QuoteListRow> importableQuotes(db::Connection &c, const QString &customer)
{
    return quoteRows(c, QStringLiteral("where q.CODCLIENTE = ? and q.GERA_NF = 0"), {customer});
}

// Oldest first, with CODIGO ordering the quotes of one day. Left joins keep a quote whose customer
// or seller is missing.
QList<FrontEndQuote> frontEndQuotes(db::Connection &c)
{
    QSqlQuery q = db::exec(
        c, QStringLiteral("select p.CODIGO, p.DATA, c.NOME, c.CPF, f.NOME as FUNCI, p.TOTAL "
                          "from c000074 p left join c000007 c on c.CODIGO = p.CODCLIENTE "
                          "left join c000008 f on f.CODIGO = p.CODVENDEDOR where p.TIPO = 9 "
                          "order by p.DATA, p.CODIGO"));
    QList<FrontEndQuote> out;
    while (q.next())
        out << FrontEndQuote{q.value(0).toString(), q.value(1).toDate(),
                             q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), text::roundToCents(q.value(5).toDouble())};
    return out;
}

// quote is the CODIGO of a front-end quote. Description and unit come from the product as it is
// now, and are empty if its row is gone; the item itself still appears.
QList<FrontEndItem> frontEndItems(db::Connection &c, const QString &quote)
{
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.QTDE, "
                                          "i.UNITARIO, i.TOTAL from c000075 i left join c000025 p "
                                          "on p.CODIGO = i.CODPRODUTO where i.CODNOTA = ? "
                                          "order by i.CODIGO"),
                           {quote});
    QList<FrontEndItem> out;
    while (q.next())
        out << FrontEndItem{q.value(0).toString(), q.value(1).toString(),
                            q.value(2).toString(), q.value(3).toDouble(),
                            q.value(4).toDouble(), text::roundToCents(q.value(5).toDouble())};
    return out;
}

// Instalments due on the same day follow their CODIGO, so the order is the same on each read.
QList<FrontEndInstalment> frontEndInstalments(db::Connection &c, const QString &quote)
{
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select DATA_VENCIMENTO, VALOR_ORIGINAL, TIPO from "
                                          "c000076 where CODVENDA = ? order by DATA_VENCIMENTO, "
                                          "CODIGO"),
                           {quote});
    QList<FrontEndInstalment> out;
    while (q.next())
        out << FrontEndInstalment{q.value(0).toDate(), text::roundToCents(q.value(1).toDouble()),
                                  q.value(2).toString()};
    return out;
}

// coalesce turns the null sum of a customer without sales into 0. The sum is rounded once, not
// sale by sale.
double totalBought(db::Connection &c, const QString &customer)
{
    // Cancelled sales are no purchase.
    return text::roundToCents(
        db::scalar(c,
                   QStringLiteral("select coalesce(sum(TOTAL), 0) from c000048 where "
                                  "CODCLIENTE = ? and SITUACAO = 1"),
                   {customer})
            .toDouble());
}

// Unlike totalBought this does not filter on SITUACAO, so the rows listed may include sales that
// the total leaves out. CODIGO decides which of the sales on one day come first, and so which fall
// within the ten.
QList<SaleRow> lastSales(db::Connection &c, const QString &customer)
{
    QSqlQuery q = db::exec(
        c,
        db::Dialect(c).firstRows(QStringLiteral("select CODIGO, CODCLIENTE, DATA, TOTAL from "
                                                "c000048 where CODCLIENTE = ? order by DATA desc, "
                                                "CODIGO desc"),
                                 10),
        {customer});
    QList<SaleRow> out;
    while (q.next())
        out << SaleRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toDate(),
                       text::roundToCents(q.value(3).toDouble())};
    return out;
}

// Both sale and customer must match; a sale code paired with another customer gives an empty list.
// The unit is the one stored on the movement row, while frontEndItems takes it from the product.
QList<SaleItemRow> saleItems(db::Connection &c, const QString &sale, const QString &customer)
{
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select m.CODPRODUTO, p.PRODUTO, m.UNIDADE, m.SERIAL, "
                                          "m.QTDE, m.UNITARIO, m.TOTAL from c000032 m left join "
                                          "c000025 p on p.CODIGO = m.CODPRODUTO where "
                                          "m.CODNOTA = ? and m.CODCLIENTE = ? order by m.CODIGO"),
                           {sale, customer});
    QList<SaleItemRow> out;
    while (q.next())
        out << SaleItemRow{q.value(0).toString(),
                           q.value(1).toString(),
                           q.value(2).toString(),
                           q.value(3).toString(),
                           q.value(4).toDouble(),
                           q.value(5).toDouble(),
                           text::roundToCents(q.value(6).toDouble())};
    return out;
}

} // namespace kd::quotes
