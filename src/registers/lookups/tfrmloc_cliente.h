#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The customer locate window ("Localizar Cliente") over the data module's `qrcliente`; the
// caller reads its current row after the window closes. The search text stays as typed and
// finds the names whatever their case.
class Tfrmloc_cliente : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_cliente(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
