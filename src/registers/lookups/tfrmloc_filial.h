#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The branch picker ("Localizar Filial") over the data module's `qrFilial`; the caller reads
// its current row after the window closes.
class Tfrmloc_filial : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_filial(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
