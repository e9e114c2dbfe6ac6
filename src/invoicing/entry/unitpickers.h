#pragma once

// The pickers of an invoice item's unit: the product's available serials ("Seriais
// Disponíveis") and its grid cells ("Grades Disponíveis").

#include "sales/counter/rowpickerwindow.h"

namespace kd::invoicing {

class TfrmSeriaisDisponiveis : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    TfrmSeriaisDisponiveis(const QList<QVariantMap> &serials, QWidget *owner = nullptr);
};

class TfrmGradesDisponiveis : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    TfrmGradesDisponiveis(const QList<QVariantMap> &cells, QWidget *owner = nullptr);
};

} // namespace kd::invoicing
