/*
 * Turns the catalogue's auto-parts search into the sale's picker, entirely in the constructor: the
 * base class builds the window, then its widgets are looked up by object name and adjusted before
 * the first search runs.
 */
#include "sales/counter/tfrmloc_venda_produto_auto.h"

#include "frame/datamodule.h"
#include "platform/ui/datagrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace kd::sales {

Tfrmloc_venda_produto_auto::Tfrmloc_venda_produto_auto(frame::Tfrmmodulo &modulo,
                                                       const QString &produto, QWidget *owner)
    : catalogue::Tfrmloc_produto_auto(modulo, owner)
{
    setObjectName(QStringLiteral("frmloc_venda_produto_auto"));
    setWindowTitle(caption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Cleared so that closing without a choice cannot leave an earlier search's product as the
    // result.
    modulo.codigo_produto_loc.clear();
    modulo.loc_retorno1.clear();
    // The sale lists every product that is not inactive.
    if (auto *situation = findChild<QComboBox *>(QStringLiteral("combo_situacao"))) {
        situation->setCurrentIndex(0);
        situation->hide();
    }
    if (auto *grid = findChild<ui::DataGrid *>(QStringLiteral("GRID"))) {
        // Drops the base window's own double-click handling, so that one double-click leads to
        // choose alone.
        disconnect(grid, &QAbstractItemView::doubleClicked, this, nullptr);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    }
    auto *eproduto = findChild<QLineEdit *>(QStringLiteral("eproduto"));
    if (eproduto && !produto.isEmpty())
        eproduto->setText(produto.toUpper());
    // Comes last, because the search must see the preset situation and description.
    search();
}

QString Tfrmloc_venda_produto_auto::caption()
{
    return QStringLiteral("Pedido de Venda - Localizar Produtos") + QString(40, QLatin1Char(' '))
           + QStringLiteral(":: Auto ::");
}

} // namespace kd::sales
