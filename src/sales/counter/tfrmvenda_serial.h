#pragma once

#include "sales/counter/rowpickerwindow.h"

namespace kd::sales {

// "VENDA | Seriais": the product's serials ("Seriais").
class Tfrmvenda_serial : public RowPickerWindow
{
    Q_OBJECT

public:
    Tfrmvenda_serial(const QList<QVariantMap> &serials, QWidget *owner = nullptr);
    static std::optional<int> escolher(QWidget *owner, const QList<QVariantMap> &serials);
};

} // namespace kd::sales
