/*
 * Turns the choices in the report window into a Run: a title, a template name and the datasets the
 * template reads. The services are queried for both lists, the groups with their counts only for
 * the grouped one. The window owns the datasets and the sources wrapped around them, and each run
 * closes the datasets and opens them again with new statements.
 */
#include "serviceorders/registers/tfrmlista_servicos2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

#include <QComboBox>

namespace kd::serviceorders {

Tfrmlista_servicos2::Tfrmlista_servicos2(frame::Tfrmmodulo &modulo,
                                         lookups::ReportServices &services, QWidget *owner)
    : lookups::ReportWindow(modulo, services, owner)
    , m_servicos(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_grupos(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmlista_servicos2"));
    setWindowTitle(QStringLiteral("SERVIÇOS | Relatórios"));
    // The order of these items must match the Variant enum, because prepareRun compares the index
    // with RelacaoPorGrupo, which is 1.
    combo_relatorio()->addItems({QStringLiteral("RELAÇÃO"), QStringLiteral("RELAÇÃO POR GRUPO")});
    m_combo_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                                  {QStringLiteral("Tfrmxloc_gruposervico"), nullptr, {}});
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("SERVICO"), QStringLiteral("CODIGO")});
    // The sources are built on the datasets, which the class declares before them; members are
    // destroyed in reverse order, so the sources go first.
    m_fsservico = std::make_unique<report::DatasetSource>(*m_servicos);
    m_fsgrupo = std::make_unique<report::DatasetSource>(*m_grupos);
    FormShow();
}

Tfrmlista_servicos2::~Tfrmlista_servicos2() = default;

void Tfrmlista_servicos2::FormShow()
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_grupo->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
}

void Tfrmlista_servicos2::showEvent(QShowEvent *event)
{
    // Resets the lists at each show, so a window shown again does not keep the earlier choices.
    FormShow();
    lookups::ReportWindow::showEvent(event);
}

// Builds the statements from the current choices. The same group condition goes into both queries,
// so the services and the group counts cover the same rows.
lookups::ReportWindow::Run Tfrmlista_servicos2::prepareRun()
{
    // The group chosen reaches the statements as a bound value.
    const bool oneGroup = isActive(m_combo_grupo);
    const QString condition = oneGroup ? QStringLiteral(" and s.CODGRUPO = :grupo") : QString();
    if (oneGroup)
        header().setLine(3, QStringLiteral("GRUPO: ") + m_combo_grupo->currentText());
    // The column comes from two fixed names, since a column to sort by cannot be a bound value.
    // Anything but CODIGO sorts by the service's name.
    const QString order = m_combo_ordem->currentText() == QLatin1String("CODIGO")
                              ? QStringLiteral("s.CODIGO")
                              : QStringLiteral("s.SERVICO");

    m_servicos->close();
    // A run for one group leaves its grupo value behind; without clearing it, a following run for
    // all groups would carry a parameter its statement does not name.
    m_servicos->clearParams();
    m_servicos->setSql(QStringLiteral("select s.CODIGO, s.SERVICO, s.VALOR, s.CODGRUPO, "
                                      "s.COMISSAO, s.SALARIO_BASE, g.GRUPO from c000011 s left "
                                      "join c000012 g on g.CODIGO = s.CODGRUPO where s.CODIGO "
                                      "is not null")
                       + condition + QStringLiteral(" order by ") + order);
    if (oneGroup)
        m_servicos->setParam(QStringLiteral("grupo"), filterCode(m_combo_grupo));
    m_servicos->open();

    Run run;
    // The run holds plain pointers to sources this window owns, so it must be used while the
    // window lives.
    run.datasets.append({QStringLiteral("FSSERVICO"), m_fsservico.get()});
    if (combo_relatorio()->currentIndex() == RelacaoPorGrupo) {
        m_grupos->close();
        m_grupos->clearParams();
        // The left join keeps services whose group is missing. The name is wrapped in max because
        // the grouping is by code alone, and order by 3 sorts by that name, the third column. Four
        // services with group code 000002 give one row with QTDE 4.
        m_grupos->setSql(QStringLiteral("select s.CODGRUPO, count(s.CODIGO) QTDE, max(g.GRUPO) "
                                        "GRUPO from c000011 s left join c000012 g on g.CODIGO = "
                                        "s.CODGRUPO where s.CODIGO is not null")
                         + condition + QStringLiteral(" group by s.CODGRUPO order by 3"));
        if (oneGroup)
            m_grupos->setParam(QStringLiteral("grupo"), filterCode(m_combo_grupo));
        m_grupos->open();
        run.title = groupedTitle();
        run.templateName = QStringLiteral("rel\\f000014.fr3");
        run.datasets.append({QStringLiteral("FSGRUPO"), m_fsgrupo.get()});
    } else {
        run.title = plainTitle();
        run.templateName = QStringLiteral("rel\\f000013.fr3");
    }
    return run;
}

} // namespace kd::serviceorders
