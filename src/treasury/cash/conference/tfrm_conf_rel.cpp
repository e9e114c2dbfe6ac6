/*
 * Adds a state and a period filter to the shared report window and turns them into one run of the
 * conference report. The constructor sets the filters among the base window's own widgets;
 * prepareRun reads them, loads the matching conferences into m_rows and returns a Run that points
 * at that member, so the window has to outlive the use of the Run.
 */
#include "treasury/cash/conference/tfrm_conf_rel.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

namespace kd::cash {

TFrm_Conf_Rel::TFrm_Conf_Rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                             QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("TFrm_Conf_Rel"));
    setWindowTitle(QStringLiteral("Relátorio - Conferência de Caixa"));
    combo_relatorio()->addItem(QStringLiteral("Conferencias | Relatórios"));
    m_situacao = addList(QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
                         {QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Selecione um Período:"), this));
    // Pointers to the members let one pass build both edits alike. Both start at today, so an
    // untouched period covers the current day alone.
    for (QDateEdit **edit : {&m_first, &m_last}) {
        *edit = new QDateEdit(QDate::currentDate(), this);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dates->addWidget(
            new QLabel(edit == &m_first ? QStringLiteral("De:") : QStringLiteral("Até:"), this));
        dates->addWidget(*edit);
    }
    m_first->setObjectName(QStringLiteral("edata1"));
    m_last->setObjectName(QStringLiteral("edata2"));
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertLayout(1, dates);
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
}

lookups::ReportWindow::Run TFrm_Conf_Rel::prepareRun()
{
    // Index 1 is "Inativos" by the order of the items given to addList; no selection (-1) counts
    // as active.
    const bool inactive = m_situacao->currentIndex() == 1;
    header().clear();
    header().setLine(
        2, QStringLiteral("PERÍODO: ") + m_first->date().toString(QStringLiteral("dd/MM/yyyy"))
               + QStringLiteral(" a ") + m_last->date().toString(QStringLiteral("dd/MM/yyyy")));
    // Up to the end of the last day: conferences keep the time they were made.
    QSqlQuery q = db::exec(
        modulo().Conexao,
        QStringLiteral("SELECT C.*, F.NOME FROM C000136 C JOIN C000008 F ON "
                       "F.CODIGO = C.CODFUNC WHERE C.ATIVO = ? AND C.DATA >= ? "
                       "AND C.DATA < ? ORDER BY C.DATA, C.CODIGO"),
        {inactive ? 0 : 1, m_first->date().startOfDay(), m_last->date().addDays(1).startOfDay()});
    // The period is half open: 01/03 to 05/03 asks for DATA from 01/03 00:00 up to, but not
    // including, 06/03 00:00. The inner join leaves out a conference whose CODFUNC has no row in
    // C000008.
    m_rows = report::RowSet::fromQuery(q);
    Run run;
    run.title = inactive ? QStringLiteral("RELATÓRIO DE FORMAS DE PAGAMENTO - Inativo")
                         : QStringLiteral("RELATÓRIO DE FORMAS DE PAGAMENTO - Ativos");
    run.templateName = QStringLiteral("REL\\F000216.fr3");
    run.datasets.append({QStringLiteral("frx_conf"), &m_rows});
    return run;
}

} // namespace kd::cash
