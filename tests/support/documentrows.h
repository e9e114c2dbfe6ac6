#pragma once

#include "support/rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace kd::db {
class Connection;
} // namespace kd::db

// Builders of the documents the tests store by hand: a header row and its item rows, written
// on insert() header first, every value bound, on either engine. A document gets the columns
// every stored one has (its code, today's date, its state); set() on the header and itemSet()
// on the item added last give or replace any other, without() leaves one to the table's
// default. The header's totals follow the items' unless a test sets them.
//
//     InvoiceRows(db, "000001").customer("000007").item("000030", 2, 25.0).insert();
//     QuoteRows(db, "000100").item("000123", "PARAFUSO", 6, 10.0).payment(60, "DINHEIRO", day)
//         .insert();
namespace kd::testing {

namespace detail {

// What the four builders share: the rows, and the insert that adds the totals left out.
class DocumentCore
{
public:
    DocumentCore(db::Connection &connection, const QString &headerTable, const QString &code);

    db::Connection &m_connection;
    QString m_code;
    Row m_header;
    QList<Row> m_items;
    QList<Row> m_payments;
    // The header's columns that take the sum of the items' `m_itemTotal` when not set.
    QStringList m_headerTotals;
    QString m_itemTotal;

    void insert() const;
};

} // namespace detail

template<class Self>
class DocumentRows
{
public:
    // A column of the header.
    Self &set(const QString &column, const QVariant &value)
    {
        m_core.m_header.set(column, value);
        return self();
    }
    Self &without(const QString &column)
    {
        m_core.m_header.without(column);
        return self();
    }
    // A column of the item added last.
    Self &itemSet(const QString &column, const QVariant &value)
    {
        m_core.m_items.last().set(column, value);
        return self();
    }
    Self &itemWithout(const QString &column)
    {
        m_core.m_items.last().without(column);
        return self();
    }
    const Row &header() const { return m_core.m_header; }
    void insert() const { m_core.insert(); }

protected:
    DocumentRows(db::Connection &connection, const QString &headerTable, const QString &code)
        : m_core(connection, headerTable, code)
    {
    }
    Self &self() { return static_cast<Self &>(*this); }
    Self &add(Row item)
    {
        m_core.m_items.append(std::move(item));
        return self();
    }
    qsizetype itemCount() const { return m_core.m_items.size(); }

    detail::DocumentCore m_core;
};

// C000061 and its items C000062: an outgoing invoice issued today (SITUACAO 1), numbered as
// its code, of goods going out (MOVIMENTO S); VALOR_PRODUTOS and TOTAL_NOTA add up the items.
class InvoiceRows : public DocumentRows<InvoiceRows>
{
public:
    InvoiceRows(db::Connection &connection, const QString &code);

    InvoiceRows &customer(const QString &code);
    InvoiceRows &dated(const QDate &day);
    InvoiceRows &number(const QString &numero);
    InvoiceRows &total(double amount);
    // NFE_SITUACAO: where the electronic invoice stands (3 authorised).
    InvoiceRows &nfeState(int state);
    // An item numbered in order (ITEM 1, 2…): QTDE, UNITARIO and TOTAL.
    InvoiceRows &item(const QString &product, double qtde, double unitario);
};

// C000056, its items C000057 and its payments C000060: a quote made today, no discount nor
// increase, not meant for an invoice (GERA_NF 0); SUBTOTAL and TOTAL add up the items.
class QuoteRows : public DocumentRows<QuoteRows>
{
public:
    QuoteRows(db::Connection &connection, const QString &code);

    QuoteRows &customer(const QString &code);
    QuoteRows &dated(const QDate &day);
    QuoteRows &seller(const QString &code);
    // SUBTOTAL and TOTAL.
    QuoteRows &total(double amount);
    // An item "001", "002"… of a product sold by the unit (UN), no discount nor increase,
    // TIPO 0; PRODUTO is the name shown.
    QuoteRows &item(const QString &product, const QString &name, double qtde, double unitario);
    // A payment row numbered in order, DOCUMENTO the quote's code and its number (000100/1).
    QuoteRows &payment(double valor, const QString &tipo, const QDate &due);
};

// C000051 and its services C000053: an order opened today; SERVICO_SUBTOTAL, SERVICO_TOTAL,
// SUBTOTAL and TOTAL add up the services.
class ServiceOrderRows : public DocumentRows<ServiceOrderRows>
{
public:
    ServiceOrderRows(db::Connection &connection, const QString &code);

    ServiceOrderRows &customer(const QString &code);
    ServiceOrderRows &dated(const QDate &day);
    ServiceOrderRows &attendant(const QString &code);
    // SITUACAO (the text shown) and ST (the state's number).
    ServiceOrderRows &state(const QString &situacao, int st);
    ServiceOrderRows &service(const QString &code, const QString &name, double valor);
};

// C000087 and its items C000088: a purchase note of model 55 of company 000001, issued and
// entered today; TOTAL_PRODUTOS and TOTAL_NOTA add up the items.
class PurchaseNoteRows : public DocumentRows<PurchaseNoteRows>
{
public:
    PurchaseNoteRows(db::Connection &connection, const QString &code);

    PurchaseNoteRows &supplier(const QString &code);
    PurchaseNoteRows &number(const QString &numero);
    // DATA_LANCAMENTO, and DATA_EMISSAO the day before.
    PurchaseNoteRows &entered(const QDateTime &when);
    // An item "001", "002"… coded as the note's code and its number (000050001), TOTAL and
    // SUBTOTAL its QTDE by its UNITARIO.
    PurchaseNoteRows &item(const QString &product, double qtde, double unitario);
};

} // namespace kd::testing
