/*
 * Collects a period and six inclusion choices and turns them into a run of the cash flow report.
 * The constructor builds the date boxes and check boxes and proposes a starting day read from the
 * database. When a run is built, prepareRun passes the dates and the result of options() to
 * cashFlowLines. The lines are kept in m_lines because the Run holds their address, and the next
 * run replaces them.
 */
#include "treasury/payables/tfrmfluxo_caixa.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "treasury/bank/bankwidgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kd::payables {

namespace {

// The position ties a caption to its meaning: entry i labels m_options[i], which options() reads
// by fixed index. Reordering the captions alone would make a tick switch something other than what
// its text says.
const char *const kOptionCaptions[6] = {
    "Incluir contas a receber vencidas", "Incluir contas a pagar vencidas",
    "Incluir cheques a receber",         "Incluir cheques a receber vencidos",
    "Incluir saldo de conta corrente",   "Incluir Saldo do Caixa",
};

} // namespace

TfrmFluxo_Caixa::TfrmFluxo_Caixa(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                 QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("TfrmFluxo_Caixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    combo_relatorio()->addItem(QStringLiteral("Fluxo de Caixa"));
    showList(combo_relatorio(), false);
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
    bimprimir()->setText(QStringLiteral("Imprimir"));

    // Both dates start on the general cash's business day.
    QDate day = QDate::currentDate();
    // Today also stays in place when the value read is not a valid date, such as null. Only
    // db::Error is absorbed; an exception of another type would leave the constructor.
    try {
        const QVariant general = db::scalar(
            modulo.Conexao, QStringLiteral("SELECT DATA FROM C000045 WHERE CODIGO = '000099'"));
        if (general.toDate().isValid())
            day = general.toDate();
    } catch (const db::Error &) {
        // A window that cannot read the register still opens on today.
    }
    auto *period = new QGroupBox(QStringLiteral("Período"), this);
    auto *dates = new QHBoxLayout(period);
    m_datai = bank::detail::dateEdit(QStringLiteral("datai"), period);
    m_dataf = bank::detail::dateEdit(QStringLiteral("dataf"), period);
    m_datai->setDate(day);
    m_dataf->setDate(day);
    dates->addWidget(m_datai);
    dates->addWidget(new QLabel(QStringLiteral("a"), period));
    dates->addWidget(m_dataf);
    auto *choices = new QGroupBox(QStringLiteral("Opções"), this);
    auto *grid = new QGridLayout(choices);
    // Two columns, filled row by row: i = 3 goes to row 1, column 1 and is named check4, since the
    // names count from 1. All boxes start ticked, so an untouched window includes everything.
    for (int i = 0; i < 6; ++i) {
        m_options[i] = new QCheckBox(QString::fromUtf8(kOptionCaptions[i]), choices);
        m_options[i]->setObjectName(QStringLiteral("check%1").arg(i + 1));
        m_options[i]->setChecked(true);
        grid->addWidget(m_options[i], i / 2, i % 2);
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        // The period goes in at the top first and the choices at position 1, which leaves both
        // above what the base window had already laid out.
        box->insertWidget(0, period);
        box->insertWidget(1, choices);
    }
}

// Takes a copy of the current ticks. The indexes must follow the order of kOptionCaptions and of
// the boxes that option() exposes.
CashFlowOptions TfrmFluxo_Caixa::options() const
{
    CashFlowOptions o;
    o.overdueReceivables = m_options[0]->isChecked();
    o.overduePayables = m_options[1]->isChecked();
    o.cheques = m_options[2]->isChecked();
    o.overdueCheques = m_options[3]->isChecked();
    o.bankBalances = m_options[4]->isChecked();
    o.cashBalance = m_options[5]->isChecked();
    return o;
}

lookups::ReportWindow::Run TfrmFluxo_Caixa::prepareRun()
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    header().setLine(2, QStringLiteral("PERÍODO: ") + m_datai->date().toString(format)
                            + QStringLiteral(" A ") + m_dataf->date().toString(format));
    // The boxes are read at this moment, so a changed date or tick takes effect with the next run.
    m_lines = cashFlowLines(modulo().Conexao, m_datai->date(), m_dataf->date(), options());
    Run run;
    run.title = QStringLiteral("FLUXO DE CAIXA");
    run.templateName = QStringLiteral("rel\\f000200.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Fluxo de Caixa");
    run.datasets.append({QStringLiteral("fxfluxo"), &m_lines});
    return run;
}

} // namespace kd::payables
