#pragma once

#include "platform/ui/lookupwindow.h"

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

// The group locate window (" GRUPO DE PRODUTOS | Localizar...") over the data module's
// qrgrupo: the caller reads its current row after the window closes. "F2 | Cadastrar" opens
// the group register (setRegisterAction).
class Tfrmloc_grupo : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_grupo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
};

// The subgroup locate window ("SUBGRUPO DE PRODUTOS | Localizar...") over qrsubgrupo, which
// the caller reloads with the subgroups of the product's group first.
class Tfrmloc_subgrupo : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_subgrupo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
};

} // namespace kd::catalogue
