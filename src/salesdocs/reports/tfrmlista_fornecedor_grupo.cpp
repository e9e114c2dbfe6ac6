/*
 * Sums the sales of a period per supplier and product group and works out two percentages for each
 * pair. The constructor lays out the filters and calls FormShow for their defaults; prepareRun
 * then reads the registers and one sum per product inside a single read scope, joins them in
 * memory and fills m_rows. The run it returns only points to m_rows, so the window has to outlive
 * the printing, and the next run replaces those rows. m_total keeps the raw sum while the
 * percentages are worked out and is rounded at the very end.
 */
#include "salesdocs/reports/tfrmlista_fornecedor_grupo.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportconditions.h"
#include "salesdocs/reports/shopscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QMap>

#include <QPushButton>
#include <algorithm>

namespace kd::salesdocs::reports {

using lookups::ReportHeader;
using lookups::ReportWindow;

using lookups::searchLookup;

TfrmLista_Fornecedor_Grupo::TfrmLista_Fornecedor_Grupo(frame::Tfrmmodulo &modulo,
                                                       lookups::ReportServices &services,
                                                       QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setWindowTitle(QStringLiteral("Percentual sobre Venda (Marca/Grupo)"));
    // The window has a single report, so the report list and its caption are hidden; labelOf may
    // find no caption.
    combo_relatorio()->setVisible(false);
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setVisible(false);
    m_forn = addFilterList(QStringLiteral("cb_forn"), QStringLiteral("Fornecedeor:"),
                           searchLookup(QStringLiteral("Tfrmxloc_fornecedor")));
    m_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                            searchLookup(QStringLiteral("Tfrmxloc_grupo")));
    addPeriod(QStringLiteral("Período:"));
    bimprimir()->setText(QStringLiteral("Imprimir"));
    enableExport();
    FormShow();
}

TfrmLista_Fornecedor_Grupo::~TfrmLista_Fornecedor_Grupo() = default;

void TfrmLista_Fornecedor_Grupo::FormShow(const QDate &today)
{
    m_forn->setCurrentIndex(0);
    m_grupo->setCurrentIndex(0);
    DateEdit1()->setDate(today);
    DateEdit2()->setDate(today);
    m_total = 0;
}

ReportWindow::Run TfrmLista_Fornecedor_Grupo::prepareRun()
{
    ReportHeader &h = header();
    h.setLine(2,
              QStringLiteral("PERÍODO: ") + periodStart() + QStringLiteral(" A ") + periodEnd());
    if (isActive(m_grupo))
        h.setLine(3, QStringLiteral("GRUPO: ") + m_grupo->currentText());

    // One grouped statement: what each product sold in the period. The registers join in
    // memory, so that a year of movements is read once.
    lookups::ReportConditions cond;
    cond.add(QStringLiteral("M.MOVIMENTO IN (2, 9)"));
    cond.addPeriod(QStringLiteral("M.DATA"), DateEdit1()->date(), DateEdit2()->date());
    // The two filters stay out of the SQL conditions and are applied in the loop below: a
    // supplier's total also needs the sales of the groups that were filtered out.
    const bool bySupplier = isActive(m_forn);
    const bool byGroup = isActive(m_grupo);
    const QString supplier = filterCode(m_forn);
    const QString group = filterCode(m_grupo);

    db::Connection &c = modulo().econexao2;
    // Opened before the first query, so the four reads share one transaction; q is declared later
    // and is therefore destroyed before the scope ends.
    ReadScope scope(c);
    QHash<QString, QString> suppliers;
    QHash<QString, QString> groups;
    QSqlQuery q = db::exec(c, QStringLiteral("SELECT CODIGO, NOME FROM c000009"));
    while (q.next())
        suppliers.insert(q.value(0).toString(), q.value(1).toString());
    q = db::exec(c, QStringLiteral("SELECT CODIGO, GRUPO FROM c000017"));
    while (q.next())
        groups.insert(q.value(0).toString(), q.value(1).toString());

    struct Line
    {
        QString supplier, supplierName, group, groupName;
        double sold = 0;
    };
    // The map hands its lines over in code order, which decides between equal names in the stable
    // sort.
    QMap<QPair<QString, QString>, Line> lines; // by supplier and group code
    QHash<QString, double> supplierTotals;
    m_total = 0;
    QHash<QString, QPair<QString, QString>> products; // supplier and group of each product
    q = db::exec(c, QStringLiteral("SELECT CODIGO, CODFORNECEDOR, CODGRUPO FROM c000025"));
    while (q.next())
        products.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    // The database returns one row per product, so the loop meets each product code once.
    q = db::exec(c,
                 QStringLiteral("SELECT M.CODPRODUTO, SUM(M.TOTAL) FROM c000032 M ")
                     + cond.whereClause() + QStringLiteral(" GROUP BY M.CODPRODUTO"),
                 cond.values());
    while (q.next()) {
        const auto product = products.constFind(q.value(0).toString());
        if (product == products.constEnd())
            continue; // a movement of no registered product is no sale of the register
        const QString s = product.value().first;
        const QString g = product.value().second;
        const double sold = q.value(1).toDouble();
        // The supplier's total counts every group, whatever the filters.
        supplierTotals[s] += sold;
        if ((bySupplier && s != supplier) || (byGroup && g != group))
            continue;
        // The grand total joins only the movements and the products: a product without a
        // registered supplier or group counts here and in no line.
        m_total += sold;
        if (!suppliers.contains(s) || !groups.contains(g))
            continue;
        // The first product of a pair creates a line with sold 0, and later ones add to it:
        // products of 30 and 20 in the same pair give 50.
        Line &line = lines[{s, g}];
        line = {s, suppliers.value(s), g, groups.value(g), line.sold + sold};
    }
    QList<Line> ordered = lines.values();
    std::stable_sort(ordered.begin(), ordered.end(), [](const Line &a, const Line &b) {
        return a.supplierName != b.supplierName ? a.supplierName < b.supplierName
                                                : a.groupName < b.groupName;
    });

    m_rows = report::RowSet({QStringLiteral("TOTAL_VENDA"), QStringLiteral("COD_FORNECEDOR"),
                             QStringLiteral("FORNECEDOR"), QStringLiteral("COD_GRUPO"),
                             QStringLiteral("GRUPO"), QStringLiteral("perc_fornecedor"),
                             QStringLiteral("perc_total")});
    // A divisor of 1 in place of a zero total keeps the division below finite.
    const double grand = m_total == 0 ? 1 : m_total;
    for (const Line &line : std::as_const(ordered)) {
        const double sold = text::Arredondar(2, line.sold);
        const double ofSupplier = supplierTotals.value(line.supplier);
        // Both percentages stay null, not 0, unless the line and its supplier's total are above
        // zero.
        QVariant percSupplier;
        QVariant percTotal;
        if (sold > 0 && ofSupplier > 0) {
            // With 50 sold in this group, 200 by the supplier and 400 in total, the shares are 25
            // and 12.5. Under a group filter m_total counts that group alone, but the supplier's
            // 200 still covers every group.
            percSupplier = text::Arredondar(2, sold * 100 / ofSupplier);
            percTotal = text::Arredondar(2, sold * 100 / grand);
        }
        // The values must follow the column order given to m_rows above.
        m_rows.appendRow({sold, line.supplier, line.supplierName, line.group, line.groupName,
                          percSupplier, percTotal});
    }
    m_total = text::Arredondar(2, m_total);

    Run run;
    run.title = QStringLiteral("PERCENTUAL SOBRE VENDA (FORNECEDOR/GRUPO)");
    run.templateName = QStringLiteral("rel\\f000195.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Lista- Fornecedor/Grupo");
    run.datasets.append({QStringLiteral("fsABC"), &m_rows});
    return run;
}

} // namespace kd::salesdocs::reports
