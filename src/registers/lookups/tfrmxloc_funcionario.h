#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The employee search ("FUNCIONÁRIOS | Localizar"), a member of the search windows. loc_sql:
// not read.
class Tfrmxloc_Funcionario : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_Funcionario(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
