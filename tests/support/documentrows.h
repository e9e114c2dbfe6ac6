#pragma once

#include "support/rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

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

// The tables of a kind of document.
struct DocumentKind
{
    QString header;
    QString items;
    // The items' column that holds the document's code (CODNOTA).
    QString itemKey;
    // The items' column the header's totals add up, and the header's columns that take the
    // sum when a test does not set them.
    QString itemTotal;
    QStringList headerTotals;
};

// What the builders share: the rows, and the insert that adds the totals left out.
class DocumentCore
{
public:
    DocumentCore(db::Connection &connection, DocumentKind kind, const QString &code);

    // An item row of this document, its key set.
    Row newItem() const;
    void insert() const;

    db::Connection &m_connection;
    DocumentKind m_kind;
    QString m_code;
    Row m_header;
    QList<Row> m_items;
    // Rows of a third table (a quote's payments), inserted last.
    QList<Row> m_others;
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
    DocumentRows(db::Connection &connection, detail::DocumentKind kind, const QString &code)
        : m_core(connection, std::move(kind), code)
    {
    }
    Self &self() { return static_cast<Self &>(*this); }
    Self &add(Row item)
    {
        m_core.m_items.append(std::move(item));
        return self();
    }
    // The number the next item takes: 1, 2…
    qsizetype nextItem() const { return m_core.m_items.size() + 1; }

    detail::DocumentCore m_core;
};

// A document of a customer (CODCLIENTE), dated today in DATA unless a test says otherwise.
template<class Self>
class CustomerDocumentRows : public DocumentRows<Self>
{
public:
    Self &customer(const QString &code) { return this->set(QStringLiteral("CODCLIENTE"), code); }
    Self &dated(const QDate &day) { return this->set(QStringLiteral("DATA"), day.startOfDay()); }

protected:
    CustomerDocumentRows(db::Connection &connection, detail::DocumentKind kind,
                         const QString &code)
        : DocumentRows<Self>(connection, std::move(kind), code)
    {
        this->m_core.m_header.set(QStringLiteral("DATA"), QDate::currentDate().startOfDay());
    }
};

// C000061 and its items C000062: an outgoing invoice issued today (SITUACAO 1), numbered as
// its code, of goods going out (MOVIMENTO S); VALOR_PRODUTOS and TOTAL_NOTA add up the items.
class InvoiceRows : public CustomerDocumentRows<InvoiceRows>
{
public:
    InvoiceRows(db::Connection &connection, const QString &code);

    InvoiceRows &number(const QString &numero);
    InvoiceRows &total(double amount);
    // NFE_SITUACAO: where the electronic invoice stands (3 authorised).
    InvoiceRows &nfeState(int state);
    // An item numbered in order (ITEM 1, 2…): QTDE, UNITARIO and TOTAL.
    InvoiceRows &item(const QString &product, double qtde, double unitario);
};

// C000056, its items C000057 and its payments C000060: a quote made today, no discount nor
// increase, not meant for an invoice (GERA_NF 0); SUBTOTAL and TOTAL add up the items.
class QuoteRows : public CustomerDocumentRows<QuoteRows>
{
public:
    QuoteRows(db::Connection &connection, const QString &code);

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
class ServiceOrderRows : public CustomerDocumentRows<ServiceOrderRows>
{
public:
    ServiceOrderRows(db::Connection &connection, const QString &code);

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
