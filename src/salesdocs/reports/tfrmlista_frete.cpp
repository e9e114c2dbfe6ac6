/*
 * Lists the freight of active sales in a period, optionally narrowed to one vehicle or one driver.
 * prepareRun turns each active filter into a bound condition and a header line, runs one joined
 * query in a read scope and keeps the result in m_rows, which the returned run points to. The
 * chosen report changes only the template and the log text; the rows read are the same for both.
 */
#include "salesdocs/reports/tfrmlista_frete.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "registers/lookups/reportconditions.h"
#include "salesdocs/reports/shopscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace kd::salesdocs::reports {

using lookups::ReportHeader;
using lookups::ReportWindow;

using lookups::searchLookup;

Tfrmlista_frete::Tfrmlista_frete(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                 QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setWindowTitle(QStringLiteral("FRETE | Relatórios"));
    // prepareRun tells the two reports apart by position, so this order is tied to the index test
    // there.
    combo_relatorio()->addItems(
        {QStringLiteral("RELAÇÃO POR VEÍCULO"), QStringLiteral("RELAÇÃO POR MOTORISTA")});
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setText(QStringLiteral("Relatório: "));
    addPeriod(QStringLiteral("Período:"));
    m_veiculo = addFilterList(
        QStringLiteral("combo_veiculo"), QStringLiteral("Veículo:"),
        searchLookup(QStringLiteral("Tfrmxloc_veiculo"), QStringLiteral(" - ")));
    m_transportador = addFilterList(QStringLiteral("combo_transportador"),
                                    QStringLiteral("Motorista:"),
                                    searchLookup(QStringLiteral("Tfrmxloc_transportador")));
    enableExport();
    FormShow();
}

Tfrmlista_frete::~Tfrmlista_frete() = default;

void Tfrmlista_frete::FormShow(const QDate &today)
{
    combo_relatorio()->setCurrentIndex(0);
    m_veiculo->setCurrentIndex(0);
    m_transportador->setCurrentIndex(0);
    // Counting from the first of the month keeps addMonths on a first day, across a year's end
    // too: for 15 January 2024 the period is 1 December 2023 to 31 January 2024.
    const QDate month(today.year(), today.month(), 1);
    DateEdit1()->setDate(month.addMonths(-1));
    DateEdit2()->setDate(text::UltimoDiaMes(today));
}

ReportWindow::Run Tfrmlista_frete::prepareRun()
{
    ReportHeader &h = header();
    lookups::ReportConditions cond;
    // Only active sales carry freight worth reporting.
    cond.add(QStringLiteral("V.SITUACAO = 1"));
    cond.addPeriod(QStringLiteral("V.DATA"), DateEdit1()->date(), DateEdit2()->date());
    if (isActive(m_veiculo)) {
        cond.add(QStringLiteral("V.CODVEICULO = ?"), {filterCode(m_veiculo)});
        h.setLine(2, QStringLiteral("VEÍCULO: ") + m_veiculo->currentText());
    }
    if (isActive(m_transportador)) {
        cond.add(QStringLiteral("V.CODTRANSPORTADOR = ?"), {filterCode(m_transportador)});
        h.setLine(3, QStringLiteral("TRANSPORTADOR: ") + m_transportador->currentText());
    }
    db::Connection &c = modulo().Conexao;
    {
        ReadScope scope(c);
        // The joins are inner ones: a sale whose carrier, vehicle or customer code has no match is
        // left out, even with no filter set. The aliases keep the three NOME columns apart.
        QSqlQuery query = db::exec(
            c,
            QStringLiteral("SELECT V.*, T.NOME AS NOME_TRANSPORTADOR, K.NOME AS NOME_VEICULO, "
                           "K.PLACA AS PLACA, C.NOME AS NOME_CLIENTE FROM c000048 V "
                           "JOIN c000010 T ON T.CODIGO = V.CODTRANSPORTADOR "
                           "JOIN c000054 K ON K.CODIGO = V.CODVEICULO "
                           "JOIN c000007 C ON C.CODIGO = V.CODCLIENTE ")
                + cond.whereClause() + QStringLiteral(" ORDER BY V.DATA, V.CODIGO"),
            cond.values());
        // Taken while the query and its scope are still open; both end with this block, and
        // printing works from m_rows.
        m_rows = report::RowSet::fromQuery(query);
    }
    // Index 1 is the driver report; any other index, even -1 for no choice, takes the vehicle
    // template.
    const bool byDriver = combo_relatorio()->currentIndex() == 1;
    Run run;
    // The period goes into LINHA1, as the freight templates read it.
    run.title = QStringLiteral("PERíODO: ") + periodStart() + QStringLiteral(" A ") + periodEnd();
    run.templateName = byDriver ? QStringLiteral("rel\\f000190_2.fr3")
                                : QStringLiteral("rel\\f000190.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio CTe / Frtes - ")
                  + text::RemoveAcentos(combo_relatorio()->currentText());
    run.datasets.append({QStringLiteral("fsfrete"), &m_rows});
    return run;
}

} // namespace kd::salesdocs::reports
