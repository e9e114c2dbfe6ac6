#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

// The brand search ("MARCA / FABRICANTE / LABORATÓRIO | Localizar"): loc_retorno1 the code,
// loc_retorno2 the name; loc_sql is not read.
class Tfrmxloc_marca : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_marca(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::catalogue
