#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

// The brand locate window (" MARCA/FABRICANTE | Localizar...") over the data module's
// qrmarca; the caller reads its current row. "F2 | Cadastrar" opens the brand register
// (setRegisterAction).
class Tfrmloc_marca : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_marca(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
};

// The recipe locate window ("RECEITA | Localizar") over qrreceita; Enter or Esc closes.
class Tfrmloc_receita : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_receita(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
};

} // namespace kd::catalogue
