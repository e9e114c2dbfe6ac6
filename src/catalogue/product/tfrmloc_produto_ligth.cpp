/*
 * Shows a product list and hands back the code of the line chosen. No statement is set or opened
 * here: the grid shows whatever m_query is given from outside. selecionar() stores the code and
 * accepts, reject() clears it, and both then pass through done(), which closes the query; the code
 * must therefore be read before that.
 */
#include "catalogue/product/tfrmloc_produto_ligth.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

Tfrmloc_produto_ligth::Tfrmloc_produto_ligth(db::Connection &connection, QWidget *owner)
    : QDialog(owner)
    , m_query(std::make_unique<db::Dataset>(connection))
{
    setObjectName(QStringLiteral("Tfrmloc_produto_ligth"));
    setWindowTitle(QStringLiteral("PRODUTOS | Localizar"));
    m_query->setObjectName(QStringLiteral("qrproduto"));
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataset(*m_query, {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
                                  {QStringLiteral("PRODUTO"), 40, QStringLiteral("PRODUTO")},
                                  {QStringLiteral("UNIDADE"), 5, QStringLiteral("UNID.")},
                                  {QStringLiteral("PRECOVENDA"), 10, QStringLiteral("PREÇO ")}});
    connect(m_grid, &ui::DataGrid::enterPressed, this, &Tfrmloc_produto_ligth::selecionar);
    connect(m_grid, &ui::DataGrid::escapePressed, this, &Tfrmloc_produto_ligth::reject);
    auto *select = new QPushButton(QStringLiteral("ENTER | Selecionar"), this);
    select->setObjectName(QStringLiteral("bselecionar"));
    // Neither button takes the focus, so the grid keeps the keyboard after a click.
    select->setFocusPolicy(Qt::NoFocus);
    connect(select, &QPushButton::clicked, this, &Tfrmloc_produto_ligth::selecionar);
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancel->setObjectName(QStringLiteral("bcancelar"));
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &Tfrmloc_produto_ligth::reject);
    auto *bar = new QHBoxLayout;
    bar->addWidget(select);
    bar->addStretch();
    bar->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bar);
    resize(620, 420);
}

// m_query, a member, is destroyed before the base class deletes child widgets, hence the explicit
// delete.
Tfrmloc_produto_ligth::~Tfrmloc_produto_ligth()
{
    // The grid goes before the query it shows.
    delete m_grid;
}

void Tfrmloc_produto_ligth::selecionar()
{
    // With no line the code is empty, yet the dialog is still accepted, so callers must check the
    // code too.
    m_codigo = m_query->isOpen() && !m_query->isEmpty()
                   ? m_query->field(QStringLiteral("CODIGO")).asString()
                   : QString();
    accept();
}

void Tfrmloc_produto_ligth::reject()
{
    // Drops a code left from an earlier selection, so a cancelled dialog never returns it.
    m_codigo.clear();
    QDialog::reject();
}

void Tfrmloc_produto_ligth::done(int result)
{
    // The query has to be opened again before the dialog is shown another time.
    m_query->close();
    QDialog::done(result);
}

} // namespace kd::catalogue
