#pragma once

class QLabel;
class QString;
class QWidget;

namespace kd::serviceorders {

// The bold title line (pnlTitulo) on top of a register's record panel, whose layout it joins.
QLabel *addRegisterTitle(QWidget *panel, const QString &text);

} // namespace kd::serviceorders
