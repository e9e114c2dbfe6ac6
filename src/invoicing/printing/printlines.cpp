/*
 * Turns document items into the positional rows of a pre-printed form and into the summary lines
 * of the report header. layout() walks the items with one line counter, writes item and complement
 * rows, and fills up to the page jump when another item finds the item area used up. The rows
 * start from emptyRow() and are indexed by the Column values. The summary writers take the same
 * items but do not need layout() to have run. The page settings are held by value, so a later
 * change of the configuration does not reach an existing object.
 */
#include "invoicing/printing/printlines.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportwindow.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace kd::invoicing::printing {

const QString InvoicePrintLines::kCarriedOver = QStringLiteral("*** T R A N S P O R T A D O ***");
const QString InvoicePrintLines::kMark = QStringLiteral("XXXXXXXXXX");
const QString InvoicePrintLines::kMoneyMask = QStringLiteral("###,###,##0.00");
const QString InvoicePrintLines::kDiscount = QStringLiteral("D E S C O N T O ");

namespace {

// The widths of PRODUTO: a longer complement line is cut.
constexpr int kProdutoWidth = 60;

// The order is that of columns(): a row is a plain list, so a value lands under the name at the
// same position there. A column added or moved here must be added or moved there too. ColumnCount
// stays last because emptyRow() takes the row's length from it.
enum Column {
    CODPRODUTO,
    PRODUTO,
    CF,
    STR,
    UN,
    QTDE,
    UNITARIO,
    TOTAL,
    ICMS,
    IPI,
    IPI_ALIQUOTA,
    TEXTO1,
    TEXTO2,
    TEXTO3,
    TEXTO4,
    TEXTO6,
    TEXTO7,
    TEXTO8,
    TEXTO9,
    TEXTO10,
    CLASSIFICACAO_FISCAL,
    PESO_BRUTO,
    ColumnCount
};

// One null value per column, so that callers can assign by index; a column left unassigned stays
// null.
QVariantList emptyRow()
{
    QVariantList row;
    for (int i = 0; i < ColumnCount; ++i)
        row << QVariant();
    return row;
}

// Zero and negative values give empty text, so the form's field stays blank instead of showing a
// zero.
QString positive(const QString &mask, double value)
{
    return value > 0 ? text::formatFloat(mask, value) : QString();
}

} // namespace

PageSettings PageSettings::fromConfiguration(db::Connection &connection)
{
    QSqlQuery q = db::exec(
        connection,
        db::Dialect(connection)
            .firstRows(QStringLiteral("select NF_ITENS_PAGINA, NF_SALTO_PAGINA, "
                                      "NF_LINHA_TRANSPORTE, NF_LINHA_SUBTOTAL from C000001"),
                       1));
    // Without a configuration row the zeros stay, and zero item lines switch off both the page
    // jumps and the closing blanks in layout().
    PageSettings s;
    if (q.next()) {
        s.itensPagina = q.value(0).toInt();
        s.saltoPagina = q.value(1).toInt();
        s.linhaTransporte = q.value(2).toInt();
        s.linhaSubtotal = q.value(3).toInt();
    }
    return s;
}

QString rateText(double rate)
{
    return text::formatFloat(QStringLiteral("0.####"), rate);
}

InvoicePrintLines::InvoicePrintLines(PageSettings settings, NumberMasks masks)
    : m_settings(settings)
    , m_masks(std::move(masks))
{
}

QStringList InvoicePrintLines::columns()
{
    return {QStringLiteral("CODPRODUTO"),
            QStringLiteral("PRODUTO"),
            QStringLiteral("CF"),
            QStringLiteral("STR"),
            QStringLiteral("UN"),
            QStringLiteral("QTDE"),
            QStringLiteral("UNITARIO"),
            QStringLiteral("TOTAL"),
            QStringLiteral("ICMS"),
            QStringLiteral("IPI"),
            QStringLiteral("IPI_ALIQUOTA"),
            QStringLiteral("TEXTO1"),
            QStringLiteral("TEXTO2"),
            QStringLiteral("TEXTO3"),
            QStringLiteral("TEXTO4"),
            QStringLiteral("TEXTO6"),
            QStringLiteral("TEXTO7"),
            QStringLiteral("TEXTO8"),
            QStringLiteral("TEXTO9"),
            QStringLiteral("TEXTO10"),
            QStringLiteral("CLASSIFICACAO_FISCAL"),
            QStringLiteral("PESO_BRUTO")};
}

// The fiscal classification goes to CF, the CST to STR, the CFOP to TEXTO8 and the grid code to
// TEXTO7. Amounts of zero are blanked through positive(), while the two rates are written even
// when zero.
QVariantList InvoicePrintLines::itemRow(const PrintItem &item) const
{
    QVariantList row = emptyRow();
    row[CODPRODUTO] = item.codproduto;
    row[PRODUTO] = item.produto;
    row[QTDE] = positive(m_masks.qtde, item.qtde);
    row[UNITARIO] = positive(m_masks.unitario, item.unitario);
    row[TOTAL] = positive(m_masks.total, item.total);
    row[CF] = item.classificacaoFiscal;
    row[STR] = item.cst;
    row[UN] = item.unidade;
    row[ICMS] = rateText(item.icms);
    row[IPI] = rateText(item.ipi);
    row[TEXTO8] = item.cfop;
    row[TEXTO7] = item.codgrade;
    return row;
}

// With ip 3 and sp 5, two items without complements move g from 1 to 3. A third item then finds g
// at ip: two filler rows bring g to 5, the carried-over row opens the next page, g restarts at 2
// and the item is written there.
report::RowSet InvoicePrintLines::layout(const QList<PrintItem> &items, double discount) const
{
    report::RowSet rows(columns());
    const int ip = m_settings.itensPagina;
    const int sp = m_settings.saltoPagina;
    auto blank = [&rows] { rows.appendRow(emptyRow()); };
    auto carryOverMark = [&rows] {
        QVariantList row = emptyRow();
        row[TOTAL] = QStringLiteral("TRANSPORTAR");
        for (int c : {TEXTO1, TEXTO2, TEXTO3, TEXTO4})
            row[c] = kMark;
        rows.appendRow(row);
    };
    auto subtotalMark = [&rows] {
        QVariantList row = emptyRow();
        for (int c : {TEXTO1, TEXTO2, TEXTO3, TEXTO4, TEXTO6})
            row[c] = kMark;
        rows.appendRow(row);
    };
    // The next line of the current page, counted from 1. The lambda below advances it through its
    // reference capture, so it must be declared first.
    int g = 1;
    auto complements = [&](const PrintItem &item) {
        // "\r\n" stands first in the pattern so that a Windows line end counts as one break, not
        // two.
        const QStringList lines = item.complemento.split(
            QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (const QString &line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            // There is no page check here: an item's complement rows stay together even beyond ip,
            // and the test before the next item deals with the overrun.
            QVariantList row = emptyRow();
            row[CODPRODUTO] = QStringLiteral("      ");
            // A line of 75 characters prints its first 60; the rest does not wrap to another row.
            // Leading spaces are kept, since trimming serves only the emptiness test.
            row[PRODUTO] = line.left(kProdutoWidth);
            rows.appendRow(row);
            ++g;
        }
    };
    for (const PrintItem &item : items) {
        // ">=": complements may have run past the page's item lines.
        if (ip > 0 && g >= ip) {
            while (g < sp) {
                ++g;
                // The carry-over test comes first, so that mark wins if both settings name the
                // same line. Marks are written only on a page that another item follows, so the
                // last page has none.
                if (g == m_settings.linhaTransporte)
                    carryOverMark();
                else if (g == m_settings.linhaSubtotal)
                    subtotalMark();
                else
                    blank();
            }
            QVariantList carried = emptyRow();
            carried[PRODUTO] = kCarriedOver;
            rows.appendRow(carried);
            g = 2;
        }
        rows.appendRow(itemRow(item));
        complements(item);
        // Counts the item's own row; complements() has counted its rows already, so an item with
        // two complement lines advances g by 3.
        ++g;
    }
    // g is left alone, so the number of blank rows below is the same with or without a discount.
    if (discount > 0) {
        // Printed in the item area without taking a line of its own.
        QVariantList row = emptyRow();
        row[PRODUTO] = kDiscount;
        row[TOTAL] = text::formatFloat(kMoneyMask, discount);
        rows.appendRow(row);
    }
    // Fills the last page only while g is below ip; with ip 3 and a single item, one blank row is
    // added. An empty item list gives a page of blanks.
    while (g < ip) {
        blank();
        ++g;
    }
    return rows;
}

// Stops at the first CFOP that differs: items with 5102, 5405 and 6102 give "5102/5405", and the
// third is not shown.
QString InvoicePrintLines::cfopList(const QList<PrintItem> &items)
{
    if (items.isEmpty())
        return {};
    const QString first = items.first().cfop;
    for (const PrintItem &item : items) {
        if (!item.cfop.isEmpty() && item.cfop != first)
            return first + QLatin1Char('/') + item.cfop;
    }
    return first;
}

QString InvoicePrintLines::discountLine(double desconto)
{
    if (desconto <= 0)
        return {};
    return QStringLiteral("DESCONTO INCONDICIONAL : R$ ")
           + text::formatFloat(kMoneyMask, desconto);
}

// Totals of 100 and 50 under 5102 and 50 under 5405, with an extra of 10, give a share of 5 each:
// 155,00 for 5102 and 55,00 for 5405. The " / " also follows the last group.
QString InvoicePrintLines::cfopSummary(const QList<PrintItem> &items, double extra)
{
    QMap<QString, double> groups; // ordered by CFOP, as the grouped query was
    for (const PrintItem &item : items)
        groups[item.cfop] += item.total;
    // Must come before the share is worked out, which divides by the number of groups.
    if (groups.isEmpty())
        return {};
    const double share = extra / groups.size();
    QString summary;
    int n = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it, ++n) {
        double amount = it.value();
        if (n == groups.size() - 1)
            amount = text::Arredondar(2, amount);
        summary += QStringLiteral(" CFOP ") + it.key() + QStringLiteral("  = R$ ")
                   + text::formatFloat(kMoneyMask, amount + share) + QStringLiteral(" / ");
    }
    return summary;
}

void InvoicePrintLines::writeInvoiceSummary(lookups::ReportHeader &header,
                                            const QList<PrintItem> &items, double desconto,
                                            double extra)
{
    header.setLine(4, discountLine(desconto));
    header.setLine(6, QString());
    header.setLine(5, cfopSummary(items, extra));
    header.setLine(8, cfopList(items));
}

void InvoicePrintLines::writeMemorandumSummary(lookups::ReportHeader &header,
                                               const QList<PrintItem> &items, double desconto)
{
    QString c1, c2;
    bool second = false;
    if (!items.isEmpty()) {
        c1 = items.first().cfop;
        for (const PrintItem &item : items) {
            if (!item.cfop.isEmpty() && item.cfop != c1) {
                c2 = item.cfop;
                second = true;
                break;
            }
        }
    }
    double s1 = 0, s2 = 0;
    for (const PrintItem &item : items) {
        if (item.cfop == c1)
            s1 += item.total;
        else if (second && item.cfop == c2)
            s2 += item.total;
    }
    // Rounded before use, so that the printed subtotals and VALOR1 and VALOR2 come from the same
    // figures.
    s1 = text::Arredondar(2, s1);
    s2 = text::Arredondar(2, s2);
    auto subtotal = [](const QString &cfop, double sum) {
        return sum > 0 ? QStringLiteral("SUB-TOTAL DO CFOP ") + cfop + QStringLiteral(" = R$ ")
                             + text::formatFloat(kMoneyMask, sum)
                       : QString();
    };
    header.setLine(4, discountLine(desconto));
    header.setLine(5, items.isEmpty() ? QString() : subtotal(c1, s1));
    header.setLine(6, second ? subtotal(c2, s2) : QString());
    header.setLine(8, second ? c1 + QLatin1Char('/') + c2 : c1);
    header.setValue(QStringLiteral("VALOR1"), s1);
    header.setValue(QStringLiteral("VALOR2"), s2);
}

} // namespace kd::invoicing::printing
