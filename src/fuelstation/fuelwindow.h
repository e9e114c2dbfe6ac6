#pragma once

// What the station's small windows share: the "F2 | Finalizar" / "ESC | Fechar" bar, the
// "Atenção" warning, and a quantity or price that must be above zero.

#include <QString>

#include <optional>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;

namespace kd::fuelstation {

// Adds the bar to layout; "ESC | Fechar" rejects window. Returns "F2 | Finalizar".
QPushButton *addFinishBar(QDialog *window, QBoxLayout *layout);

void warn(const QString &text);

// The number in the box when it is above zero; else the box's refusal (naming it) or the
// warning, and the focus on the box.
std::optional<double> aboveZero(QLineEdit *edit, const QString &warning);

} // namespace kd::fuelstation
