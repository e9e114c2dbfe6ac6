/*
 * Shows a product's cells as rows of number, stock and colour and hands back the operator's pick;
 * the window itself comes from the RowPickerWindow base class.
 */
#include "sales/counter/tfrmvenda_grade.h"

namespace kd::sales {

Tfrmvenda_grade::Tfrmvenda_grade(const QList<QVariantMap> &cells, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmvenda_grade"), QStringLiteral("PEDIDO DE VENDA | Grade"),
                      {{QStringLiteral("Nº."), QStringLiteral("NUMERACAO")},
                       {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE")},
                       {QStringLiteral("Cor"), QStringLiteral("COR")}},
                      cells, false, owner)
{
}

std::optional<int> Tfrmvenda_grade::escolher(QWidget *owner, const QList<QVariantMap> &cells)
{
    // exec() blocks until the window closes, so chosen() is read after the operator has finished.
    Tfrmvenda_grade window(cells, owner);
    window.exec();
    return window.chosen();
}

} // namespace kd::sales
