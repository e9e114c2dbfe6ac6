#pragma once

// Small pieces the agreement and finance-company windows build alike.

#include <QKeySequence>
#include <QString>

#include <functional>

class QBoxLayout;
class QDoubleSpinBox;
class QPushButton;
class QWidget;

namespace kd::receivables {

// A money (or percent) box in the Brazilian format, without arrows.
QDoubleSpinBox *moneyBox(QWidget *parent, const QString &name, int decimals = 2,
                         bool readOnly = false);

// A button of the window's bar and the key that does the same.
QPushButton *keyButton(QWidget *window, QBoxLayout *bar, const QString &name,
                       const QString &caption, const QKeySequence &key,
                       const std::function<void()> &slot);

} // namespace kd::receivables
