#pragma once

// The chart locate window ("PLANO DE CONTAS | Localizar") over the data module's qrplano, in
// the order its caller opened it. Typing moves qrplano to the first account whose name
// begins with the text. Enter or Esc in the grid, or a double click, also hands the row
// back in loc_retorno1 to loc_retorno4 (code, level, classification, name); Enter or Esc
// in the search text close without a result.

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::payables {

class Tfrmloc_conta : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_conta(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
    // The current row of qrplano into loc_retorno1 .. loc_retorno4, and close.
    void choose();

private:
    frame::Tfrmmodulo &m_modulo;
};

} // namespace kd::payables
