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
#include <QPushButton>

namespace kd::salesdocs::reports {

using lookups::ReportHeader;
using lookups::ReportWindow;

namespace {

// A search look-up (Tfrmxloc_) answering in loc_retorno1 and loc_retorno2.
lookups::FilterLookup searchIn(const char *className, const QString &third = {})
{
    return {QString::fromLatin1(className), nullptr, {}, third};
}

} // namespace

TfrmLista_Fornecedor_Grupo::TfrmLista_Fornecedor_Grupo(frame::Tfrmmodulo &modulo,
                                                       lookups::ReportServices &services,
                                                       QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setWindowTitle(QStringLiteral("Percentual sobre Venda (Marca/Grupo)"));
    combo_relatorio()->setVisible(false);
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setVisible(false);
    m_forn = addFilterList(QStringLiteral("cb_forn"), QStringLiteral("Fornecedeor:"),
                           searchIn("Tfrmxloc_fornecedor"));
    m_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                            searchIn("Tfrmxloc_grupo"));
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

    lookups::ReportConditions cond;
    cond.add(QStringLiteral("M.MOVIMENTO IN (2, 9)"));
    cond.addPeriod(QStringLiteral("M.DATA"), DateEdit1()->date(), DateEdit2()->date());
    if (isActive(m_forn))
        cond.add(QStringLiteral("P.CODFORNECEDOR = ?"), {filterCode(m_forn)});
    if (isActive(m_grupo))
        cond.add(QStringLiteral("P.CODGRUPO = ?"), {filterCode(m_grupo)});

    db::Connection &c = modulo().econexao2;
    ReadScope scope(c);
    // The grand total joins only the movements and the products: a product without a
    // registered supplier or group counts here and in no row.
    m_total = db::scalar(c,
                         QStringLiteral("SELECT SUM(M.TOTAL) FROM c000032 M "
                                        "JOIN c000025 P ON P.CODIGO = M.CODPRODUTO ")
                             + cond.whereClause(),
                         cond.values())
                  .toDouble();
    QSqlQuery query = db::exec(
        c,
        QStringLiteral("SELECT SUM(M.TOTAL) AS TOTAL_VENDA, S.CODIGO AS COD_FORNECEDOR, "
                       "S.NOME AS FORNECEDOR, G.CODIGO AS COD_GRUPO, G.GRUPO AS GRUPO "
                       "FROM c000032 M JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                       "JOIN c000009 S ON S.CODIGO = P.CODFORNECEDOR "
                       "JOIN c000017 G ON G.CODIGO = P.CODGRUPO ")
            + cond.whereClause()
            + QStringLiteral(" GROUP BY S.CODIGO, S.NOME, G.CODIGO, G.GRUPO ORDER BY 3, 5"),
        cond.values());
    m_rows = report::RowSet::fromQuery(query);
    m_rows.addColumn(QStringLiteral("perc_fornecedor"));
    m_rows.addColumn(QStringLiteral("perc_total"));

    // Each supplier's total over all its groups, whatever the filters: one statement.
    lookups::ReportConditions supplierCond;
    supplierCond.add(QStringLiteral("M.MOVIMENTO IN (2, 9)"));
    supplierCond.addPeriod(QStringLiteral("M.DATA"), DateEdit1()->date(), DateEdit2()->date());
    QHash<QString, double> supplierTotals;
    QSqlQuery totals = db::exec(
        c,
        QStringLiteral("SELECT P.CODFORNECEDOR, SUM(M.TOTAL) FROM c000032 M "
                       "JOIN c000025 P ON P.CODIGO = M.CODPRODUTO ")
            + supplierCond.whereClause() + QStringLiteral(" GROUP BY P.CODFORNECEDOR"),
        supplierCond.values());
    while (totals.next())
        supplierTotals.insert(totals.value(0).toString(), totals.value(1).toDouble());

    const double grand = m_total == 0 ? 1 : m_total;
    for (int i = 0; i < m_rows.rowCount(); ++i) {
        const double sold = m_rows.at(i, QStringLiteral("TOTAL_VENDA")).toDouble();
        const double supplier = supplierTotals.value(
            m_rows.at(i, QStringLiteral("COD_FORNECEDOR")).toString());
        if (sold > 0 && supplier > 0) {
            m_rows.setValue(i, QStringLiteral("perc_fornecedor"),
                            text::Arredondar(2, sold * 100 / supplier));
            m_rows.setValue(i, QStringLiteral("perc_total"),
                            text::Arredondar(2, sold * 100 / grand));
        }
    }

    Run run;
    run.title = QStringLiteral("PERCENTUAL SOBRE VENDA (FORNECEDOR/GRUPO)");
    run.templateName = QStringLiteral("rel\\f000195.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Lista- Fornecedor/Grupo");
    run.datasets.append({QStringLiteral("fsABC"), &m_rows});
    return run;
}

} // namespace kd::salesdocs::reports
