/*
 * Runs the report of periodic services, for one customer or for all of them, with the date each
 * next service falls due. The constructor sets up the customer box, the dataset and the report
 * source once; prepareRun() then rewrites the statement, reopens that same dataset and returns a
 * Run pointing to the source.
 */
#include "serviceorders/reports/tfrmlista_servicos_periodicos.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"

#include <QComboBox>

namespace kd::serviceorders {

Tfrmlista_servicos_periodicos::Tfrmlista_servicos_periodicos(frame::Tfrmmodulo &modulo,
                                                             lookups::ReportServices &services,
                                                             QWidget *owner)
    : lookups::ReportWindow(modulo, services, owner)
    , m_rows(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_servicos_periodicos"));
    setWindowTitle(QStringLiteral("CLIENTES - SERVIÇOS PERIÓDICOS | Relatórios"));
    combo_relatorio()->addItem(title());
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    // Runs reopen m_rows and don't replace it, so this source serves for the window's whole life.
    m_source = std::make_unique<report::DatasetSource>(*m_rows);
}

Tfrmlista_servicos_periodicos::~Tfrmlista_servicos_periodicos() = default;

lookups::ReportWindow::Run Tfrmlista_servicos_periodicos::prepareRun()
{
    // One line per customer, service, equipment, date and period with its highest ordinal,
    // compared as a number ("10" above "9"); the names come with the rows.
    const bool one = isActive(m_cliente);
    const db::Dialect d(modulo().Conexao);
    m_rows->close();
    m_rows->clearParams();
    // A null PERIODO counts as 0 days, so the due date equals the last service; 10 March with a
    // period of 30 gives 9 April. The left joins keep rows whose customer or service isn't found,
    // with a null name, and max() is there because the names aren't grouped. "order by 1, 9" sorts
    // by customer and then due date by position, so a column added before the ninth would change
    // the order.
    m_rows->setSql(
        QStringLiteral("select sp.CODCLIENTE, sp.CODSERVICO, sp.MARCA, sp.MODELO, sp.SERIE, "
                       "sp.ULTIMA_MANUTENCAO, sp.PERIODO, max(")
        + d.cast(QStringLiteral("sp.STATUS"), db::Dialect::Type::Integer)
        + QStringLiteral(") as STATUS, ")
        + d.addDays(QStringLiteral("sp.ULTIMA_MANUTENCAO"),
                    QStringLiteral("coalesce(sp.PERIODO, 0)"))
        + QStringLiteral(
            " as PROXIMA_MANUTENCAO, "
            "max(c.NOME) as CLIENTE, max(s.SERVICO) as SERVICO from servicos_periodicos sp "
            "left join c000007 c on c.CODIGO = sp.CODCLIENTE left join c000011 s on s.CODIGO = "
            "sp.CODSERVICO")
        + (one ? QStringLiteral(" where sp.CODCLIENTE = :cliente") : QString())
        + QStringLiteral(" group by sp.CODCLIENTE, sp.CODSERVICO, sp.MARCA, sp.MODELO, "
                         "sp.SERIE, sp.ULTIMA_MANUTENCAO, sp.PERIODO order by 1, 9"));
    // The parameter is bound under the same condition that put :cliente in the statement; the two
    // must stay together.
    if (one)
        m_rows->setParam(QStringLiteral("cliente"), filterCode(m_cliente));
    m_rows->open();
    Run run;
    run.title = title();
    run.templateName = QStringLiteral("rel\\f000129.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Servicos Periodicos");
    run.datasets.append({QStringLiteral("fsservicos_periodicos"), m_source.get()});
    return run;
}

} // namespace kd::serviceorders
