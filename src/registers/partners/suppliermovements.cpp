/*
 * Reads what the supplier windows list of one supplier. The reads pair a select statement with its
 * named values and pass both to reopen(), which puts them on the dataset the caller hands in and
 * opens it, so the rows land in that dataset and nothing is returned. No state is kept between
 * calls beyond the connection, which serves to word a row limit in the database's own dialect.
 * Reads over a period turn their two included days into a range that stops before the day after
 * the last.
 */
#include "registers/partners/suppliermovements.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"

#include <QDateTime>
#include <QTime>
#include <QVariantMap>

namespace kd::partners {

namespace {

// Midnight at the start of the day. With fim moved on by one day this gives a half-open range: 1
// to 31 March becomes from 1 March 00:00 to before 1 April 00:00, so a row stamped 31 March 18:30
// still counts.
QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// Opened again over the statement with these named values (set over those it held).
void reopen(db::Dataset &dataset, const QString &sql, const QVariantMap &params)
{
    dataset.close();
    // The values are set after the statement that names them. A value held from before under a
    // name not in params stays, which is why some callers clear the parameters first.
    dataset.setSql(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        dataset.setParam(it.key(), it.value());
    dataset.open();
}

} // namespace

// The connection is held by reference and must outlive this object.
SupplierMovements::SupplierMovements(db::Connection &connection)
    : m_connection(connection)
{
}

void SupplierMovements::openInvoices(db::Dataset &notas, const QString &supplier) const
{
    reopen(notas,
           QStringLiteral("select codigo, numero, data_lancamento, total_nota "
                          "from c000087 where codfornecedor = :cod "
                          "order by data_lancamento, numero"),
           {{QStringLiteral("cod"), supplier}});
}

void SupplierMovements::openInvoiceItems(db::Dataset &itens, const QString &invoice) const
{
    reopen(itens,
           QStringLiteral("select codproduto, produto, un_compra, qtde, unitario, "
                          "total from c000088 where codnota = :nota order by codigo"),
           {{QStringLiteral("nota"), invoice}});
}

void SupplierMovements::openInstalments(db::Dataset &parcelas, Instalments which,
                                        const QString &invoice, const QString &number,
                                        const QString &supplier) const
{
    // One choice drives both the status and the sort column: 1 with the due date, 2 with the
    // payment date. Example for a note with code 000120 and number 000045: a payable with codnota
    // and notafiscal both 000045 matches, and so does one with codnota 000120 and no notafiscal.
    // One with both at 000120 belongs to the note numbered 000120 and is left out.
    const bool abertas = which == Instalments::Open;
    // The purchase writer links a note's payables by its number, which they also carry as
    // their invoice; payables linked by the note's code carry another invoice, or none. A
    // note whose code is another note's number takes none of that note's.
    reopen(
        parcelas,
        QStringLiteral("select codigo, situacao, data_vencimento, data_pagamento, codconta, "
                       "valor, valorpago, documento, historico, notafiscal from c000046 "
                       "where ((codnota = :numero and notafiscal = :numero) "
                       "or (codnota = :nota and (notafiscal is null or notafiscal <> codnota))) "
                       "and codfornecedor = :cod and situacao = %1 "
                       "order by %2, codigo")
            .arg(abertas ? 1 : 2)
            .arg(abertas ? QStringLiteral("data_vencimento") : QStringLiteral("data_pagamento")),
        {{QStringLiteral("nota"), invoice},
         {QStringLiteral("numero"), number},
         {QStringLiteral("cod"), supplier}});
}

void SupplierMovements::openProductCodes(db::Dataset &codigos, const QString &supplier) const
{
    // The name comes from a subselect held to one row instead of a join, so a code whose product
    // is not found is still listed, with a null name.
    const QString produto = db::Dialect(m_connection)
                                .firstRows(QStringLiteral("select p.produto from c000025 p "
                                                          "where p.codigo = f.codproduto"),
                                           1);
    codigos.clearParams();
    reopen(codigos,
           QStringLiteral("select f.codfornecedor, f.codigo, f.codproduto, f.preco, "
                          "(%1) as produto "
                          "from fornecedor_codigo f where f.codfornecedor = :cod "
                          "order by f.codigo")
               .arg(produto),
           {{QStringLiteral("cod"), supplier}});
}

// The join to c000100 leaves out products without a stock row. Sales of 3 and 2 in the period give
// vendas 5; a product without sales gives 0, not null, through the coalesce.
void SupplierMovements::openSuggestion(db::Dataset &sugestao, const QString &supplier,
                                       const QDate &inicio, const QDate &fim) const
{
    // Sales of each product in the period as one sum per row.
    reopen(sugestao,
           QStringLiteral("select p.codigo, p.codbarra, p.produto, p.unidade, p.codfornecedor, "
                          "e.estoque_atual, coalesce((select sum(m.qtde) from c000032 m "
                          "where m.codproduto = p.codigo and m.movimento = 2 and m.data >= "
                          ":inicio and m.data < :fim), 0) as vendas "
                          "from c000025 p join c000100 e on e.codproduto = p.codigo "
                          "where p.situacao = 0 and p.codfornecedor = :cod "
                          "order by p.codfornecedor, p.produto"),
           {{QStringLiteral("inicio"), dayStart(inicio)},
            {QStringLiteral("fim"), dayStart(fim.addDays(1))},
            {QStringLiteral("cod"), supplier}});
}

// The period is tested on the item's own date, not on the invoice's. Both joins are inner, so an
// item whose invoice or product is not found is not listed.
void SupplierMovements::openPurchases(db::Dataset &itens, const QString &supplier,
                                      const QDate &inicio, const QDate &fim,
                                      const QString &numero) const
{
    QString sql = QStringLiteral(
        "select i.codproduto, i.produto, p.unidade, i.notafiscal, i.data, i.qtde, i.unitario, "
        "p.estoque, i.precocusto, i.precovenda, i.codnota, n.numero "
        "from c000088 i join c000087 n on n.codigo = i.codnota "
        "join c000025 p on p.codigo = i.codproduto "
        "where n.codfornecedor = :cod and i.data >= :inicio and i.data < :fim");
    QVariantMap params{{QStringLiteral("cod"), supplier},
                       {QStringLiteral("inicio"), dayStart(inicio)},
                       {QStringLiteral("fim"), dayStart(fim.addDays(1))}};
    // The condition and its value are added together, so the statement never names a value that
    // was not given.
    if (!numero.isEmpty() && numero != QLatin1String("000000")) {
        sql += QStringLiteral(" and n.numero = :numero");
        params.insert(QStringLiteral("numero"), numero);
    }
    // The order comes last because the optional condition above still extends the where clause.
    sql += QStringLiteral(" order by i.data, i.produto");
    // A call with an invoice number leaves numero on the dataset; it is dropped here before a call
    // without one.
    itens.clearParams();
    reopen(itens, sql, params);
}

} // namespace kd::partners
