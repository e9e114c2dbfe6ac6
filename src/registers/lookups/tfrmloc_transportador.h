#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The carrier locate window ("Localizar Transportador") over the data module's `qrtransportador`; the caller reads
// its current row after the window closes.
class Tfrmloc_transportador : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_transportador(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();

protected:
    void prepare() override;
};

} // namespace kd::lookups
