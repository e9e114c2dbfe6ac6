#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The sector locate window ("Localizar Setor") over the data module's `qrsetor`; the caller reads
// its current row after the window closes.
class Tfrmloc_setor : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_setor(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
