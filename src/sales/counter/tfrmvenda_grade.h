#pragma once

#include "sales/counter/rowpickerwindow.h"

namespace kd::sales {

// "PEDIDO DE VENDA | Grade": the product's cells ("Nº.", "Estoque", "Cor").
class Tfrmvenda_grade : public RowPickerWindow
{
    Q_OBJECT

public:
    Tfrmvenda_grade(const QList<QVariantMap> &cells, QWidget *owner = nullptr);
    static std::optional<int> escolher(QWidget *owner, const QList<QVariantMap> &cells);
};

} // namespace kd::sales
