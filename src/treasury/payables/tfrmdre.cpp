/*
 * Lets the user pick a period and a summed or day-by-day format, and turns them into a run of the
 * income statement. The constructor adds the two date boxes to the inherited window, and
 * prepareRun reads them back when a run is built. The Run carries only the addresses of m_result
 * and m_days, so those row sets are members that outlive the call, and the next run overwrites
 * their contents.
 */
#include "treasury/payables/tfrmdre.h"

#include "frame/datamodule.h"
#include "treasury/bank/bankwidgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kd::payables {

TfrmDRE::TfrmDRE(frame::Tfrmmodulo &modulo, lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("TfrmDRE"));
    setWindowTitle(QStringLiteral("DRE | Demonstração do Resultado do Exercício "));
    combo_relatorio()->addItems({QStringLiteral("Simplificado"), QStringLiteral("Detalhado")});
    if (QLabel *label = labelOf(combo_relatorio()))
        label->setText(QStringLiteral("Selecione o metodo "));
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
    bimprimir()->setText(QStringLiteral("Imprimir"));
    auto *period = new QGroupBox(QStringLiteral("Período"), this);
    auto *dates = new QHBoxLayout(period);
    m_datai = bank::detail::dateEdit(QStringLiteral("datai"), period);
    m_dataf = bank::detail::dateEdit(QStringLiteral("dataf"), period);
    // The proposed period is wide, 01/01/2020 to 31/12/2099, so the user narrows it rather than
    // having to fill it in.
    m_datai->setDate(QDate(2020, 1, 1));
    m_dataf->setDate(QDate(2099, 12, 31));
    dates->addWidget(m_datai);
    dates->addWidget(new QLabel(QStringLiteral("a"), period));
    dates->addWidget(m_dataf);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, period);
}

void TfrmDRE::showEvent(QShowEvent *event)
{
    ReportWindow::showEvent(event);
    // Show events can come more than once for the same window; the flag keeps the log to one entry
    // per window object.
    if (!m_logged) {
        m_logged = true;
        services().writeUserLog(QStringLiteral("Abriu Relatorio DRE"), 0);
    }
}

lookups::ReportWindow::Run TfrmDRE::prepareRun()
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    header().setLine(2, QStringLiteral("PERÍODO : ") + m_datai->date().toString(format)
                            + QStringLiteral(" A ") + m_dataf->date().toString(format));
    // Index 1 is "Detalhado" by the order of addItems in the constructor. A list without a
    // selection gives -1 and so the simplified format.
    const bool detailed = combo_relatorio()->currentIndex() == 1;
    // The summed figures are needed by both formats, so they are computed before the branch.
    m_result = incomeRow(incomeFigures(modulo().Conexao, m_datai->date(), m_dataf->date()));
    Run run;
    run.datasets.append({QStringLiteral("fx_DRE"), &m_result});
    if (!detailed) {
        run.title = QStringLiteral("DRE - Simplificado");
        run.templateName = QStringLiteral("rel\\f000201.fr3");
        return run;
    }
    // Reached only for the detailed format, so the day-by-day figures are not computed for a
    // simplified run.
    m_days = incomeByDay(modulo().Conexao, m_datai->date(), m_dataf->date());
    run.title = QStringLiteral("DRE - Detalhado");
    run.templateName = QStringLiteral("rel\\f000201_1.fr3");
    run.datasets.append({QStringLiteral("fx_pagar"), &m_days.payables});
    run.datasets.append({QStringLiteral("fx_vale"), &m_days.vouchers});
    run.datasets.append({QStringLiteral("fx_receber"), &m_days.receivables});
    run.datasets.append({QStringLiteral("fx_vendas"), &m_days.sales});
    return run;
}

} // namespace kd::payables
