#pragma once

// A pending pre-sale turned into what the one sale writer writes (SaleVariant::PreSale), and
// the claim that makes its closing happen once: inside the sale's unit of work its header
// row is deleted by CODIGO and DATA, and a delete that touches no row (another terminal
// closed or deleted it meanwhile) throws PreSaleTaken, so that nothing of the sale stays.

#include "presale/presaledesk.h"
#include "sales/closing/saledescriptor.h"

#include "platform/error/error.h"

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::presale {

class PreSaleTaken : public kd::Error
{
public:
    PreSaleTaken();
    static QString message()
    {
        return QStringLiteral("Esta pré-venda já foi fechada ou excluída em outro terminal!");
    }
};

// The customer of the pre-sale as the closing reads it (c000007).
struct PreSaleCustomer
{
    bool found = false;
    QString codigo, nome, codregiao, codconvenio;
    int situacao = 0;
    double limite = 0.0;
    QString obs[4];
};

PreSaleCustomer readCustomer(db::Connection &connection, const QString &codigo);

struct PreSaleClosingInput
{
    PreSaleHeader header;
    QVector<PreSaleItem> items;
    PreSaleCustomer customer;
    QString saleCode;     // codigo_venda_prevenda
    QString cashRegister; // the register's CODIGO
    QDate businessDate;   // the register's DATA
    QTime time;           // the clock at the confirmation
    sales::PaymentSplit payments;
    sales::FinanceEntry finance;
    QList<receivables::PlanRow> instalments; // the terminal's cl00002 rows, by PRESTACAO
    QList<bank::Cheque> cheques;             // typed in their window, held for the sale
};

sales::SaleDescriptor preSaleDescriptor(const PreSaleClosingInput &input);

// P5 and P3: the shares (in %) of the subtotal sold in rows whose product pays a commission
// of 5 % or more, and in the others; the plain sums when the subtotal is not above 0.
struct CommissionShares
{
    double p5 = 0, p3 = 0;
};
CommissionShares commissionShares(const QVector<PreSaleItem> &items, double subtotal);

// The shop's closing (SaleVariant::PreSaleShop): the commission shares on the sale and its
// instalments, each line's grid cell.
sales::SaleDescriptor shopDescriptor(const PreSaleClosingInput &input);

// Deletes the header row in the unit of work; throws PreSaleTaken when it was not there.
void claimPreSale(db::Connection &connection, db::Transaction &unitOfWork,
                  const PreSaleHeader &header);

} // namespace kd::presale
