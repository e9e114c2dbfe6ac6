#pragma once

// The supplier and chart-account code fields of the payables forms: a code that zero-fills on
// leaving, shows the name of a stored one and opens the look-up otherwise.

#include <QString>
#include <QStyledItemDelegate>

class QDoubleSpinBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class FormRegistry;
} // namespace kd::ui

namespace kd::payables {

struct CodePicker
{
    ui::CodeField *code = nullptr;
    QLineEdit *name = nullptr; // read-only
    QPushButton *button = nullptr;
};

enum class PickedTable { Supplier, ChartAccount };

// objectName names the code field; its name field and button get "l" and "b" + objectName.
// The supplier look-up is "TfrmLoc_fornecedor" (the code and name of qrfornecedor's current
// row), the chart's "Tfrmloc_conta" (loc_retorno1 and loc_retorno4).
CodePicker codePicker(QWidget *owner, frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                      PickedTable table, const QString &objectName);

// The name of a stored supplier or chart account; empty when there is none.
QString pickedName(frame::Tfrmmodulo &modulo, PickedTable table, const QString &code);

// Money as the payables forms show it: ###,###,##0.00.
QString money(double value);

// A money field of 2 decimals from 0, without arrows, painted while it has the focus.
QDoubleSpinBox *moneyField(QWidget *owner, const QString &name, int maximumWidth);

// A cell the user reads but does not edit.
QTableWidgetItem *readOnlyCell(const QString &text, bool right = false);

// Money cells of the forms' grids shown as ###,###,##0.00.
class MoneyDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Enter in a field of the form moves to the next one, as Tab does (not inside a grid).
// True when the key was taken.
bool enterMovesOn(QWidget *form, QKeyEvent *event);

// Posts the cell being edited, keeping the current cell.
void commitGridEdit(QTableWidget *grid);

} // namespace kd::payables
