#pragma once

// The rows of an outgoing invoice as its writers hand them to InvoiceStore: the items of
// c000062, the payment split of c000061_1, the referenced notes of NFE_COMPLEMENTAR and the
// receivables of c000049. The header is a column map, since each writer fills a different
// part of its 145 columns.

#include "platform/text/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kd::invoicing {

struct InvoiceItem
{
    int item = 0;
    QString codigo; // row code, given by the store on writing
    QString codproduto, produto, unidade, codbarra, cfop, cst, csosn, ncm, cest;
    QString codgrade, grade, serial, complemento, codlancamento;
    QString combDescAnp;
    int combCodAnp = 0;
    int origem = 0;
    int ipiCst = -1;
    QString ipiCenq;
    double qtde = 0, unitario = 0, subtotal = 0, desconto = 0, total = 0;
    double icms = 0, icmsReduzido = 0, baseCalculo = 0, valorIcms = 0, isento = 0;
    double margemAgregada = 0, baseSub = 0, icmsSub = 0;
    double ipi = 0, valorIpi = 0, ipiDevQtd = 0, ipiDevVlr = 0;
    double pisAliquota = 0, pisBase = 0, pisValor = 0;
    double cofinsAliquota = 0, cofinsBase = 0, cofinsValor = 0;
    double outras = 0, pesoBruto = 0, pesoLiquido = 0;
};

// The columns of c000062 an item fills (without CODIGO and CODNOTA), rounded to the
// column's decimals.
QVariantMap itemColumns(const InvoiceItem &item);
InvoiceItem itemFromColumns(const QVariantMap &row);

// Sums of an invoice's items, as the totals panels and c000061 keep them: each the sum of
// its items' values rounded once, to the cent, or to the three places of its column.
struct InvoiceTotals
{
    text::Money produtos, desconto, itensTotal;
    text::Money baseIcms, valorIcms, baseSub, icmsSub;
    text::Money outras, ipi, isento;
    // The returned IPI, PIS and COFINS keep the three places of the items' columns.
    text::Decimal4 ipiDevolvido, pis, cofins;
    double pesoBruto = 0, pesoLiquido = 0; // kilograms, at three places
    text::Money frete, seguro;
    int itens = 0;
    // vProd - vDesc + vST + vFrete + vSeg + vOutro + vIPI + vIPIDevol, as the NF-e's vNF,
    // rounded to the cent over the three places of vIPIDevol.
    text::Money totalNota;
};

InvoiceTotals invoiceTotals(const QList<InvoiceItem> &items, double frete, double seguro);

struct ReferencedNote
{
    QString numero; // NUMNOTAREF
    QString chave;
};

struct PaymentLine
{
    QString forma;
    text::Money valor;
    // Its own due date; none: the exit date plus the split's days.
    QDate vencimento;
};

// What the payment dialog gathered: its lines, the discount and surcharge shown and the days
// until the receivables fall due.
struct PaymentSplit
{
    QList<PaymentLine> lines;
    text::Money total;
    text::Money desconto;
    text::Money acrescimo;
    int dias = 0;
};

// The c000061_1 column a payment form's text goes to (compared ignoring case).
QString paymentColumn(const QString &forma);

// CUSTO_VENDA of c000061 names the cost price: "S" as the NF-e entry form writes it, "C" as
// the legacy form and the ticket import do.
bool isCostPrice(const QString &custoVenda);

// "NF" + the invoice's CODIGO: the CODVENDA of every receivable of an invoice.
QString receivableSaleCode(const QString &invoiceCode);

} // namespace kd::invoicing
