/*
 * Prints the safe movements of a period. The window only collects two dates; visualizar does the
 * work in order: header lines, query, template look-up, issuer data, then load, prepare and
 * preview. A failed query, a missing template or a failed load or preparation shows a message and
 * returns false. The report gets its data under three fixed names: fxemitente, fxrelatorio and
 * frx_conf.
 */
#include "treasury/bank/tfrm_cofre_rel.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/bankwidgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

Tfrm_cofre_rel::Tfrm_cofre_rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                               QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
{
    setObjectName(QStringLiteral("Tfrm_cofre_rel"));
    setWindowTitle(QStringLiteral("Relatórios de Cofre"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Selecione um Período:"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("De:"), group));
    m_first = new QDateEdit(QDate::currentDate(), group);
    m_first->setObjectName(QStringLiteral("dt_inicial"));
    row->addWidget(m_first);
    row->addWidget(new QLabel(QStringLiteral("Até:"), group));
    m_last = new QDateEdit(QDate::currentDate(), group);
    m_last->setObjectName(QStringLiteral("dt_final"));
    row->addWidget(m_last);
    for (QDateEdit *d : {m_first, m_last}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    auto *bver = button(QStringLiteral("btn_visualizar"), QStringLiteral("Visualizar"), this);
    auto *bfechar = button(QStringLiteral("btn_fechar"), QStringLiteral("ESC | Fechar"), this);
    buttons->addStretch(1);
    buttons->addWidget(bver);
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    // The window closes only after visualizar succeeded, so after an error message the user can
    // change the period and try again.
    connect(bver, &QPushButton::clicked, this, [this] {
        if (visualizar())
            accept();
    });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_cofre_rel::visualizar()
{
    // The header row stays in memory: no workstation sees or deletes another's.
    lookups::ReportHeader header;
    header.setLine(1, QStringLiteral("Relátorio COFRE"));
    header.setLine(2, QStringLiteral("Periodo: ") + m_first->text() + QStringLiteral(" até ")
                          + m_last->text());
    // Declared before the try because the report reads the rows after that block has ended.
    report::RowSet rows;
    try {
        // The whole last day counts, as in the safe window.
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT CODIGO, DATA, CODCAIXA, VALOR, "
                           "TIPO_MOVIMENTACAO FROM C000138 WHERE DATA >= ? "
                           "AND DATA < ? ORDER BY DATA, CODIGO"),
            {m_first->date().startOfDay(), m_last->date().addDays(1).startOfDay()});
        // An empty period is no error here: the report goes on without movement rows.
        rows = report::RowSet::fromQuery(q);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    const QString name = QStringLiteral("rel\\FCR001.fr3");
    const QString path = report::findTemplate(m_services.programFolder(), name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(name));
        return false;
    }
    report::Report safeReport;
    // The issuer dataset belongs to the data module and is shared. It is opened and put on its
    // first row only if closed, and it stays open afterwards; one already open keeps its current
    // row.
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    report::DatasetSource issuerRows(issuer);
    // The report is given addresses of locals, so whatever shows it has to be done with them
    // before this method returns.
    safeReport.setDataset(QStringLiteral("fxemitente"), &issuerRows);
    safeReport.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    safeReport.setDataset(QStringLiteral("frx_conf"), &rows);
    // prepare runs only if load succeeded, and errorString serves both failures. The datasets are
    // set first, so they are in place when the report is prepared.
    if (!safeReport.load(path) || !safeReport.prepare()) {
        dialogs::error(QStringLiteral("Erro"), safeReport.errorString());
        return false;
    }
    // A runner set from outside takes the place of the preview window; the result is true either
    // way.
    if (m_previewRunner)
        m_previewRunner(safeReport);
    else
        safeReport.showPreview(this);
    return true;
}

} // namespace kd::bank
