#pragma once

// Everything a sale closing hands to the one sale writer: the header, the split of the total
// over the forms of payment, the card and finance-company details, the instalment plan, the
// lines and what the customer takes now. The counter closing and the exchange closing fill
// it, and so does the pre-sale closing; the quote and service-order closings are meant to
// fill it the same way. What each variant writes is its rules table (salewriter.h).

#include "platform/text/money.h"
#include "receivables/instalments.h"
#include "sales/counter/saleworktable.h"
#include "salesdocs/delivery/deliveries.h"
#include "treasury/bank/chequeportfolio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace kd::sales {

enum class SaleVariant {
    Counter,        // a sale of positive total
    ExchangeZero,   // an exchange closed without money: only the movements
    ExchangeCredit, // an exchange whose difference becomes the customer's credit
    ExchangeRefund, // an exchange whose difference is paid back in cash
    PreSale,        // a pre-sale of the front end closed at the cashier
    PreSaleShop,    // the same at a shop: commission shares, grid cells, its paper invoice
    ServiceOrder,   // a general service order: cash rows and receivables only
    QuoteSale,      // a saved quote billed as a counter sale
    QuoteInvoice,   // the same with its invoice (GERA_NF 1)
    QuoteNfe,       // the sale beside the NF-e invoice made from a quote
    QuoteReturn,    // the sale beside a quote's return invoice: movements only
    QuoteCoupon,    // a quote billed with the columns of a fiscal-coupon sale
};

struct SaleDescriptorHeader
{
    QString saleCode;
    QDate saleDate;   // the date of the sale as the sale form shows it
    QDateTime moment; // the register's business date with the clock time of the confirmation
    QString customer, customerName, region;
    QString seller, sellerName;
    QString saleCash;                       // the register code shown on the sale
    QString coupon;                         // numero_cupom; usually empty
    QString observation;                    // observacao_venda
    QString retirado;                       // who picks the goods up (the walk-in customer)
    QString mode = QStringLiteral("venda"); // natoperacao: "venda", "devolucao", "garantia"
    // The quote roads: the quote's code, the invoice number written beside the sale
    // (NUMERO_CUPOM_FISCAL, the movements' CUPOM_NUMERO, the receivables' NUMERO_CUPOM) and
    // the quote's date, on which its receivables are issued.
    QString quote;
    QString fiscalNumber;
    QDate receivablesDate;
};

// The eight forms of payment after the change step, and the totals, to the cent as the
// columns of c000048 hold them.
struct PaymentSplit
{
    text::Money subtotal, desconto, acrescimo, total;
    text::Money dinheiro, chequeav, chequeap, cartaocred, cartaodeb, crediario, convenio,
        financeira;
    // Bank slips of a quote, kept apart from store credit: both go to MEIO_CREDIARIO.
    text::Money boleto;

    text::Money sum() const
    {
        return dinheiro + chequeav + chequeap + cartaocred + cartaodeb + crediario + convenio
               + financeira + boleto;
    }
};

struct CardPayment
{
    QString card; // c000013.NUMERO of the chosen administrator
    int parts = 1;
};

// The finance company's credit (lanc_codbanco ... lanc_bordero).
struct FinanceEntry
{
    QString codbanco, nome, proposta, bordero;
    QDate dataPgto;
};

// A line of the sale and the unit it reserved (serial record or grid cell).
struct SaleLine : WorkLine
{
    ReservedUnit unit = ReservedUnit::None;
    double acrescimo = 0.0; // the line's increase (pre-sale items carry one)
    // The movement code when the kind does not decide it (a quote's service row: 99).
    int movimento = 0;
    QString lote;         // the quote item's lot
    bool usaLote = false; // the product is lot-controlled: c000130 and c000131 follow
};

struct SaleDescriptor
{
    SaleVariant variant = SaleVariant::Counter;
    SaleDescriptorHeader header;
    PaymentSplit payments;
    bool registerCards = false; // VENDA_CADASTRO_CARTAO = 1
    CardPayment credit, debit;
    FinanceEntry finance;
    QList<receivables::PlanRow> instalments; // the instalment grid, first to last
    QString downPaymentKind;                 // the kind of the grid's last row
    QDate downPaymentDue;                    // quotes: the due date of the down payment
    QVector<SaleLine> items;
    bool recordDeliveries = false; // CONTROLA_ENTREGA = 1
    QList<salesdocs::DeliveryLine> deliveries;
    // The cheques typed for the sale (held by their form), written in its unit of work.
    QList<bank::Cheque> cheques;
    double pis = 0.0, cofins = 0.0; // the branch's percentages
    text::Money exchangeCredit;     // C of an exchange: credit or refund
    // "Lançar no Caixa" of the service-order closing; off, no cash row is written (the
    // credit part still becomes receivables).
    bool cashRows = true;
    // The shop's commission shares of the subtotal (c000048 and the instalments' P5 and P3).
    std::optional<double> p5, p3;
};

} // namespace kd::sales
