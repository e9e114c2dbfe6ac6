#include "registers/partners/suppliermovements.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"

#include <QDateTime>
#include <QTime>

namespace kd::partners {

namespace {

QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

SupplierMovements::SupplierMovements(db::Connection &connection)
    : m_connection(connection)
{
}

void SupplierMovements::openInvoices(db::Dataset &notas, const QString &supplier) const
{
    notas.close();
    notas.setSql(QStringLiteral("select codigo, numero, data_lancamento, total_nota "
                                "from c000087 where codfornecedor = :cod "
                                "order by data_lancamento, numero"));
    notas.setParam(QStringLiteral("cod"), supplier);
    notas.open();
}

void SupplierMovements::openInvoiceItems(db::Dataset &itens, const QString &invoice) const
{
    itens.close();
    itens.setSql(QStringLiteral("select codproduto, produto, un_compra, qtde, unitario, "
                                "total from c000088 where codnota = :nota "
                                "order by codigo"));
    itens.setParam(QStringLiteral("nota"), invoice);
    itens.open();
}

void SupplierMovements::openInstalments(db::Dataset &parcelas, Instalments which,
                                        const QString &invoice, const QString &supplier) const
{
    const bool abertas = which == Instalments::Open;
    parcelas.close();
    parcelas.setSql(
        QStringLiteral("select codigo, situacao, data_vencimento, data_pagamento, codconta, "
                       "valor, valorpago, documento, historico, notafiscal from c000046 "
                       "where codnota = :nota and codfornecedor = :cod and situacao = %1 "
                       "order by %2, codigo")
            .arg(abertas ? 1 : 2)
            .arg(abertas ? QStringLiteral("data_vencimento") : QStringLiteral("data_pagamento")));
    parcelas.setParam(QStringLiteral("nota"), invoice);
    parcelas.setParam(QStringLiteral("cod"), supplier);
    parcelas.open();
}

void SupplierMovements::openProductCodes(db::Dataset &codigos, const QString &supplier) const
{
    codigos.close();
    const QString produto = db::Dialect(m_connection)
                                .firstRows(QStringLiteral("select p.produto from c000025 p "
                                                          "where p.codigo = f.codproduto"),
                                           1);
    codigos.setSql(QStringLiteral("select f.codfornecedor, f.codigo, f.codproduto, f.preco, "
                                  "(%1) as produto "
                                  "from fornecedor_codigo f where f.codfornecedor = :cod "
                                  "order by f.codigo")
                       .arg(produto));
    codigos.clearParams();
    codigos.setParam(QStringLiteral("cod"), supplier);
    codigos.open();
}

void SupplierMovements::openSuggestion(db::Dataset &sugestao, const QString &supplier,
                                       const QDate &inicio, const QDate &fim) const
{
    sugestao.close();
    // Sales of each product in the period as one sum per row.
    sugestao.setSql(
        QStringLiteral("select p.codigo, p.codbarra, p.produto, p.unidade, p.codfornecedor, "
                       "e.estoque_atual, coalesce((select sum(m.qtde) from c000032 m "
                       "where m.codproduto = p.codigo and m.movimento = 2 and m.data >= :inicio "
                       "and m.data < :fim), 0) as vendas "
                       "from c000025 p join c000100 e on e.codproduto = p.codigo "
                       "where p.situacao = 0 and p.codfornecedor = :cod "
                       "order by p.codfornecedor, p.produto"));
    sugestao.setParam(QStringLiteral("inicio"), dayStart(inicio));
    sugestao.setParam(QStringLiteral("fim"), dayStart(fim.addDays(1)));
    sugestao.setParam(QStringLiteral("cod"), supplier);
    sugestao.open();
}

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
    const bool umaNota = !numero.isEmpty() && numero != QLatin1String("000000");
    if (umaNota)
        sql += QStringLiteral(" and n.numero = :numero");
    sql += QStringLiteral(" order by i.data, i.produto");
    itens.close();
    itens.clearParams();
    itens.setSql(sql);
    itens.setParam(QStringLiteral("cod"), supplier);
    itens.setParam(QStringLiteral("inicio"), dayStart(inicio));
    itens.setParam(QStringLiteral("fim"), dayStart(fim.addDays(1)));
    if (umaNota)
        itens.setParam(QStringLiteral("numero"), numero);
    itens.open();
}

} // namespace kd::partners
