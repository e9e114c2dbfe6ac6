#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The vehicle locator ("Localizar Veículo") over the data module's qrveiculo; the caller reads
// its current row.
class Tfrmloc_veiculo : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::serviceorders
