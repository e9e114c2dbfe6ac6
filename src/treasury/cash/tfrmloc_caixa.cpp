/*
 * Shows one joined query in a grid and copies the double-clicked row to the data module. The
 * constructor only sets up the SQL; rows are read by prepare(), at the first show. The choice
 * travels through loc_retorno1 and loc_retorno2, so a caller that must tell a choice from a plain
 * close has to empty them beforehand.
 */
#include "treasury/cash/tfrmloc_caixa.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QVBoxLayout>

namespace kd::cash {

Tfrmloc_caixa::Tfrmloc_caixa(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_query(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmloc_caixa"));
    setWindowTitle(QStringLiteral("Localizar Operador de Caixa"));
    m_query->setObjectName(QStringLiteral("qrcaixa"));
    // The operator's name, or the description of a register without one; the state in words.
    m_query->setSql(QStringLiteral(
        "SELECT C.CODIGO, COALESCE(F.NOME, C.DESCRICAO) AS NOME, "
        "TRIM(CASE C.SITUACAO WHEN 1 THEN 'ABERTO' WHEN 2 THEN 'FECHADO' WHEN 3 THEN 'SEM CAIXA' "
        "ELSE '' END) AS SIT FROM C000045 C LEFT JOIN C000008 F ON F.CODIGO = C.CODFUNCIONARIO "
        "ORDER BY C.CODIGO"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataset(*m_query, {{QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
                                  {QStringLiteral("NOME"), 30, QStringLiteral("Caixa")},
                                  {QStringLiteral("SIT"), 12, QStringLiteral("Situação")}});
    layout->addWidget(m_grid);
    resize(520, 360);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &Tfrmloc_caixa::choose);
}

Tfrmloc_caixa::~Tfrmloc_caixa()
{
    // The grid's model goes before the query it shows.
    delete m_grid;
}

void Tfrmloc_caixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later show events keep the rows and the cursor; only a direct call to prepare() reads them
    // again.
    if (!m_prepared)
        prepare();
}

void Tfrmloc_caixa::prepare()
{
    m_prepared = true;
    // Closing first makes open() run the query afresh.
    m_query->close();
    m_query->open();
    m_query->first();
    m_grid->setFocus();
}

void Tfrmloc_caixa::choose()
{
    // With no row to choose, the dialog still closes as accepted, but both return values stay as
    // they were.
    if (m_query->isOpen() && !m_query->isEmpty()) {
        m_modulo.loc_retorno1 = m_query->field(QStringLiteral("CODIGO")).asString();
        m_modulo.loc_retorno2 = m_query->field(QStringLiteral("NOME")).asString();
    }
    accept();
}

} // namespace kd::cash
