#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The employee locate window ("FUNCIONÁRIO | Localizar...") over the data module's `qrfunci`; the caller reads
// its current row after the window closes.
class Tfrmloc_funci : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_funci(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
