#pragma once

// The billing roads of a saved quote, each on the one sale writer (sales::SaleWriter) in one
// unit of work that first claims the quote (c000056.CODVENDA, or CODNF, set only where both
// are still empty), so that a quote is billed once whichever workstation tries:
//
//   QuoteSale              a counter sale paid as the quote's plan says ("Finalizar")
//   QuoteSaleWithInvoice   the same with its invoice of model "01" (GERA_NF 1)
//   QuoteNfeInvoice        an NF-e invoice (model "55", state 3) and, unless sold, the sale
//   QuoteReturnInvoice     a return invoice and a sale of movements 22 only
//   QuoteCouponSale        a simple sale with the columns of a fiscal-coupon sale
//
// Checks run first, in the order and with the texts the quote window shows; a refusal
// writes nothing. Payment rows whose TIPO is none of the seven payment texts are refused
// like empty ones. After the commit the invoice lines go to cl00004 of the local database
// and the cheque and card forms open; their failure never undoes the billing. A database
// failure rolls everything back and is answered as a refusal with its text.

#include "quotes/billing/billingcontext.h"

#include <QStringList>

namespace kd::quotes::billing {

class QuoteSale
{
public:
    explicit QuoteSale(BillingContext context);
    BillingOutcome bill(const QString &quote);

private:
    BillingContext m_context;
};

class QuoteSaleWithInvoice
{
public:
    explicit QuoteSaleWithInvoice(BillingContext context);
    // The number comes from the context's invoice-number dialog; cancelling it stops.
    BillingOutcome bill(const QString &quote);

private:
    BillingContext m_context;
};

class QuoteNfeInvoice
{
public:
    explicit QuoteNfeInvoice(BillingContext context);
    BillingOutcome bill(const QString &quote);

private:
    BillingContext m_context;
};

class QuoteReturnInvoice
{
public:
    explicit QuoteReturnInvoice(BillingContext context);
    // number: as typed in the number dialog (zero-filled here); remarks: INF1 to INF3.
    BillingOutcome bill(const QString &quote, const QString &number, const QStringList &remarks);

    // The remark lines the remarks window offers for that quote (empty when none of its
    // items is a product).
    static QStringList offeredRemarks(db::Connection &connection, const QString &quote);

private:
    BillingContext m_context;
};

class QuoteCouponSale
{
public:
    explicit QuoteCouponSale(BillingContext context);
    BillingOutcome bill(const QString &quote);

private:
    BillingContext m_context;
};

// Our texts.
QString productRegisterText();
QString servicesOnNfeText();

} // namespace kd::quotes::billing
