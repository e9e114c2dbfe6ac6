/*
 * Turns a pending pre-sale, already read from the database, into the descriptor the sale writer
 * takes, and claims its header row so that it closes once. The shop variant is the plain
 * descriptor with commission shares and grid codes added on top, so a change to the plain one
 * reaches both. Building a descriptor touches no database; only reading the customer and claiming
 * the pre-sale do.
 */
#include "presale/presaleclosing.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "sales/closing/salewriter.h"

#include <QSqlQuery>

namespace kd::presale {

PreSaleTaken::PreSaleTaken()
    : kd::Error(message())
{
}

PreSaleCustomer readCustomer(db::Connection &connection, const QString &codigo)
{
    PreSaleCustomer c;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("select CODIGO, NOME, CODREGIAO, CODCONVENIO, SITUACAO, "
                                          "LIMITE, OBS1, OBS2, OBS3, OBS4 from c000007 "
                                          "where CODIGO = ?"),
                           {codigo});
    // An unknown code is not an error: the caller gets a customer with found false and the other
    // fields at their defaults.
    if (!q.next())
        return c;
    c.found = true;
    c.codigo = q.value(0).toString();
    c.nome = q.value(1).toString();
    c.codregiao = q.value(2).toString();
    c.codconvenio = q.value(3).toString().trimmed();
    c.situacao = q.value(4).toInt();
    c.limite = q.value(5).toDouble();
    for (int i = 0; i < 4; ++i)
        c.obs[i] = q.value(6 + i).toString();
    return c;
}

sales::SaleDescriptor preSaleDescriptor(const PreSaleClosingInput &in)
{
    sales::SaleDescriptor sale;
    sale.variant = sales::SaleVariant::PreSale;
    sales::SaleDescriptorHeader &h = sale.header;
    h.saleCode = in.saleCode;
    h.saleDate = in.businessDate;
    h.moment = QDateTime(in.businessDate, in.time);
    // Without a customer row the sale keeps the code typed on the pre-sale, while name and region
    // stay empty.
    h.customer = in.customer.found ? in.customer.codigo : in.header.codcliente;
    h.customerName = in.customer.nome;
    h.region = in.customer.codregiao;
    h.seller = in.header.codvendedor;
    h.sellerName = in.header.vendedor;
    h.saleCash = in.cashRegister;
    h.retirado = in.header.retirado;
    sale.payments = in.payments;
    sale.finance = in.finance;
    sale.cheques = in.cheques;
    // Instalments count only when something is paid by crediario or convenio; a plan left over
    // from an earlier choice is otherwise kept out of the sale.
    if (!in.payments.crediario.isZero() || !in.payments.convenio.isZero()) {
        sale.instalments = in.instalments;
        // The down payment takes the kind of the instalments.
        if (!sale.instalments.isEmpty())
            sale.downPaymentKind = sale.instalments.first().tipo;
    }
    int n = 0;
    for (const PreSaleItem &item : in.items) {
        sales::SaleLine line;
        line.item = QString::number(++n);
        line.codproduto = item.codproduto;
        line.produto = item.produto;
        line.codbarras = item.codbarra;
        line.numeracao = item.unidade;
        line.qtde = item.qtde;
        line.unitario = item.unitario;
        line.total = item.total;
        line.desconto = item.desconto;
        line.acrescimo = item.acrescimo;
        line.aliquota = item.aliquota;
        line.cst = item.cst;
        line.tipo = sales::Plain;
        sale.items << line;
    }
    return sale;
}

// Rows of 60 at 5 % and 40 at 3 % over a subtotal of 100 give p5 = 60 and p3 = 40; over a subtotal
// of 80 they give 75 and 50, so the two need not add up to 100.
CommissionShares commissionShares(const QVector<PreSaleItem> &items, double subtotal)
{
    double high = 0, low = 0;
    for (const PreSaleItem &item : items)
        (item.comissao >= 5 ? high : low) += item.total;
    if (subtotal > 0)
        return {high * 100.0 / subtotal, low * 100.0 / subtotal};
    return {high, low};
}

sales::SaleDescriptor shopDescriptor(const PreSaleClosingInput &in)
{
    sales::SaleDescriptor sale = preSaleDescriptor(in);
    sale.variant = sales::SaleVariant::PreSaleShop;
    const CommissionShares shares = commissionShares(in.items, in.payments.subtotal.toDouble());
    sale.p5 = shares.p5;
    sale.p3 = shares.p3;
    // Lines were appended one per item in the same order, so the same index means the same row in
    // both lists.
    for (int i = 0; i < sale.items.size() && i < in.items.size(); ++i)
        sale.items[i].codgrade = in.items[i].codgrade;
    return sale;
}

void claimPreSale(db::Connection &connection, db::Transaction &, const PreSaleHeader &header)
{
    // The header alone goes: the item rows stay as the front end wrote them, its record of
    // what was typed. Nothing here shows them again, items being matched on the header's
    // number and date together.
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("delete from c000074 where CODIGO = ? and DATA = ?"),
                           {header.codigo, header.data});
    // Anything but exactly one row counts as taken, including the -1 Qt reports when the driver
    // cannot tell. The throw has to leave the unit of work for the rest of the sale to be undone.
    if (q.numRowsAffected() != 1)
        throw PreSaleTaken();
}

} // namespace kd::presale
