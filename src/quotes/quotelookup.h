#pragma once

// The reads behind the quote search, the list of quotes saved at the point-of-sale front end
// and a customer's purchase history. Every typed value is a bound parameter; failures are
// kd::db::Error.

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::quotes {

struct QuoteListRow
{
    QString codigo;
    QDate data;
    QString cliente; // c000007.NOME
    double total = 0;
};

// The quotes of the search, by CODIGO: at most `count` of every quote, those numbered after
// `after` (from the first when empty), so that the whole list is read a page at a time; by
// number (zero-filled to 6, any case), by customer, or the open ones of a customer that the
// counter sale may import (GERA_NF 0).
QList<QuoteListRow> quotesAfter(db::Connection &c, const QString &after, int count);
QList<QuoteListRow> quotesNumbered(db::Connection &c, const QString &typed);
QList<QuoteListRow> quotesOfCustomer(db::Connection &c, const QString &customer);
QList<QuoteListRow> importableQuotes(db::Connection &c, const QString &customer);

// A quote saved at the front end: a c000074 row of TIPO 9.
struct FrontEndQuote
{
    QString codigo;
    QDate data;
    QString cliente, cpf, funci;
    double total = 0;
};
struct FrontEndItem
{
    QString codproduto, produto, unidade;
    double qtde = 0, unitario = 0, total = 0;
};
struct FrontEndInstalment
{
    QDate vencimento;
    double valor = 0;
    QString tipo;
};
QList<FrontEndQuote> frontEndQuotes(db::Connection &c);
QList<FrontEndItem> frontEndItems(db::Connection &c, const QString &quote);
QList<FrontEndInstalment> frontEndInstalments(db::Connection &c, const QString &quote);

// The purchase history: what the customer bought in valid sales (SITUACAO 1), the ten most
// recent sales, newest first, and the movement rows of one sale.
struct SaleRow
{
    QString codigo, codcliente;
    QDate data;
    double total = 0;
};
struct SaleItemRow
{
    QString codproduto, produto, unidade, serial;
    double qtde = 0, unitario = 0, total = 0;
};
double totalBought(db::Connection &c, const QString &customer);
QList<SaleRow> lastSales(db::Connection &c, const QString &customer);
QList<SaleItemRow> saleItems(db::Connection &c, const QString &sale, const QString &customer);

} // namespace kd::quotes
