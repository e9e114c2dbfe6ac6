#pragma once

// The item lines of the pre-printed continuous form (the columns of cl00004) laid out page
// by page, and the summary lines the templates read from the report header (L000003).
// Shared by the legacy invoice, the export memorandum and the pre-sale closing's invoice:
// each caller hands its own items, page settings and number masks, and gets rows in memory
// that belong to its window alone (two workstations never share them).

#include "platform/report/rowset.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::lookups {
class ReportHeader;
} // namespace kd::lookups

namespace kd::invoicing::printing {

// Where the pre-printed form's lines are: item lines per page (IP), the line of the page
// jump (SP), of the carry-over mark (LT) and of the subtotal marks (LS).
struct PageSettings
{
    int itensPagina = 0;
    int saltoPagina = 0;
    int linhaTransporte = 0;
    int linhaSubtotal = 0;

    // NF_ITENS_PAGINA, NF_SALTO_PAGINA, NF_LINHA_TRANSPORTE and NF_LINHA_SUBTOTAL of c000001
    // (0 when unset). Throws kd::db::Error.
    static PageSettings fromConfiguration(db::Connection &connection);
};

// One item as the form prints it; `produto` is the description as printed (the legacy
// invoice adds its serial and grid cell, the memorandum takes the product register's).
struct PrintItem
{
    QString codproduto, produto;
    QString classificacaoFiscal, cst, unidade, cfop, codgrade;
    double qtde = 0, unitario = 0, total = 0;
    double icms = 0, ipi = 0;
    // Printed one row per non-empty line right after the item.
    QString complemento;
};

// How the quantity, the unit price and the item total are written; the defaults are the
// form's own, a workstation with "cod_nfi" 1 uses its display masks.
struct NumberMasks
{
    QString qtde = QStringLiteral("###,###,##0.000");
    QString unitario = QStringLiteral("###,###,##0.0000");
    QString total = QStringLiteral("###,###,##0.00");
};

class InvoicePrintLines
{
public:
    static const QString kCarriedOver; // "*** T R A N S P O R T A D O ***"
    static const QString kMark;        // "XXXXXXXXXX"
    static const QString kMoneyMask;   // "###,###,##0.00"
    static const QString kDiscount;    // "D E S C O N T O "

    explicit InvoicePrintLines(PageSettings settings, NumberMasks masks = {});

    // The columns of cl00004, in its order.
    static QStringList columns();

    // Lays the items out from the first line of the first page: item and complement rows
    // while the page has item lines, then blank, subtotal-mark and carry-over rows up to
    // the page jump, the carried-over line on the next page, and blank rows up to the last
    // item line of the last page. An item keeps its complement rows also after a page
    // jump, and complements that run past the item lines move the next item to a new page.
    // A `discount` above 0 adds the "D E S C O N T O " row after the last item (the
    // pre-sale closing's invoice prints its discount there).
    report::RowSet layout(const QList<PrintItem> &items, double discount = 0) const;

    // "5102" or "5102/5405": the first item's CFOP and the first other non-empty one.
    static QString cfopList(const QList<PrintItem> &items);
    // "DESCONTO INCONDICIONAL : R$ 1,50"; empty for 0 or less.
    static QString discountLine(double desconto);
    // " CFOP 5102  = R$ 115,00 / ...": the items' totals per CFOP in CFOP order, each with
    // an equal share of `extra` (the invoice's costs beyond its items).
    static QString cfopSummary(const QList<PrintItem> &items, double extra);

    // The invoice's lines: LINHA4 the discount, LINHA5 the CFOP summary, LINHA6 empty,
    // LINHA8 the CFOP list.
    static void writeInvoiceSummary(lookups::ReportHeader &header, const QList<PrintItem> &items,
                                    double desconto, double extra);
    // The memorandum's lines: LINHA4 the discount, LINHA5 and LINHA6 the subtotals of the
    // first and second CFOP ("SUB-TOTAL DO CFOP 7101 = R$ 10,00", empty when 0), LINHA8
    // the list, VALOR1 and VALOR2 the two subtotals.
    static void writeMemorandumSummary(lookups::ReportHeader &header,
                                       const QList<PrintItem> &items, double desconto);

    // The item's row values, as layout() writes them.
    QVariantList itemRow(const PrintItem &item) const;

private:
    PageSettings m_settings;
    NumberMasks m_masks;
};

// A rate as the form prints it: "18", "4,5".
QString rateText(double rate);

} // namespace kd::invoicing::printing
