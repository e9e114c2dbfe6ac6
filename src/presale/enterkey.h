#pragma once

#include <initializer_list>

class QPushButton;
class QWidget;

namespace kd::presale {

// Enter in one of `fields` takes the focus to `target`, and Enter on `target` presses it: the
// print prompts are answered from the keyboard alone at the counter.
void enterGoesTo(QPushButton *target, std::initializer_list<QWidget *> fields);

} // namespace kd::presale
