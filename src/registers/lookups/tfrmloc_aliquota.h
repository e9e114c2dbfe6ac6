#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The ICMS rate picker ("Alíquotas") over the data module's `qraliquota`: the code and
// the rate of the issuing company's state ("ICMS - " and the state; `TOC` for "TO"). The
// caller reads the current row after the window closes.
class Tfrmloc_aliquota : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_aliquota(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();

protected:
    void prepare() override;

private:
    frame::Tfrmmodulo &m_modulo;
};

} // namespace kd::lookups
