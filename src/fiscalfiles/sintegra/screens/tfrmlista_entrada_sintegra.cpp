/*
 * Prepares the fiscal-book report of one workstation, for entry or exit documents, in one of three
 * variants. The combo box gives the variant, and prepareRun turns it into a title, a template and
 * two freshly opened datasets, the documents and their items. calcNota adds the partner's name to
 * the document rows as a calculated field. Mode, period, grid statement and terminal are fixed at
 * construction, so between two runs only the combo's choice and the stored rows can differ.
 */
#include "fiscalfiles/sintegra/screens/tfrmlista_entrada_sintegra.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QSqlQuery>

namespace kd::fiscalfiles::sintegra::screens {

namespace {

struct NotaReportDef
{
    const char *entrada;
    const char *saida;
    const char *templateName;
};

// Indexed by Variant, so the rows must keep the order Fornecedor, PorCfop, Resumo. The combo's
// items, filled in the constructor, follow the same order.
const NotaReportDef kNotaReports[] = {
    {"RELAÇÃO DE NOTA FISCAL DE COMPRA - FORNECEDOR",
     "RELAÇÃO DE NOTA FISCAL DE EMITIDA - FORNECEDOR", "rel\\f000094.fr3"},
    {"RELAÇÃO DE NOTA FISCAL DE COMPRA POR CFOP", "RELAÇÃO DE NOTA FISCAL DE EMITIDA POR CFOP",
     "rel\\f000095.fr3"},
    {"RESUMO DAS NOTAS FISCAIS DE ENTRADA", "RESUMO DAS NOTAS FISCAIS DE SAÍDA",
     "rel\\f000127.fr3"},
};

} // namespace

Tfrmlista_entrada_sintegra::Tfrmlista_entrada_sintegra(frame::Tfrmmodulo &modulo,
                                                       lookups::ReportServices &services,
                                                       Mode mode, QString first, QString last,
                                                       BookSelection grid, QString terminal,
                                                       QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_mode(mode)
    , m_first(std::move(first))
    , m_last(std::move(last))
    , m_grid(std::move(grid))
    , m_terminal(std::move(terminal))
    , m_qrnota(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrnota_item(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_entrada_sintegra"));
    setWindowTitle(QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    m_qrnota->setObjectName(QStringLiteral("qrnota"));
    m_qrnota_item->setObjectName(QStringLiteral("qrnota_item"));
    // The field has to exist before the dataset is opened, since calcNota writes into it by name.
    m_qrnota->addCalculatedField(QStringLiteral("FORNECEDOR"));
    m_qrnota->setOnCalcFields([this](db::Dataset &ds) { calcNota(ds); });
    // The sources refer to the two datasets. They are declared after them in the class and so are
    // destroyed before them.
    m_fsnota = std::make_unique<report::DatasetSource>(*m_qrnota);
    m_fsnota_item = std::make_unique<report::DatasetSource>(*m_qrnota_item);
    combo_relatorio()->addItems({QStringLiteral("RELAÇÃO DE NOTAS FISCAIS - FORNECEDOR"),
                                 QStringLiteral("RELAÇÃO POR CFOP"),
                                 QStringLiteral("RESUMO DAS NOTAS FISCAIS")});
    combo_relatorio()->setCurrentIndex(Fornecedor);
}

Tfrmlista_entrada_sintegra::~Tfrmlista_entrada_sintegra() = default;

void Tfrmlista_entrada_sintegra::calcNota(db::Dataset &ds)
{
    // One look-up of the partner per row: a supplier for entry documents, a customer for the
    // company's own notes.
    const QString code = frame::zerarcodigo(
        ds.field(QStringLiteral("CODIGO_CLIENTE")).asString().trimmed(), 6);
    const QString table = m_mode == Mode::Entrada ? QStringLiteral("C000009")
                                                  : QStringLiteral("C000007");
    // The table name is one of two fixed texts and goes in by arg; the code, which comes from the
    // row, is bound.
    const QVariant name = db::scalar(
        m_qrnota->connection(), QStringLiteral("SELECT NOME FROM %1 WHERE CODIGO = ?").arg(table),
        {code});
    ds.field(QStringLiteral("FORNECEDOR")).setValue(name.isNull() ? QString() : name.toString());
}

lookups::ReportWindow::Run Tfrmlista_entrada_sintegra::prepareRun()
{
    // An empty choice gives index -1, which is raised to 0 and so prints the partner list.
    const int variant = std::max(0, int(combo_relatorio()->currentIndex()));
    header().setLine(7, QStringLiteral("PERIODO: ") + m_first + QStringLiteral(" A ") + m_last);
    const QString table = m_mode == Mode::Entrada ? QStringLiteral("SINTEGRA_ENTRADA")
                                                  : QStringLiteral("SINTEGRA_SAIDA");
    m_qrnota->close();
    // The grid's statement and the two fixed ones have different parameters, so those of the
    // previous run are dropped before new ones are set.
    m_qrnota->clearParams();
    if (variant == Fornecedor) {
        m_qrnota->setSql(m_grid.sql);
        for (auto it = m_grid.params.cbegin(); it != m_grid.params.cend(); ++it)
            m_qrnota->setParam(it.key(), it.value());
    } else {
        m_qrnota->setSql(
            QStringLiteral("SELECT * FROM %1 WHERE TERMINAL = :terminal ORDER BY ").arg(table)
            + (variant == PorCfop ? QStringLiteral("CFOP, NOTAFISCAL")
                                  : QStringLiteral("DATA_ESCRITURACAO")));
        m_qrnota->setParam(QStringLiteral("terminal"), m_terminal);
    }
    m_qrnota->open();
    m_qrnota_item->close();
    // Items are chosen by terminal in all three variants. A partner list narrowed by the grid's
    // filter therefore still gets the items of the terminal's other documents beside it.
    m_qrnota_item->setSql(
        QStringLiteral("SELECT * FROM C000088 WHERE CODNOTA IN (SELECT CODIGO FROM %1 "
                       "WHERE TERMINAL = :terminal) ORDER BY CODNOTA, ITEM")
            .arg(table));
    m_qrnota_item->setParam(QStringLiteral("terminal"), m_terminal);
    m_qrnota_item->open();

    const NotaReportDef &def = kNotaReports[std::min(variant, int(Resumo))];
    Run run;
    // The titles hold accented letters and are read as UTF-8; the template names are plain ASCII.
    run.title = QString::fromUtf8(m_mode == Mode::Entrada ? def.entrada : def.saida);
    run.templateName = QString::fromLatin1(def.templateName);
    // The run only borrows the sources: this window owns them and must outlive the use of the run.
    run.datasets.append({QStringLiteral("fsnota"), m_fsnota.get()});
    run.datasets.append({QStringLiteral("fsnota_item"), m_fsnota_item.get()});
    return run;
}

} // namespace kd::fiscalfiles::sintegra::screens
