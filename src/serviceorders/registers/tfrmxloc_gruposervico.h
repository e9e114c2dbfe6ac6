#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The service-group search ("GRUPO DE SERVIÇOS | Localizar"): every group while the text is
// empty; hands back CODIGO and GRUPO.
class Tfrmxloc_gruposervico : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_gruposervico(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::serviceorders
