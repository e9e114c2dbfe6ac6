#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The supplier locate window ("FORNECEDOR | Localizar") over the data module's `qrfornecedor`; the caller reads
// its current row after the window closes.
class TfrmLoc_fornecedor : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit TfrmLoc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::lookups
