/*
 * Offers the list of banks from c000013 as a report, sorted by the column picked in the order box;
 * each showing resets the choices and each run queries afresh.
 */
#include "treasury/bank/tfrmlista_banco2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

#include <QComboBox>
#include <QPushButton>

namespace kd::bank {

Tfrmlista_banco2::Tfrmlista_banco2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_banks(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmlista_banco2"));
    setWindowTitle(QStringLiteral("BANCOS | Relatórios"));
    combo_relatorio()->addItem(QStringLiteral("RELAÇÃO"));
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("BANCO"), QStringLiteral("NUMERO")});
    // The source refers to *m_banks. m_banks is declared before m_source, so it is destroyed after
    // it.
    m_source = std::make_unique<report::DatasetSource>(*m_banks);
}

// Defined here, where dataset.h is included, because unique_ptr needs the complete type to delete
// it.
Tfrmlista_banco2::~Tfrmlista_banco2() = default;

void Tfrmlista_banco2::showEvent(QShowEvent *event)
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    ReportWindow::showEvent(event);
}

lookups::ReportWindow::Run Tfrmlista_banco2::prepareRun()
{
    // One of the two columns of the fixed list, never typed text.
    const QString order = m_combo_ordem->currentText() == QLatin1String("NUMERO")
                              ? QStringLiteral("NUMERO")
                              : QStringLiteral("BANCO");
    // Closed first so that open() runs the new order and picks up current rows.
    m_banks->close();
    m_banks->setSql(QStringLiteral("select * from c000013 order by ") + order);
    m_banks->open();
    Run run;
    run.title = QStringLiteral("RELAÇÃO DE BANCOS");
    run.templateName = QStringLiteral("rel\\f000015.fr3");
    // Only a pointer is handed over; the window keeps ownership.
    run.datasets.append({QStringLiteral("fsbanco"), m_source.get()});
    return run;
}

} // namespace kd::bank
