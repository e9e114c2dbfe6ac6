/*
 * Turns one order into the row sets a report template reads, lays the template out and can write
 * the result as a PDF. prepare() must have returned true before exportPdf() or report() is used.
 * The report is given pointers to the row sets held here, so this object has to outlive any use of
 * the report. Each failing step returns false and leaves its text in m_error.
 */
#include "purchasing/orders/orderreport.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/report/datasetsource.h"
#include "platform/report/templatefinder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace kd::purchasing::orders {

OrderReport::OrderReport(frame::Tfrmmodulo &modulo, const QString &programFolder)
    : m_modulo(modulo)
    , m_programFolder(programFolder)
{
}

// Defined here because the header only declares DatasetSource, and destroying the unique_ptr needs
// the complete type.
OrderReport::~OrderReport() = default;

bool OrderReport::prepare(const PurchaseOrder &order, const QString &templateName)
{
    db::Connection &db = m_modulo.Conexao;
    const QString path = report::findTemplate(m_programFolder, templateName);
    if (path.isEmpty()) {
        m_error = report::missingTemplateMessage(templateName);
        return false;
    }
    if (!m_report.load(path)) {
        m_error = m_report.errorString();
        return false;
    }

    {
        QSqlQuery q = db::exec(db, QStringLiteral("select * from C000009 where CODIGO = ?"),
                               {order.fornecedor()});
        m_fornecedor = report::RowSet::fromQuery(q);
    }
    // A supplier code with no row in C000009 gives an empty name, and the order is still laid out.
    const QString supplierName = m_fornecedor.rowCount() > 0
                                     ? m_fornecedor.at(0, QStringLiteral("NOME")).toString()
                                     : QString();

    // Names and values both follow orderColumns() with FORNECEDOR last, which keeps each value
    // under its own column. A column added to one side must be added to the other.
    QStringList headerNames = orderColumns();
    headerNames << QStringLiteral("FORNECEDOR");
    m_pedido = report::RowSet(headerNames);
    QVariantList headerValues;
    for (const QString &column : orderColumns())
        headerValues << order.header.value(column);
    headerValues << supplierName;
    m_pedido.appendRow(headerValues);

    // The supplier's own codes of the products (its catalogue references).
    QHash<QString, QString> referencias;
    {
        QSqlQuery q = db::exec(db,
                               QStringLiteral("select CODPRODUTO, CODIGO from FORNECEDOR_CODIGO"
                                              " where CODFORNECEDOR = ?"),
                               {order.fornecedor()});
        // When a product is listed twice for the supplier, the row read last wins, and the query
        // sets no order.
        while (q.next())
            referencias.insert(q.value(0).toString(), q.value(1).toString());
    }
    m_itens = report::RowSet(
        {QStringLiteral("CODIGO"), QStringLiteral("CODNOTA"), QStringLiteral("CODPRODUTO"),
         QStringLiteral("CODBARRA"), QStringLiteral("PRODUTO"), QStringLiteral("UNIDADE"),
         QStringLiteral("QTDE"), QStringLiteral("UNITARIO"), QStringLiteral("TOTAL"),
         QStringLiteral("RECEBIDO"), QStringLiteral("FALTA"), QStringLiteral("REFERENCIA")});
    // The cells must stand in the order of the names above. FALTA is worked out, not stored: 10
    // ordered and 4 received print 6. A product without a supplier code gets an empty REFERENCIA.
    for (const OrderItem &item : order.items)
        m_itens.appendRow(
            {item.codigo(), order.codigo(), item.produto(), item.text(QStringLiteral("CODBARRA")),
             item.text(QStringLiteral("PRODUTO")), item.text(QStringLiteral("UNIDADE")),
             item.qtde(), item.unitario(), item.total(), item.recebido(), item.falta(),
             referencias.value(item.produto())});

    m_header.clear();
    m_header.setLine(1, QStringLiteral("PEDIDO DE COMPRA"));
    db::Dataset &issuer = *m_modulo.qremitente;
    // The issuer dataset belongs to the data module and is shared, so one already open is used as
    // it stands, without being moved to its first row.
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    // On a second prepare() this destroys the source the report got the first time, so the
    // datasets must be cleared and set again before the report runs.
    m_issuer = std::make_unique<report::DatasetSource>(issuer);

    m_report.clearDatasets();
    m_report.setDataset(QStringLiteral("fspedido"), &m_pedido);
    m_report.setDataset(QStringLiteral("fspedido_item"), &m_itens);
    m_report.setDataset(QStringLiteral("fspedido_fornecedor"), &m_fornecedor);
    m_report.setDataset(QStringLiteral("fxemitente"), m_issuer.get());
    m_report.setDataset(QStringLiteral("fxrelatorio"), &m_header.rows());
    if (!m_report.prepare()) {
        m_error = m_report.errorString();
        return false;
    }
    return true;
}

bool OrderReport::exportPdf(const QString &path)
{
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_report.exportPdf(path)) {
        m_error = m_report.errorString();
        return false;
    }
    return true;
}

} // namespace kd::purchasing::orders
