#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The vehicle search ("VEÍCULOS | Localizar") over c000054, by part of the text at first; hands
// back CODIGO, NOME and PLACA.
class Tfrmxloc_veiculo : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::serviceorders
