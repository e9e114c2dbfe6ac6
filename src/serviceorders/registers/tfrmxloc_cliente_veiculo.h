#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The customer-vehicle search ("CLIENTES - Veículos | Localizar...") over c000063; hands back
// CODIGO, VEICULO and PLACA.
class Tfrmxloc_cliente_veiculo : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cliente_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::serviceorders
