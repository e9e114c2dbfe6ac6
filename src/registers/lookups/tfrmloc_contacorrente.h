#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The bank account locate window ("CONTA CORRENTE | Localizar") over the data module's `qrcontacorrente`; the caller reads
// its current row after the window closes.
class Tfrmloc_contacorrente : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_contacorrente(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
