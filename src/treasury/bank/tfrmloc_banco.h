#pragma once

// The bank look-up ("Localizar Banco") over the data module's qrbanco: typing moves to the
// first bank whose name begins with the text; the caller reads qrbanco's current row.

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class Tfrmloc_banco : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_banco(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();

protected:
    void prepare() override;
};

} // namespace kd::bank
