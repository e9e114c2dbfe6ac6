/*
 * Feeds the chart of accounts report from one table through two datasets: the rows of level 1 and
 * all rows of other levels. The constructor creates the datasets and wraps each in a report source
 * once. After that, prepareRun only changes their SQL and reopens them, and the Run receives the
 * addresses of the sources. Only the second dataset follows the chosen order.
 */
#include "treasury/payables/tfrmlista_planocontas2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

#include <QComboBox>
#include <QPushButton>

namespace kd::payables {

Tfrmlista_planocontas2::Tfrmlista_planocontas2(frame::Tfrmmodulo &modulo,
                                               lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_roots(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_accounts(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_planocontas2"));
    setWindowTitle(QStringLiteral("PLANO DE CONTAS | Relatórios"));
    combo_relatorio()->addItem(QStringLiteral("RELAÇÃO"));
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("CLASSIFICACAO"), QStringLiteral("CONTA")});
    // The sources are built on the datasets, so these must exist first and go last. The member
    // order in the class ensures the latter, as members are destroyed in reverse.
    m_rootSource = std::make_unique<report::DatasetSource>(*m_roots);
    m_accountSource = std::make_unique<report::DatasetSource>(*m_accounts);
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
}

// Defined here because unique_ptr needs the complete db::Dataset type to delete it, which
// dataset.h provides above.
Tfrmlista_planocontas2::~Tfrmlista_planocontas2() = default;

void Tfrmlista_planocontas2::showEvent(QShowEvent *event)
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    ReportWindow::showEvent(event);
}

lookups::ReportWindow::Run Tfrmlista_planocontas2::prepareRun()
{
    // The datasets stay open after a run, so each is closed before it gets its SQL again;
    // reopening reads the current rows.
    m_roots->close();
    m_roots->setSql(
        QStringLiteral("SELECT * FROM C000035 WHERE NIVEL = 1 ORDER BY CLASSIFICACAO"));
    m_roots->open();
    // The order is one of the two columns of the list, never typed text.
    const QString order = m_combo_ordem->currentText() == QLatin1String("CONTA")
                              ? QStringLiteral("CONTA")
                              : QStringLiteral("CLASSIFICACAO");
    // The level test complements the one for the roots, so a row with a level lands in exactly one
    // dataset; a null level matches neither.
    m_accounts->close();
    m_accounts->setSql(QStringLiteral("SELECT * FROM C000035 WHERE NIVEL <> 1 ORDER BY ") + order);
    m_accounts->open();

    Run run;
    run.title = QStringLiteral("PLANO DE CONTAS");
    run.templateName = QStringLiteral("rel\\f000035.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Plano de Contas - RELACAO");
    run.datasets.append({QStringLiteral("fsraiz"), m_rootSource.get()});
    run.datasets.append({QStringLiteral("fsplano"), m_accountSource.get()});
    return run;
}

} // namespace kd::payables
