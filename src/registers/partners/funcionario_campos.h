#pragma once

// The card fields' rows shared by the employee and carrier registers.

#include <QString>

namespace kd::ui {
struct FieldRow;
} // namespace kd::ui

namespace kd::partners {

// The row of a card field of those registers (no caption: the window places its own):
// postcode and phones masked, the text upper case unless upper is false.
ui::FieldRow cardFieldRow(const QString &column, int length, bool upper);

} // namespace kd::partners
