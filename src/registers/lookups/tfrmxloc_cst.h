#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The CST search ("CST | Localizar"), a member of the search windows. loc_sql:
// a description prefix.
class Tfrmxloc_cst : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cst(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
