#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The group locator ("SERVIÇOS | Localizar Grupo") over the data module's qrgrupo_servico; the
// caller reads its current row.
class Tfrmloc_grupo_servico : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmloc_grupo_servico(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::LocateSpec locateSpec();
};

} // namespace kd::serviceorders
