#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The NCM picker ("PRODUTOS | NCM - Nomeclatura Comum ao Mercosul") over the data module's `qrNCM`; the caller reads
// its current row after the window closes.
class TfrmNcm : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit TfrmNcm(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();

protected:
    void prepare() override;
};

} // namespace kd::lookups
