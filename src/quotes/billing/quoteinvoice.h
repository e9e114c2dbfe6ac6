#pragma once

// The invoice a quote becomes (header c000061, items c000062, print lines cl00004), one
// builder for the three invoice roads. Its money adds up the way the NF-e needs it: each item's
// SUBTOTAL is UNITARIO x QTDE, its DESCONTO its own discount plus its share of the quote
// discount (cents, the remainder on the last item), its TOTAL SUBTOTAL - DESCONTO; the header's
// VALOR_PRODUTOS and DESCONTO are the items' sums, TOTAL_NOTA the quote's total, and an
// increase larger than the discount goes to OUTRAS_DESPESAS. Pure: no database.

#include "invoicing/tables/invoicerecords.h"
#include "quotes/quotedraft.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kd::quotes::billing {

enum class InvoiceRoad {
    SaleInvoice, // "Finalizar" with GERA_NF 1: model "01", the configured sale CFOP
    Nfe,         // model "55", state 3, the CFOP and CST by each item's tax situation
    Return,      // model "01", the configured return CFOP, every item (services too)
};

// What the products register says of a quote item's product.
struct ProductFacts
{
    bool found = false;
    QString produto, unidade, cst, csosn, ncm, codbarra, codsubgrupo, piscofins, indCfop;
    double aliquota = 0;
    bool usaLote = false;
};

struct InvoiceInput
{
    InvoiceRoad road = InvoiceRoad::Nfe;
    QuoteDraft quote;
    QList<ProductFacts> products; // one per quote item, in order
    QString customer;             // CODCLIENTE
    QString customerUf, branchUf;
    bool simples = false;            // the branch's OPTANTE_SIMPLES "S"
    QString cfopInside, cfopOutside; // the configured sale or return CFOPs
    QString natureza;                // natoperacao (NF-e road)
    QString series;                  // the branch's CONHECIMENTO
    bool usaNfe = false;             // usa_nfe "1"
    QStringList remarks;             // INF1 to INF3 (return road)
    QDateTime now;
};

struct InvoiceDraft
{
    QVariantMap header; // without CODIGO and NUMERO
    QList<invoicing::InvoiceItem> items;
};

InvoiceDraft buildInvoice(const InvoiceInput &input);

// The print lines of the invoice's items (columns of cl00004), TEXTO10 "000001" on.
QList<QVariantMap> invoiceLines(const InvoiceDraft &invoice, double quoteDiscount);

// d shared over the bases in proportion by Money::shareByWeight: none negative, summing to d;
// all zero when d is not above zero or the bases add up to nothing.
QList<double> discountShares(const QList<double> &bases, double d);

} // namespace kd::quotes::billing
