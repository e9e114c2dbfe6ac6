#pragma once

// The printed order (template f000132, previewed) and its PDF for the supplier (template
// f000132_2). The templates read "fspedido" (the header with the supplier's name
// `fornecedor`), "fspedido_item" (the items with CODBARRA, PRODUTO, UNIDADE, referencia and
// FALTA), "fspedido_fornecedor" (the supplier's row), "fxemitente" and "fxrelatorio".

#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "purchasing/orders/purchaseorder.h"
#include "registers/lookups/reportwindow.h"

#include <QString>

#include <memory>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class DatasetSource;
} // namespace kd::report

namespace kd::purchasing::orders {

class OrderReport
{
public:
    OrderReport(frame::Tfrmmodulo &modulo, const QString &programFolder);
    ~OrderReport();

    // Loads the template and the datasets of the order; false with errorString() set when
    // the template is missing or cannot be laid out.
    bool prepare(const PurchaseOrder &order, const QString &templateName);
    bool exportPdf(const QString &path);
    report::Report &report() { return m_report; }
    QString errorString() const { return m_error; }

    static QString printTemplate() { return QStringLiteral("rel\\f000132.fr3"); }
    static QString pdfTemplate() { return QStringLiteral("rel\\f000132_2.fr3"); }

private:
    frame::Tfrmmodulo &m_modulo;
    QString m_programFolder;
    report::Report m_report;
    report::RowSet m_pedido;
    report::RowSet m_itens;
    report::RowSet m_fornecedor;
    lookups::ReportHeader m_header;
    std::unique_ptr<report::DatasetSource> m_issuer;
    QString m_error;
};

} // namespace kd::purchasing::orders
