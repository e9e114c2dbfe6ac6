#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The region locate window ("Localizar Região") over the data module's `qrregiao`; the caller reads
// its current row after the window closes.
class Tfrmloc_regiao : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_regiao(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
